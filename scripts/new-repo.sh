#!/usr/bin/env bash
# Creates an embedded SQLite message repository (the tables of db/ and one
# empty message set, DEMO) and an odbc.ini with a data source for it.
#
# Usage: scripts/new-repo.sh FOLDER [DSN]
# Makes FOLDER/repository.db and FOLDER/odbc.ini (data source DSN, default
# MRDEMO). Point the driver manager at it before running the programs:
#   export ODBCINI=FOLDER/odbc.ini
# The SQLite driver ignores user and password, so any values do.
set -euo pipefail

folder=${1:?usage: new-repo.sh FOLDER [DSN]}
dsn=${2:-MRDEMO}
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

driver=${MR_SQLITE_DRIVER:-}
if [[ -z $driver ]]; then
  for f in /usr/lib/*/odbc/libsqlite3odbc.so /usr/lib/odbc/libsqlite3odbc.so /usr/local/lib/libsqlite3odbc.so; do
    if [[ -e $f ]]; then driver=$f; break; fi
  done
fi
if [[ -z $driver ]]; then
  driver=$(dpkg -L libsqliteodbc 2>/dev/null | grep '/libsqlite3odbc\.so$' | head -n 1 || true)
fi
if [[ -z $driver ]]; then
  echo "new-repo: SQLite ODBC driver not found (install libsqliteodbc)" >&2
  exit 1
fi

mkdir -p "$folder"
folder=$(cd "$folder" && pwd)
db=$folder/repository.db
rm -f "$db"
cat "$root/db/sqlite/repository.sql" "$root/db/seed.sql" | sqlite3 -bail "$db"

cat > "$folder/odbc.ini" <<INI
[$dsn]
Description=Message repository in $db
Driver=$driver
Database=$db
Timeout=5000
INI
echo "repository $db"
echo "data source $dsn in $folder/odbc.ini (export ODBCINI=$folder/odbc.ini)"
