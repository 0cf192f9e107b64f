#!/usr/bin/env bash
# The repository-creation script: the SQLite form, or the PostgreSQL form
# against the test server of MR_PG_* (skipped, status 77, without one
# unless MR_REQUIRE_PG is set), or the MariaDB form against the server of
# MR_MARIADB_* (likewise with MR_REQUIRE_MARIADB), or the MariaDB form on
# the first node of the Galera cluster of MR_GALERA_* and --existing on the
# second (likewise with MR_REQUIRE_GALERA). The programs of BIN_DIR then
# work on the repository through the data source the script wrote.
#
# Usage: new_repo_test.sh sqlite|postgresql|mariadb|galera BIN_DIR NEW_REPO_SCRIPT
set -uo pipefail

engine=$1 bin=$2 new_repo=$3
data=$(cd "$(dirname "${BASH_SOURCE[0]}")/../data/demo" && pwd)
work=$(mktemp -d /tmp/mr-new-repo.XXXXXX)
# No system driver registrations: Debian's turns psqlODBC's log on for the
# whole process and leaves psqlodbc_*.log files in /tmp. The data sources
# name their drivers by file.
export ODBCSYSINI=$work
failures=0
cleanup_sql=()

fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# Runs the script; expects STATUS; the output is in $work/out.
expect_status() {  # STATUS ARGS...
  local want=$1 got=0
  shift
  bash "$new_repo" "$@" >"$work/out" 2>&1 || got=$?
  if [[ $got -ne $want ]]; then
    fail "new-repo.sh $* ended with $got, expected $want"
    cat "$work/out"
  fi
}

# setshow through the data source (and the driver registration beside it,
# when there is one); expects the listing of the demo set.
check_listing() {  # FOLDER DSN [SCHEMA]
  local out=$work/setshow.out status=0
  ODBCSYSINI=$1 ODBCINI=$1/odbc.ini "$bin/setshow" "$2" "${user:-any}" "${password:-any}" ${3:+"$3"} </dev/null >"$out" 2>&1 ||
    status=$?
  if [[ $status -ne 0 ]] || ! grep -Eq '^00101 001000 DEMO$' "$out"; then
    fail "setshow on $2 ended with $status without listing DEMO"
    cat "$out"
  fi
}

# --existing on a server engine, for the repository in SCHEMA that holds
# the demo import: a second data source that reaches it, written without
# touching the server; a schema without the tables and a wrong password
# are refused and leave no folder. PWVAR names the password's variable.
existing_cases() {  # PWVAR SCHEMA CONN...
  local pwvar=$1 schema=$2
  shift 2
  local -x "$pwvar=$password"
  expect_status 0 "$@" --schema "$schema" --existing "$work/again" AGAIN
  grep -q "existing repository .*(SCHEMA=${schema,,})" "$work/out" || fail "--existing did not name the repository"
  local status=0
  ODBCSYSINI=$work/again ODBCINI=$work/again/odbc.ini "$bin/setshow" AGAIN "$user" "$password" "$schema" \
    </dev/null >"$work/setshow.out" 2>&1 || status=$?
  if [[ $status -ne 0 ]] || ! grep -A1 -E '^00101 [0-9]{6} DEMO$' "$work/setshow.out" |
    grep -Eq '^   [0-9]{6} PurchaseOrder_MSG$'; then
    fail "setshow through the second data source ended with $status without listing the import"
    cat "$work/setshow.out"
  fi
  expect_status 4 "$@" --schema "${tag}none" --existing "$work/none"
  grep -q "holds no repository (none of its tables)" "$work/out" || fail "no reason given for refusing --existing"
  [[ ! -e $work/none ]] || fail "a refused --existing left its folder"
  local -x "$pwvar=wrong-$password"
  expect_status 1 "$@" --schema "$schema" --existing "$work/wrong"
  [[ ! -e $work/wrong ]] || fail "a failed --existing left its folder"
}

