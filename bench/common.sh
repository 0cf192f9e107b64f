# What the benchmark scripts share; sourced after they set `root`.
# Sets build (MR_BENCH_BUILD, default build-bench) and bin.
build=$(realpath -m "${MR_BENCH_BUILD:-$root/build-bench}")
bin=$build/bin

# Configures the Release build without tests and builds TARGETs when one of
# them is missing from it.
build_missing() {  # [-DOPTION...] TARGET...
  local options=() targets=() t
  for t in "$@"; do
    if [[ $t == -D* ]]; then options+=("$t"); else targets+=("$t"); fi
  done
  for t in "${targets[@]}"; do
    if [[ ! -x $bin/$t ]]; then
      cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DMR_TESTS=OFF -DMR_SANITIZE=OFF "${options[@]}" >/dev/null
      cmake --build "$build" -j"${MR_JOBS:-2}" --target "${targets[@]}" >/dev/null
      return 0
    fi
  done
}

# No system driver registrations: Debian's turns psqlODBC's log on process-
# wide, which data source options cannot undo (README). The data sources
# name their drivers by file.
own_odbcinst() {  # FOLDER
  : > "$1/odbcinst.ini"
  export ODBCSYSINI=$1
}

# An ODBC driver library: where Debian puts it, else from the package list.
odbc_driver() {  # LIBRARY PACKAGE
  local f
  for f in /usr/lib/*/odbc/"$1" /usr/lib/odbc/"$1"; do
    [[ -e $f ]] && { echo "$f"; return 0; }
  done
  dpkg -L "$2" 2>/dev/null | grep -F "/$1" | head -n 1
}
pg_driver() { odbc_driver psqlodbca.so odbc-postgresql; }
mariadb_driver() { odbc_driver libmaodbc.so odbc-mariadb; }

# Starts a throwaway server with scripts/KIND-start.sh in a new folder
# /tmp/mr-TAG-KIND.*, named in VAR before it starts so that a cleanup on
# exit finds it; false, with VAR empty, when it would not start. Its own
# folder: the server runs as another account, which cannot enter the
# private work folder.
start_server() {  # KIND TAG VAR
  local -n state_of=$3
  state_of=$(mktemp -d "/tmp/mr-$2-$1.XXXXXX")
  bash "$root/scripts/$1-start.sh" "$state_of" >/dev/null 2>&1 && return 0
  rm -rf "$state_of"
  state_of=
  return 1
}

# Stops a server of start_server, if it runs; its stop script removes STATE.
stop_server() {  # KIND STATE
  if [[ -n $2 && -f $2/$1.env ]]; then
    bash "$root/scripts/$1-stop.sh" "$2" >/dev/null 2>&1 || true
  fi
}

# The importer's parameters file, written with its input by the generator.
params_of() { [[ $1 == xsdload ]] && echo xsd.params || echo dtd.params; }
gen_input() {  # PROGRAM N FOLDER DSN
  python3 "$root/bench/gen_$([[ $1 == xsdload ]] && echo xsd || echo dtd).py" "$2" "$3" "$4" DEMO
}

fmin() { python3 -c "import sys; print(min(sys.argv[1:], key=float))" "$@"; }

# The clients of the server of MR_PG_* and MR_MARIADB_* (the env files of
# the start scripts).
pg() { PGPASSWORD=$MR_PG_PASSWORD psql -h "$MR_PG_HOST" -p "$MR_PG_PORT" -U "$MR_PG_USER" -q -v ON_ERROR_STOP=1 "$@"; }
maria() { mariadb --defaults-file="$MR_MARIADB_DIR/client.cnf" "$@"; }
# The statements the PostgreSQL server has logged (log_statement = 'all').
pg_logged() { grep -c 'LOG:  \(statement\|execute\)' "$MR_PG_DIR/server.log" || true; }
# The statements a MariaDB server has run for its clients so far. The
# query itself counts as one.
mariadb_questions() { maria -N -B -e "SHOW GLOBAL STATUS LIKE 'Questions'" | cut -f 2; }

# The psqlODBC options of every data source the project writes: rollback of
# the whole transaction on an error, so no savepoint around each statement,
# and no log files.
pg_options=$'Protocol=7.4-1\nCommLog=0\nDebug=0'

# A fresh repository in a new database of the server, its data source DSN
# in FOLDER/odbc.ini.
new_pg_repo() {  # FOLDER DSN DATABASE [OPTIONS]
  local folder=$1 dsn=$2 db=$3 options=${4-$pg_options}
  mkdir -p "$folder"
  pg -d postgres -c "CREATE DATABASE $db" >/dev/null
  cat "$root/db/postgresql/repository.sql" "$root/db/seed.sql" | pg -d "$db" >/dev/null
  cat > "$folder/odbc.ini" <<INI
[$dsn]
Description=benchmark repository $db
Driver=$(pg_driver)
Servername=$MR_PG_HOST
Port=$MR_PG_PORT
Database=$db
$options
INI
}

new_mariadb_repo() {  # FOLDER DSN DATABASE
  local folder=$1 dsn=$2 db=$3
  mkdir -p "$folder"
  maria -e "CREATE DATABASE $db"
  cat "$root/db/mariadb/repository.sql" "$root/db/seed.sql" | maria "$db" >/dev/null
  cat > "$folder/odbc.ini" <<INI
[$dsn]
Description=benchmark repository $db
Driver=$(mariadb_driver)
Server=$MR_MARIADB_HOST
Port=$MR_MARIADB_PORT
Database=$db
Option=2
INI
}

# The rows of a table of a repository, sorted: one line a row.
table_rows() {  # BACKEND DIR DATABASE TABLE
  case $1 in
    sqlite) sqlite3 "$2/repository.db" "SELECT * FROM $4" ;;
    postgresql)
      pg -d "$3" -At -c "SELECT * FROM $4" ;;
    *) maria -N -B "$3" -e "SELECT * FROM $4" ;;
  esac | LC_ALL=C sort
}

# True when the floor's repository (DIR/floor, database STEM_floor) holds the
# same rows as the import's (DIR/imp, STEM_imp) in every table; else names
# the table on standard error, after TAG.
same_rows() {  # TAG BACKEND DIR DATABASE_STEM
  local tag=$1 backend=$2 dir=$3 stem=$4 tables t
  case $backend in
    sqlite) tables=$(sqlite3 "$dir/imp/repository.db" "SELECT name FROM sqlite_master WHERE type = 'table'") ;;
    postgresql)
      tables=$(pg -d "${stem}_imp" -At -c "SELECT table_name FROM information_schema.tables WHERE table_schema = 'public'") ;;
    *) tables=$(maria -N -B "${stem}_imp" -e "SHOW TABLES") ;;
  esac
  [[ -n $tables ]] || return 1
  for t in $tables; do
    cmp -s <(table_rows "$backend" "$dir/imp" "${stem}_imp" "$t") <(table_rows "$backend" "$dir/floor" "${stem}_floor" "$t") ||
      { echo "$tag: table $t differs" >&2; return 1; }
  done
}
