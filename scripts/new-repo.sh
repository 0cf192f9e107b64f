#!/usr/bin/env bash
# Creates a message repository (the tables of db/ENGINE/repository.sql and
# the seed of db/seed.sql: one empty message set, DEMO) and a private
# odbc.ini in FOLDER with a data source for it.
#
# Usage:
#   new-repo.sh [--replace] [--dsn DSN] FOLDER [DSN]
#     SQLite: makes FOLDER/repository.db.
#   new-repo.sh --engine postgresql --host HOST [--port PORT] --database DB
#               --user USER --schema SCHEMA [--replace] [--existing] [--dsn DSN]
#               FOLDER [DSN]
#     PostgreSQL: creates schema SCHEMA in database DB (or uses it when it
#     exists and holds no repository table), its tables and the seed, all in
#     one transaction. HOST is a host name, an IP address or the folder of
#     the server's Unix socket (/var/run/postgresql). The password comes
#     from the environment (PGPASSWORD, or the file PGPASSFILE / ~/.pgpass
#     names), never from the command line; none is written anywhere. SCHEMA
#     is a plain SQL identifier; as the server folds unquoted names, the
#     schema is made in lower case, and the programs find it under either
#     spelling. FOLDER/odbcinst.ini registers the driver with its logs off.
#   new-repo.sh --engine mariadb --host HOST [--port PORT] --user USER
#               --schema SCHEMA [--replace] [--existing] [--dsn DSN] FOLDER [DSN]
#     MariaDB: a database is the schema: creates database SCHEMA (or uses it
#     when it exists and holds no repository table), its tables and the
#     seed; on a failure it removes what it made. The password comes from
#     the environment (MYSQL_PWD) or the client's option files (~/.my.cnf),
#     never from the command line; none is written anywhere.
# Each writes FOLDER/odbc.ini with data source DSN (default MRDEMO) and
# prints the exports that point the driver manager at it (ODBCINI; for
# PostgreSQL also ODBCSYSINI, the folder of its odbcinst.ini).
#   --existing (PostgreSQL and MariaDB) creates nothing on the server: it
#     writes only the data source (and odbcinst.ini) for a repository made
#     before, as for another node of a Galera cluster, once the server
#     answers and SCHEMA holds every repository table.
# A FOLDER that holds a repository already (repository.db or odbc.ini) is
# refused unless --replace is given; --replace replaces the folder's files,
# never a server's tables. An SQLite repository that another connection
# holds (a running import) is not replaced; its old journals go with it.
# MR_SQLITE_DRIVER / MR_PG_DRIVER / MR_MARIADB_DRIVER name the ODBC driver
# library when it is not where Debian puts it.
#
# Exit status: 0 done; 1 failed (driver missing, database error: nothing
# was created, a folder made for it removed again); 2 usage or an argument
# refused; 3 the folder, the schema or the database holds a repository
# already, or the SQLite repository to replace is in use (nothing was
# touched); 4 with --existing, the schema or database lacks repository
# tables (nothing was written).
#
# Each engine is a set of functions ENGINE_check (validate its arguments),
# ENGINE_create (make the repository) and ENGINE_entry (print its data
# source lines); a new engine adds those and its name to "engines".
set -euo pipefail

engines=(sqlite postgresql mariadb)

usage() {  # STATUS
  if [[ $1 -eq 0 ]]; then
    sed -n '6,47p' "${BASH_SOURCE[0]}" | sed 's/^# \{0,1\}//'
  else
    sed -n '6,47p' "${BASH_SOURCE[0]}" | sed 's/^# \{0,1\}//' >&2
  fi
  exit "$1"
}
fail() { echo "new-repo: $*" >&2; exit 1; }
refuse() { echo "new-repo: $*" >&2; exit 2; }

# The definitions sit next to the script when installed (share/PROJECT/db),
# one folder up in the source tree (scripts/../db).
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
if [[ -d $here/db ]]; then defs=$here/db; else defs=$(cd "$here/.." && pwd)/db; fi