sqlite_cases() {
  expect_status 0 "$work/lite" LITE
  check_listing "$work/lite" LITE
  check_listing "$work/lite" LITE main
  [[ $(stat -c %a "$work/lite/odbc.ini") == 600 ]] || fail "odbc.ini is not private"
  # Values that would add lines to odbc.ini are refused before anything is made.
  expect_status 2 "$work/bad" 'X]
[Y'
  expect_status 2 --dsn 'a=b' "$work/bad"
  expect_status 2 "$work/bad
x"
  expect_status 2 --engine nosuch "$work/bad"
  expect_status 2 --bogus "$work/bad"
  expect_status 2 --schema repo "$work/bad"
  expect_status 2 --existing "$work/bad"
  [[ ! -e $work/bad ]] || fail "a refused call made its folder"

  # A folder that holds a repository is left as it was, unless --replace.
  local db=$work/lite/repository.db
  sqlite3 "$db" "INSERT INTO PROJECT (PROJECT_KEY, NAME, NEXT_ID) VALUES (500, 'KEEP', 1000)"
  expect_status 3 "$work/lite" LITE
  grep -q 'holds a repository already' "$work/out" || fail "no reason given for refusing the folder"
  [[ $(sqlite3 "$db" "SELECT COUNT(*) FROM PROJECT WHERE NAME = 'KEEP'") == 1 ]] ||
    fail "the refused call changed the repository"
  # A replacement that fails leaves the old repository; one that works
  # replaces it, and its printed export reaches it.
  mkdir -p "$work/fakebin"
  printf '#!/bin/sh\ncat >/dev/null\nexit 1\n' >"$work/fakebin/sqlite3"
  chmod +x "$work/fakebin/sqlite3"
  PATH=$work/fakebin:$PATH expect_status 1 --replace "$work/lite" LITE
  [[ $(sqlite3 "$db" "SELECT COUNT(*) FROM PROJECT WHERE NAME = 'KEEP'") == 1 ]] ||
    fail "a failed replacement lost the repository"
  [[ -z $(find "$work/lite" -name '*.new.*') ]] || fail "a failed replacement left files: $(ls -A "$work/lite")"
  expect_status 0 --replace "$work/lite" LITE
  [[ $(sqlite3 "$db" "SELECT COUNT(*) FROM PROJECT WHERE NAME = 'KEEP'") == 0 ]] || fail "--replace kept the old rows"
  local exports
  exports=$(grep '^  export ' "$work/out")
  (eval "$exports" && [[ $ODBCINI == "$work/lite/odbc.ini" ]]) || fail "the printed export is not '$exports'"

  # A creation that fails removes the folders it made.
  PATH=$work/fakebin:$PATH expect_status 1 "$work/made/deeper" LITE
  [[ ! -e $work/made ]] || fail "a failed creation left its folder"

  replace_cases "$work/lite"
}

# A seed repository: sound, DEMO empty, at its first identifier.
check_seed() {  # DB WHEN
  local got
  got=$(sqlite3 "$1" "PRAGMA integrity_check; SELECT COUNT(*) FROM M_ELEMENT; SELECT NEXT_ID FROM PROJECT;" 2>&1)
  [[ $got == $'ok\n0\n1000' ]] || fail "$2: not a clean seed repository: $got"
}

# A sqlite3 on DB that reads its commands from holder_in as they come, so it
# can hold a transaction open; its output goes to $work/holder.out.
start_holder() {  # DB
  rm -f "$work/holder.in" "$work/holder.out"
  mkfifo "$work/holder.in"
  sqlite3 -batch "$1" <"$work/holder.in" >"$work/holder.out" 2>&1 &
  holder_pid=$!
  exec {holder_in}>"$work/holder.in"
}

# Sends the holder SQL and waits until it has run.
holder_runs() {  # SQL...
  local i
  printf '%s\n' "$@" "SELECT 'done $#';" >&"$holder_in"
  for ((i = 0; i < 300; i++)); do
    grep -qx "done $#" "$work/holder.out" && return 0
    sleep 0.1
  done
  fail "sqlite3 did not run $*: $(cat "$work/holder.out")"
}

# Writes as an import does, its transaction left open.
holder_writes() {
  holder_runs "BEGIN IMMEDIATE;" \
    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000)
     INSERT INTO M_ELEMENT (PROJECT, ID_VALUE, NAME) SELECT 101, 5000 + i, 'old' || i FROM n;"
}

# SQLite pairs the new file with the old one's journal by name: a journal
# left by a writer that was killed must go with the old file, and a file
# that a writer holds is not replaced.
replace_cases() {  # FOLDER
  local folder=$1 db=$1/repository.db got
  # A writer killed in its transaction leaves a hot journal of pages that
  # hold old elements; its small cache has written changed pages already,
  # as a large import does.
  start_holder "$db"
  holder_writes
  holder_runs "COMMIT;" "PRAGMA cache_size = 2;" "BEGIN IMMEDIATE;" "UPDATE M_ELEMENT SET NAME = 'new' || NAME;"
  kill -9 "$holder_pid"
  wait "$holder_pid" 2>/dev/null
  exec {holder_in}>&-
  [[ -s $db-journal ]] || fail "the killed writer left no journal"
  expect_status 0 --replace "$folder" LITE
  [[ ! -e $db-journal ]] || fail "the old journal stayed beside the new file"
  check_seed "$db" "after a killed writer"

  # A writer or a reader that holds the file: refused, nothing changed, and
  # the writer's work commits afterwards.
  start_holder "$db"
  holder_writes
  expect_status 3 --replace "$folder" LITE
  grep -q "is in use by another connection" "$work/out" || fail "no reason given for refusing a file in use"
  [[ -z $(find "$folder" -name '*.new.*') ]] || fail "a refused replacement left files: $(ls -A "$folder")"
  holder_runs "COMMIT;" "BEGIN;" "SELECT COUNT(*) FROM PROJECT;"
  expect_status 3 --replace "$folder" LITE
  exec {holder_in}>&-
  wait "$holder_pid" || fail "sqlite3 ended with $?"
  got=$(sqlite3 "$db" "PRAGMA integrity_check; SELECT COUNT(*) FROM M_ELEMENT;" 2>&1)
  [[ $got == $'ok\n2000' ]] || fail "a refused replacement changed the repository: $got"

  # Once they have ended the replacement goes through.
  expect_status 0 --replace "$folder" LITE
  check_seed "$db" "after the holders ended"

  # A replacement while an import runs is refused, and the import commits.
  # Its message row sets off a count that keeps its transaction open for
  # some seconds, well past the replacement's wait for the lock.
  sqlite3 "$db" "CREATE TRIGGER linger AFTER INSERT ON M_MESSAGE BEGIN
    SELECT COUNT(*) FROM (WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 60000000)
    SELECT i FROM n); END"
  printf '%s\n' '<xsd:schema xmlns:xsd="http://www.w3.org/2001/XMLSchema">' \
    '<xsd:element name="note" type="xsd:string"/></xsd:schema>' >"$folder/note.xsd"
  printf '%s\n' KEL_DB=LITE DB_USER=any DB_PW=any MESSAGESET=DEMO ROOTELEMENT=note '[FILELIST]' note.xsd \
    >"$folder/note.params"
  (cd "$folder" && ODBCINI=$folder/odbc.ini exec "$bin/xsdload" note.params </dev/null >"$work/import.out" 2>&1) &
  local import_pid=$! import_status=0 i
  for ((i = 0; i < 600; i++)); do
    [[ ! -e $db-journal ]] || break
    sleep 0.05
  done
  [[ -e $db-journal ]] || fail "the import never wrote"
  expect_status 3 --replace "$folder" LITE
  wait "$import_pid" || import_status=$?
  [[ $import_status -eq 0 ]] || { fail "the import ended with $import_status"; tail -5 "$work/import.out"; }
  got=$(sqlite3 "$db" "PRAGMA integrity_check; SELECT NAME FROM M_ELEMENT;" 2>&1)
  [[ $got == $'ok\nnote' ]] || fail "the import's work was not kept: $got"
  expect_status 0 --replace "$folder" LITE
  check_seed "$db" "after the import ended"
}