engine=sqlite host='' port='' database='' user='' schema='' dsn='' replace=0
existing=0
positional=()
while [[ $# -gt 0 ]]; do
  opt=$1
  case $opt in
    --replace) replace=1; shift; continue ;;
    --existing) existing=1; shift; continue ;;
    --engine|--host|--port|--database|--user|--schema|--dsn)
      [[ $# -ge 2 ]] || refuse "$opt needs a value"
      value=$2; shift 2 ;;
    --engine=*|--host=*|--port=*|--database=*|--user=*|--schema=*|--dsn=*)
      value=${opt#*=}; opt=${opt%%=*}; shift ;;
    -h|--help) usage 0 ;;
    --) shift; positional+=("$@"); break ;;
    -*) refuse "unknown option $opt" ;;
    *) positional+=("$opt"); shift; continue ;;
  esac
  case $opt in
    --engine) engine=$value ;;
    --host) host=$value ;;
    --port) port=$value ;;
    --database) database=$value ;;
    --user) user=$value ;;
    --schema) schema=$value ;;
    --dsn) dsn=$value ;;
  esac
done
[[ ${#positional[@]} -ge 1 && ${#positional[@]} -le 2 ]] || usage 2
folder=${positional[0]}
if [[ ${#positional[@]} -eq 2 ]]; then
  [[ -z $dsn || $dsn == "${positional[1]}" ]] || refuse "two data source names given"
  dsn=${positional[1]}
fi
dsn=${dsn:-MRDEMO}

known=0
for e in "${engines[@]}"; do [[ $e == "$engine" ]] && known=1; done
[[ $known == 1 ]] || refuse "unknown engine '$engine' (one of: ${engines[*]})"

# Every value that reaches odbc.ini or a statement is checked here, so no
# input can add lines to the file or change what a statement does.
[[ $dsn =~ ^[A-Za-z0-9_][A-Za-z0-9_.-]{0,31}$ ]] ||
  refuse "data source name '$dsn' is not letters, digits, '_', '.', '-' (at most 32)"
[[ $folder != *[[:cntrl:]]* ]] || refuse "the folder name holds a control character"

# Refuses the call unless every option named was given.
require_args() {  # ENGINE-LABEL OPTION...
  local label=$1 name missing=()
  shift
  for name in "$@"; do [[ -n ${!name} ]] || missing+=("--$name"); done
  [[ ${#missing[@]} -eq 0 ]] || refuse "$label needs ${missing[*]}"
}

# The connection values of the server engines, each checked when given;
# the port gets the engine's default. With "socket" the host may also be
# the folder of the server's Unix socket.
check_server_args() {  # DEFAULT-PORT [socket]
  port=${port:-$1}
  if [[ ${2:-} == socket && $host == /* ]]; then
    [[ ${#host} -le 90 && $host != *[[:cntrl:]]* ]] ||
      refuse "socket folder '$host' is longer than 90 characters or holds a control character"
    [[ -d $host ]] || refuse "socket folder '$host' is not a folder"
  else
    [[ -z $host || $host =~ ^[A-Za-z0-9]([A-Za-z0-9.-]{0,252})$ || $host =~ ^[0-9A-Fa-f:]{2,39}$ ]] ||
      refuse "host '$host' is not a host name, an IP address${2:+ or a socket folder}"
  fi
  [[ $port =~ ^[0-9]{1,5}$ ]] && ((10#$port >= 1 && 10#$port <= 65535)) ||
    refuse "port '$port' is not a number from 1 to 65535"
  [[ -z $database || $database =~ ^[A-Za-z_][A-Za-z0-9_$-]{0,62}$ ]] ||
    refuse "database name '$database' is not letters, digits, '_', '\$', '-' (at most 63)"
  [[ -z $user || $user =~ ^[A-Za-z_][A-Za-z0-9_$.@-]{0,62}$ ]] ||
    refuse "user name '$user' is not letters, digits, '_', '\$', '.', '@', '-' (at most 63)"
  [[ -z $schema || $schema =~ ^[A-Za-z_][A-Za-z0-9_]{0,62}$ ]] ||
    refuse "schema name '$schema' is not a plain SQL identifier (letters, digits, '_'; at most 63)"
}

# The driver library: the override, the Debian places, then the package list.
find_driver() {  # OVERRIDE LIBRARY PACKAGE
  local f
  if [[ -n $1 ]]; then echo "$1"; return 0; fi
  for f in /usr/lib/*/odbc/"$2" /usr/lib/odbc/"$2" /usr/local/lib/"$2" /usr/local/lib/odbc/"$2"; do
    if [[ -e $f ]]; then echo "$f"; return 0; fi
  done
  f=$(dpkg -L "$3" 2>/dev/null | grep "/$2\$" | head -n 1 || true)
  [[ -n $f ]] || fail "ODBC driver $2 not found (install $3)"
  echo "$f"
}

# The names of the repository tables, from the engine's definitions.
table_names() {  # ENGINE
  sed -n 's/^[[:space:]]*CREATE TABLE[[:space:]]\{1,\}\([A-Za-z_][A-Za-z0-9_]*\).*/\1/Ip' "$defs/$1/repository.sql"
}

# ---- SQLite: a file in FOLDER.
sqlite_check() {
  [[ -z $host$port$database$user$schema ]] ||
    refuse "the SQLite form takes no --host, --port, --database, --user or --schema"
}

sqlite_create() {
  driver=$(find_driver "${MR_SQLITE_DRIVER:-}" libsqlite3odbc.so libsqliteodbc)
  db=$folder/repository.db
  # Built beside the old file and moved over it only when complete, so a
  # failure leaves a replaced repository as it was.
  local new=$folder/.repository.db.new.$$
  made_files+=("$new" "$new-journal")
  cat "$defs/sqlite/repository.sql" "$defs/seed.sql" | sqlite3 -bail "$new" >/dev/null ||
    fail "could not create $db"
  if [[ -e $db || -L $db ]]; then sqlite_swap "$new"; else mv -f "$new" "$db"; fi
  echo "repository $db"
}

# SQLite pairs a database with its journal by file name: moved in beside the
# old file's -journal (or -wal), the new file would take it for its own and
# get the old pages written back into it. So the old file is held under an
# exclusive lock while its journals go and the new file takes its name (one
# rename, so the name is never missing). Taking the lock rolls a hot journal
# left by a run that died back into the old file; a connection that holds
# the old file (a running import) keeps the lock from being taken, and the
# replacement is refused.
sqlite_swap() {  # NEW
  local said='' line locked=0 lock_in lock_out lock_pid
  coproc SQLITE_LOCK { exec sqlite3 -batch -bail "$db" 2>&1; }
  lock_pid=$SQLITE_LOCK_PID
  # Copies, as bash closes the coprocess's own descriptors when it ends.
  exec {lock_in}>&"${SQLITE_LOCK[1]}" {lock_out}<&"${SQLITE_LOCK[0]}"
  # Leaving WAL mode needs the file to itself as well, and removes -wal and -shm.
  printf '%s\n' '.timeout 2000' 'PRAGMA journal_mode=DELETE;' 'BEGIN EXCLUSIVE;' "SELECT 'locked';" \
    >&"$lock_in" 2>/dev/null || true
  while IFS= read -r -t 60 line <&"$lock_out"; do
    if [[ $line == locked ]]; then locked=1; break; fi
    said+=$line$'\n'
  done
  if [[ $locked == 0 && $said == *"database is locked"* ]]; then
    sqlite_unlock
    echo "new-repo: $db is in use by another connection (a running import or tool); nothing was changed" >&2
    exit 3
  fi
  # Without the lock the old file is no database SQLite can open, and no
  # connection can hold it.
  rm -f -- "$db-journal" "$db-wal" "$db-shm"
  mv -f -- "$1" "$db"
  sqlite_unlock
}

# Ends the lock holder; it wrote nothing, so it leaves no journal behind.
sqlite_unlock() {
  exec {lock_in}>&- {lock_out}<&-
  [[ -z ${SQLITE_LOCK[1]:-} ]] || eval "exec ${SQLITE_LOCK[1]}>&-"
  [[ -z ${SQLITE_LOCK[0]:-} ]] || eval "exec ${SQLITE_LOCK[0]}<&-"
  wait "$lock_pid" 2>/dev/null || true
}

sqlite_entry() {
  cat <<INI
Description=Message repository in $db
Driver=$driver
Database=$db
Timeout=5000
INI
}

# ---- PostgreSQL: a schema of its own in an existing database.
postgresql_check() {
  require_args PostgreSQL host database user schema
  check_server_args 5432 socket
  schema=${schema,,}
}

# psql without prompts or start-up files; the connection comes from the
# environment so that no value is read as a connection string.
pg_sql() {
  PGHOST=$host PGPORT=$port PGDATABASE=$database PGUSER=$user PGCONNECT_TIMEOUT=${PGCONNECT_TIMEOUT:-15} \
    psql -X -w -q -v ON_ERROR_STOP=1 -v schema="$schema" "$@"
}

postgresql_create() {
  command -v psql >/dev/null || fail "psql not found (install postgresql-client)"
  driver=$(find_driver "${MR_PG_DRIVER:-}" psqlodbca.so odbc-postgresql)
  local names found keyword
  names=$(table_names postgresql | tr '[:upper:]' '[:lower:]' | paste -sd, -)
  # The programs name the schema unquoted, so a reserved word cannot serve.
  keyword=$(pg_sql -At -v names="$names" <<'SQL'
SELECT catdesc FROM pg_get_keywords() WHERE word = :'schema' AND catcode IN ('R', 'T');
SQL
  ) || fail "cannot reach database $database on $host:$port as $user"
  [[ -z $keyword ]] || refuse "schema name '$schema' is a reserved SQL word ($keyword)"
  found=$(pg_sql -At -v names="$names" <<'SQL'
SELECT string_agg(c.relname, ', ' ORDER BY c.relname)
  FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace
 WHERE n.nspname = :'schema' AND c.relname = ANY (string_to_array(:'names', ','));
SQL
  ) || fail "cannot read the tables of schema $schema"
  if [[ -n $found ]]; then
    echo "new-repo: schema $schema in database $database holds repository tables already ($found); nothing was changed" >&2
    exit 3
  fi
  # One transaction: a table made meanwhile by someone else fails it whole.
  {
    printf 'BEGIN;\nCREATE SCHEMA IF NOT EXISTS :"schema";\nSET LOCAL search_path TO :"schema";\n'
    cat "$defs/postgresql/repository.sql" "$defs/seed.sql"
    printf 'COMMIT;\n'
  } | pg_sql >/dev/null || fail "could not create the repository in schema $schema; nothing was created"
  echo "repository schema $schema in database $database on $host:$port (SCHEMA=$schema)"
}

# NOTE: psqlODBC takes its process-wide log switches from the registration
# named after itself in odbcinst.ini, whatever the data source says, and
# Debian's turns the communication log on: a registration of that name in
# FOLDER, read through ODBCSYSINI, turns both logs off.
pg_driver_name='PostgreSQL ANSI'
postgresql_registration() {
  cat <<INI
[$pg_driver_name]
Description=PostgreSQL ODBC driver (ANSI), its logs off
Driver=$driver
CommLog=0
Debug=0
INI
}

# Protocol 7.4-1 rolls back the whole transaction on an error (the importers
# roll back anyway) and saves a savepoint round trip per statement; CommLog and Debug
# keep the driver from writing logs; the search path makes unqualified
# table names reach the schema as well.
postgresql_entry() {
  cat <<INI
Description=Message repository in schema $schema of database $database on $host:$port
Driver=$pg_driver_name
Servername=$host
Port=$port
Database=$database
Protocol=7.4-1
CommLog=0
Debug=0
ConnSettings=SET search_path TO "$schema"
INI
}

# ---- MariaDB: a database of its own, which is the repository's schema.
mariadb_check() {
  [[ -z $database ]] || refuse "the MariaDB form takes no --database: its --schema is the database"
  require_args MariaDB host user schema
  check_server_args 3306
}

# The mariadb client without prompts; the password from MYSQL_PWD or the
# option files, so no value is read as an option.
my_sql() {
  mariadb --host="$host" --port="$port" --user="$user" --connect-timeout="${MR_CONNECT_TIMEOUT:-15}" \
    --batch --skip-column-names "$@"
}

mariadb_create() {
  command -v mariadb >/dev/null || fail "mariadb not found (install mariadb-client)"
  driver=$(find_driver "${MR_MARIADB_DRIVER:-}" libmaodbc.so odbc-mariadb)
  local names found existed
  names=$(table_names mariadb | sed "s/.*/'&'/" | paste -sd, -)
  existed=$(my_sql -e "SELECT COUNT(*) FROM information_schema.SCHEMATA WHERE SCHEMA_NAME = '$schema'") ||
    fail "cannot reach the server on $host:$port as $user"
  found=$(my_sql -e "SELECT GROUP_CONCAT(TABLE_NAME ORDER BY TABLE_NAME SEPARATOR ', ') FROM information_schema.TABLES
    WHERE TABLE_SCHEMA = '$schema' AND TABLE_NAME IN ($names)") || fail "cannot read the tables of database $schema"
  if [[ -n $found && $found != NULL ]]; then
    echo "new-repo: database $schema holds repository tables already ($found); nothing was changed" >&2
    exit 3
  fi
  # Names compare byte for byte: the database gets the collation that its
  # tables name themselves, so tables added later compare alike.
  # Its tables are made outside any transaction (the server commits each
  # definition), so a failure removes what was made.
  if ! { [[ $existed == 1 ]] || my_sql -e "CREATE DATABASE $schema CHARACTER SET utf8mb4 COLLATE utf8mb4_nopad_bin"; } ||
     ! cat "$defs/mariadb/repository.sql" "$defs/seed.sql" | my_sql "$schema" >/dev/null; then
    if [[ $existed == 1 ]]; then
      my_sql "$schema" -e "DROP TABLE IF EXISTS $(table_names mariadb | paste -sd, -)" >/dev/null 2>&1 || true
    else
      my_sql -e "DROP DATABASE IF EXISTS $schema" >/dev/null 2>&1 || true
    fi
    fail "could not create the repository in database $schema; nothing was left"
  fi
  echo "repository database $schema on $host:$port (SCHEMA=$schema)"
}

# Option 2 (found rows): an UPDATE reports the rows it matched, also those
# that already held the value, which is what the importers check.
mariadb_entry() {
  cat <<INI
Description=Message repository in database $schema on $host:$port
Driver=$driver
Server=$host
Port=$port
Database=$schema
Option=2
INI
}

# ---- --existing: the data source only, for a repository made before.
# ENGINE_attach checks that the server answers and that the schema holds
# every repository table and lets the user read PROJECT; it writes nothing
# there.

# Ends with status 4 unless FOUND (one name a line) holds every name of
# WANTED (one a line).
require_tables() {  # WHERE WANTED FOUND
  local missing
  missing=$(comm -23 <(sort -u <<<"$2") <(sort -u <<<"$3") | paste -sd, - | sed 's/,/, /g')
  [[ -n $missing ]] || return 0
  if [[ -z $3 ]]; then
    echo "new-repo: $1 holds no repository (none of its tables); nothing was written" >&2
  else
    echo "new-repo: $1 holds no complete repository (tables missing: $missing); nothing was written" >&2
  fi
  exit 4
}

sqlite_attach() {
  refuse "--existing is for the server engines (an SQLite repository is the file in FOLDER)"
}

postgresql_attach() {
  command -v psql >/dev/null || fail "psql not found (install postgresql-client)"
  driver=$(find_driver "${MR_PG_DRIVER:-}" psqlodbca.so odbc-postgresql)
  local names found
  names=$(table_names postgresql | tr '[:upper:]' '[:lower:]')
  found=$(pg_sql -At -v names="$(paste -sd, - <<<"$names")" <<'SQL'
SELECT c.relname FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace
 WHERE n.nspname = :'schema' AND c.relkind IN ('r', 'p') AND c.relname = ANY (string_to_array(:'names', ','));
SQL
  ) || fail "cannot reach database $database on $host:$port as $user"
  require_tables "schema $schema in database $database" "$names" "$found"
  pg_sql -At >/dev/null <<<'SELECT count(*) FROM :"schema".project;' ||
    fail "cannot read table project of schema $schema as $user"
  echo "existing repository schema $schema in database $database on $host:$port (SCHEMA=$schema)"
}

mariadb_attach() {
  command -v mariadb >/dev/null || fail "mariadb not found (install mariadb-client)"
  driver=$(find_driver "${MR_MARIADB_DRIVER:-}" libmaodbc.so odbc-mariadb)
  local names found
  names=$(table_names mariadb)
  found=$(my_sql -e "SELECT TABLE_NAME FROM information_schema.TABLES WHERE TABLE_SCHEMA = '$schema'
    AND TABLE_NAME IN ($(sed "s/.*/'&'/" <<<"$names" | paste -sd, -))") ||
    fail "cannot reach the server on $host:$port as $user"
  require_tables "database $schema" "$names" "$found"
  my_sql -e "SELECT COUNT(*) FROM $schema.PROJECT" >/dev/null || fail "cannot read table PROJECT of database $schema as $user"
  echo "existing repository database $schema on $host:$port (SCHEMA=$schema)"
}

# Quotes a value for a shell, so a printed export pastes as it is.
shell_quote() { printf "'%s'" "${1//\'/\'\\\'\'}"; }

# What this run made, removed again when it fails: files, and the folder
# itself (with any parents it needed) when it did not exist.
made_files=() made_folder=''
on_exit() {
  local status=$?
  [[ $status -eq 0 ]] && return 0
  rm -f -- "${made_files[@]}" 2>/dev/null || true
  [[ -z $made_folder ]] || rm -rf -- "$made_folder"
  return $status
}
trap on_exit EXIT

"${engine}_check"
probe=$folder
while [[ ! -e $probe && ! -L $probe ]]; do made_folder=$probe; probe=$(dirname -- "$probe"); done
mkdir -p -- "$folder"
folder=$(cd "$folder" && pwd)
[[ $folder != *[[:cntrl:]]* ]] || refuse "the folder name holds a control character"
if [[ $replace == 0 ]] && [[ -e $folder/repository.db || -e $folder/odbc.ini ]]; then
  echo "new-repo: $folder holds a repository already (repository.db or odbc.ini); nothing was changed" \
    "(--replace replaces it)" >&2
  exit 3
fi
if [[ $existing == 1 ]]; then "${engine}_attach"; else "${engine}_create"; fi
ini=$folder/odbc.ini
entry=$("${engine}_entry")
made_files+=("$ini.new.$$" "$folder/odbcinst.ini.new.$$")
(umask 077; printf '[%s]\n%s\n' "$dsn" "$entry" > "$ini.new.$$")
exports="export ODBCINI=$(shell_quote "$ini")"
if declare -F "${engine}_registration" >/dev/null; then
  (umask 077; "${engine}_registration" > "$folder/odbcinst.ini.new.$$")
  mv -f "$folder/odbcinst.ini.new.$$" "$folder/odbcinst.ini"
  exports="export ODBCSYSINI=$(shell_quote "$folder") ODBCINI=$(shell_quote "$ini")"
fi
mv -f "$ini.new.$$" "$ini"
echo "data source $dsn in $ini; before running the programs:"
echo "  $exports"