psql_run() {
  PGPASSWORD=$password psql -X -w -q -At -v ON_ERROR_STOP=1 -h "$MR_PG_HOST" -p "$MR_PG_PORT" -U "$user" \
    -d "$MR_PG_DATABASE" "$@"
}
schema_count() { psql_run -c "SELECT count(*) FROM pg_namespace WHERE nspname LIKE '${tag}%'"; }
table_count() {  # SCHEMA
  psql_run -c "SELECT count(*) FROM pg_tables WHERE schemaname = '$1'"
}

postgresql_cases() {
  user=$MR_PG_USER password=$MR_PG_PASSWORD
  tag=nr$$_
  cleanup_sql+=("DO \$\$DECLARE s text; BEGIN FOR s IN SELECT nspname FROM pg_namespace WHERE nspname LIKE '${tag}%' LOOP EXECUTE format('DROP SCHEMA %I CASCADE', s); END LOOP; END\$\$")
  local conn=(--engine postgresql --host "$MR_PG_HOST" --port "$MR_PG_PORT" --database "$MR_PG_DATABASE"
    --user "$user")
  local schema=${tag}Repo
  local lower=${schema,,}

  # The password is taken from the environment only and written nowhere.
  PGPASSWORD=$password expect_status 0 "${conn[@]}" --schema "$schema" "$work/pg" MRDEMO
  grep -q "SCHEMA=$lower" "$work/out" || fail "the schema to name is not shown"
  local ini=$work/pg/odbc.ini
  for line in Protocol=7.4-1 CommLog=0 Debug=0 "Database=$MR_PG_DATABASE" "Port=$MR_PG_PORT"; do
    grep -qx "$line" "$ini" || fail "odbc.ini lacks $line"
  done
  if grep -qF "$password" "$ini" "$work/out"; then fail "the password was written or shown"; fi
  [[ $(stat -c %a "$ini") == 600 ]] || fail "odbc.ini is not private"

  # The driver is registered beside the data source with its logs off.
  grep -qx 'Driver=PostgreSQL ANSI' "$ini" || fail "the data source does not name the registration"
  for line in '[PostgreSQL ANSI]' CommLog=0 Debug=0; do
    grep -qxF "$line" "$work/pg/odbcinst.ini" || fail "odbcinst.ini lacks $line"
  done

  # Qualified by the schema in either spelling, and unqualified through the search path.
  check_listing "$work/pg" MRDEMO "$schema"
  check_listing "$work/pg" MRDEMO "$lower."

  # Through the printed exports, programs leave no log in the temporary
  # folder, though the system registration (where it turns the log on, as
  # Debian's does) is not changed.
  grep -qx 'CommLog=1' /etc/odbcinst.ini 2>/dev/null ||
    echo "note: /etc/odbcinst.ini does not turn the psqlODBC log on here"
  local exports pids=() status=0 pid
  exports=$(grep '^  export ' "$work/out")
  (
    eval "$exports"
    cd "$data" && exec "$bin/xsdload" demo.params "$user" "$password" </dev/null
  ) >"$work/xsdload.out" 2>&1 &
  pid=$!
  wait "$pid" || status=$?
  pids+=("$pid")
  [[ $status -eq 0 ]] || { fail "demo import into the PostgreSQL repository ended with $status"; cat "$work/xsdload.out"; }
  (eval "$exports" && exec "$bin/setshow" MRDEMO "$user" "$password" </dev/null) >"$work/setshow.out" 2>&1 &
  pid=$!
  wait "$pid" || fail "setshow through the exports ended with $?"
  pids+=("$pid")
  for pid in "${pids[@]}"; do
    if compgen -G "/tmp/psqlodbc_*$pid*" >/dev/null || compgen -G "/tmp/mylog_*$pid*" >/dev/null; then
      fail "process $pid left a driver log in /tmp"
      rm -f /tmp/psqlodbc_*"$pid"* /tmp/mylog_*"$pid"*
    fi
  done
  local messages
  messages=$(psql_run -c "SELECT count(*) FROM $lower.m_message")
  [[ $messages == 1 ]] || fail "the demo import left $messages messages"
  existing_cases PGPASSWORD "$schema" "${conn[@]}"
  [[ $(psql_run -c "SELECT count(*) FROM $lower.m_message") == 1 ]] || fail "--existing changed the repository"

  # A schema that holds repository tables is left as it is, and so is a
  # folder that holds a data source.
  PGPASSWORD=$password expect_status 3 "${conn[@]}" --schema "$schema" "$work/pg2"
  grep -q 'holds repository tables already' "$work/out" || fail "no reason given for the refusal"
  [[ ! -e $work/pg2 ]] || fail "the refused call left its folder"
  PGPASSWORD=$password expect_status 3 "${conn[@]}" --schema "${tag}other" "$work/pg"
  grep -q 'holds a repository already' "$work/out" || fail "no reason given for refusing the folder"

  # The folder of the server's Unix socket as the host.
  if [[ -n ${MR_PG_DIR:-} && -S $MR_PG_DIR/sock/.s.PGSQL.$MR_PG_PORT ]]; then
    PGPASSWORD=$password expect_status 0 --engine postgresql --host "$MR_PG_DIR/sock" --port "$MR_PG_PORT" \
      --database "$MR_PG_DATABASE" --user "$user" --schema "${tag}sock" "$work/sock"
    grep -qx "Servername=$MR_PG_DIR/sock" "$work/sock/odbc.ini" || fail "odbc.ini does not name the socket folder"
    check_listing "$work/sock" MRDEMO "${tag}sock"
  fi
  PGPASSWORD=$password expect_status 2 --engine postgresql --host "$work/no-such-folder" \
    --database "$MR_PG_DATABASE" --user "$user" --schema "${tag}b" "$work/bad"
  [[ $(psql_run -c "SELECT count(*) FROM $lower.m_message") == 1 ]] || fail "the refused call changed the repository"

  # Names that would change a statement or the data source are refused
  # before the server is asked anything.
  local before
  before=$(schema_count)
  local bad
  for bad in "${tag}x;drop" "${tag}a b" "\"${tag}q\"" "1${tag}" "${tag}$(printf 'x%.0s' {1..60})" "${tag}é" ""; do
    PGPASSWORD=$password expect_status 2 "${conn[@]}" --schema "$bad" "$work/bad"
  done
  PGPASSWORD=$password expect_status 2 "${conn[@]}" --schema select "$work/bad"
  grep -q 'reserved' "$work/out" || fail "a reserved word was not named as such"
  PGPASSWORD=$password expect_status 2 --engine postgresql --host "$MR_PG_HOST" --port "$MR_PG_PORT" \
    --database "host=elsewhere" --user "$user" --schema "${tag}b" "$work/bad"
  PGPASSWORD=$password expect_status 2 --engine postgresql --host "$MR_PG_HOST" --port 70000 \
    --database "$MR_PG_DATABASE" --user "$user" --schema "${tag}b" "$work/bad"
  PGPASSWORD=$password expect_status 2 --engine postgresql --host "a b" \
    --database "$MR_PG_DATABASE" --user "$user" --schema "${tag}b" "$work/bad"
  PGPASSWORD=$password expect_status 2 "${conn[@]}" --schema "${tag}b" --dsn ONE "$work/bad" TWO
  [[ $(schema_count) == "$before" ]] || fail "a refused call made a schema"

  # A wrong password: a plain failure, nothing made.
  PGPASSWORD=wrong-$password expect_status 1 "${conn[@]}" --schema "${tag}c" "$work/c"
  [[ $(schema_count) == "$before" ]] || fail "a failed login made a schema"

  # An existing empty schema is used; a failure half way leaves no table.
  psql_run -c "CREATE SCHEMA ${tag}d; CREATE SCHEMA ${tag}e; CREATE TABLE ${tag}e.other (x INTEGER);
    CREATE INDEX m_element_name_ix ON ${tag}e.other (x)"
  PGPASSWORD=$password expect_status 0 "${conn[@]}" --schema "${tag}d" "$work/d"
  check_listing "$work/d" MRDEMO "${tag}d"
  PGPASSWORD=$password expect_status 1 "${conn[@]}" --schema "${tag}e" "$work/e"
  [[ $(table_count "${tag}e") == 1 ]] || fail "a failed creation left tables behind"
}

my_run() {
  MYSQL_PWD=$password mariadb --host="$my_host" --port="$my_port" --user="$user" --batch \
    --skip-column-names "$@"
}
# Names compare byte for byte in every character column the script made,
# whatever the server's default collation.
check_collation() {  # DATABASE
  local other
  other=$(my_run -e "SELECT COUNT(*) FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = '$1'
    AND COLLATION_NAME IS NOT NULL AND COLLATION_NAME <> 'utf8mb4_nopad_bin'")
  [[ $other == 0 ]] || fail "database $1 has $other character columns without the binary collation"
}
my_schema_count() { my_run -e "SELECT COUNT(*) FROM information_schema.SCHEMATA WHERE SCHEMA_NAME LIKE '${tag}%'"; }

mariadb_cases() {
  user=$MR_MARIADB_USER password=$MR_MARIADB_PASSWORD my_host=$MR_MARIADB_HOST my_port=$MR_MARIADB_PORT
  tag=nr$$_
  local conn=(--engine mariadb --host "$MR_MARIADB_HOST" --port "$MR_MARIADB_PORT" --user "$user")
  local schema=${tag}repo
  cleanup_my+=("${tag}repo" "${tag}d")

  # The password is taken from the environment only and written nowhere.
  MYSQL_PWD=$password expect_status 0 "${conn[@]}" --schema "$schema" "$work/my" MRDEMO
  grep -q "SCHEMA=$schema" "$work/out" || fail "the schema to name is not shown"
  local ini=$work/my/odbc.ini
  for line in Option=2 "Database=$schema" "Port=$MR_MARIADB_PORT"; do
    grep -qx "$line" "$ini" || fail "odbc.ini lacks $line"
  done
  if grep -qF "$password" "$ini" "$work/out"; then fail "the password was written or shown"; fi
  [[ $(stat -c %a "$ini") == 600 ]] || fail "odbc.ini is not private"

  check_listing "$work/my" MRDEMO "$schema"
  check_collation "$schema"
  [[ $(my_run -e "SELECT DEFAULT_COLLATION_NAME FROM information_schema.SCHEMATA WHERE SCHEMA_NAME = '$schema'") == \
     utf8mb4_nopad_bin ]] || fail "database $schema was not made with the binary collation"
  local status=0
  (cd "$data" && ODBCINI=$ini "$bin/xsdload" demo.params "$user" "$password" </dev/null) >"$work/xsdload.out" 2>&1 ||
    status=$?
  [[ $status -eq 0 ]] || { fail "demo import into the MariaDB repository ended with $status"; cat "$work/xsdload.out"; }
  [[ $(my_run -e "SELECT COUNT(*) FROM $schema.M_MESSAGE") == 1 ]] || fail "the demo import left no message"
  existing_cases MYSQL_PWD "$schema" "${conn[@]}"

  # A database that holds repository tables is left as it is.
  MYSQL_PWD=$password expect_status 3 "${conn[@]}" --schema "$schema" "$work/my2"
  grep -q 'holds repository tables already' "$work/out" || fail "no reason given for the refusal"

  # Names that would change a statement or the data source are refused.
  local before bad
  before=$(my_schema_count)
  for bad in "${tag}x;drop" "${tag}a b" "\`${tag}q\`" "1${tag}" "${tag}'" ""; do
    MYSQL_PWD=$password expect_status 2 "${conn[@]}" --schema "$bad" "$work/bad"
  done
  MYSQL_PWD=$password expect_status 2 "${conn[@]}" --database x --schema "${tag}b" "$work/bad"
  # A wrong password: a plain failure, nothing made.
  MYSQL_PWD=wrong-$password expect_status 1 "${conn[@]}" --schema "${tag}c" "$work/c"
  [[ $(my_schema_count) == "$before" ]] || fail "a refused or failed call made a database"

  # An existing empty database is used.
  my_run -e "CREATE DATABASE ${tag}d"
  MYSQL_PWD=$password expect_status 0 "${conn[@]}" --schema "${tag}d" "$work/d"
  check_listing "$work/d" MRDEMO "${tag}d"
  check_collation "${tag}d"
}

# The repository made on the first node of the cluster; --existing writes
# the data source of the second, which lists what an import through the
# first wrote.
galera_cases() {
  local ports
  read -ra ports <<<"$MR_GALERA_PORTS"
  user=$MR_GALERA_USER password=$MR_GALERA_PASSWORD my_host=$MR_GALERA_HOST my_port=${ports[0]}
  tag=nr$$_
  local schema=${tag}repo status=0
  cleanup_my+=("$schema")
  MYSQL_PWD=$password expect_status 0 --engine mariadb --host "$my_host" --port "${ports[0]}" --user "$user" \
    --schema "$schema" "$work/node1" MRDEMO
  (cd "$data" && ODBCINI=$work/node1/odbc.ini "$bin/xsdload" demo.params "$user" "$password" \
    </dev/null) >"$work/xsdload.out" 2>&1 || status=$?
  [[ $status -eq 0 ]] || { fail "demo import through the first node ended with $status"; cat "$work/xsdload.out"; }
  existing_cases MYSQL_PWD "$schema" --engine mariadb --host "$my_host" --port "${ports[1]}" --user "$user"
  grep -qx "Port=${ports[1]}" "$work/again/odbc.ini" || fail "the data source does not name the second node"
}

# Skips (77) the server cases without a server, or fails them when
# VARIABLE is set.
no_server() {  # WHAT VARIABLE
  rm -rf "$work"
  if [[ -n ${!2:-} ]]; then echo "FAIL: no $1"; exit 1; fi
  echo "no $1: skipped"
  exit 77
}

cleanup_my=()
case $engine in
  sqlite) sqlite_cases ;;
  postgresql)
    [[ -n ${MR_PG_HOST:-} ]] || no_server "PostgreSQL server (MR_PG_HOST unset)" MR_REQUIRE_PG
    postgresql_cases ;;
  mariadb)
    [[ -n ${MR_MARIADB_HOST:-} ]] || no_server "MariaDB server (MR_MARIADB_HOST unset)" MR_REQUIRE_MARIADB
    mariadb_cases ;;
  galera)
    [[ -n ${MR_GALERA_PORTS:-} ]] || no_server "Galera cluster (MR_GALERA_PORTS unset)" MR_REQUIRE_GALERA
    galera_cases ;;
  *) echo "unknown engine $engine"; exit 2 ;;
esac

for db in "${cleanup_my[@]}"; do my_run -e "DROP DATABASE IF EXISTS $db" >/dev/null 2>&1 || true; done

for sql in "${cleanup_sql[@]}"; do PGOPTIONS=--client-min-messages=warning psql_run -c "$sql" >/dev/null || true; done
if [[ $failures -ne 0 ]]; then
  echo "$failures failures; the folder $work is kept"
  exit 1
fi
rm -rf "$work"
echo "new-repo.sh $engine: all cases passed"
