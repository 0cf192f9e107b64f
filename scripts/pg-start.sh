#!/usr/bin/env bash
# Starts a throwaway PostgreSQL 15 cluster for the end-to-end tests: a fresh
# data folder, a free port on 127.0.0.1, a role with a password checked by
# scram-sha-256 on loopback, and a database owned by that role.
#
# Usage: scripts/pg-start.sh [STATE_DIR]
# Writes STATE_DIR/pg.env (shell assignments of MR_PG_HOST, MR_PG_PORT,
# MR_PG_USER, MR_PG_PASSWORD, MR_PG_DATABASE, MR_PG_DIR) and prints it.
# scripts/pg-stop.sh STATE_DIR stops exactly this cluster.
set -euo pipefail

state_dir=${1:-$(mktemp -d /tmp/mr-pg.XXXXXX)}
mkdir -p "$state_dir"
state_dir=$(cd "$state_dir" && pwd)

pg_bin=${MR_PG_BIN:-}
if [[ -z $pg_bin ]]; then
  for d in /usr/lib/postgresql/15/bin /usr/lib/postgresql/*/bin; do
    if [[ -x $d/initdb ]]; then pg_bin=$d; break; fi
  done
fi
if [[ -z $pg_bin || ! -x $pg_bin/initdb ]]; then
  echo "pg-start: no PostgreSQL server binaries found (install postgresql)" >&2
  exit 1
fi

user=mr_test
password=mr_test_pw_$RANDOM$RANDOM
database=mr_test

# The server refuses to run as root: run it as the postgres account then.
run_as=()
if [[ $(id -u) -eq 0 ]]; then
  run_as=(runuser -u postgres --)
fi

port=$(bash "$(dirname "${BASH_SOURCE[0]}")/free-port.sh" 55432)

data=$state_dir/data
sock=$state_dir/sock
mkdir -p "$data" "$sock"
pwfile=$state_dir/pwfile
printf '%s\n' "$password" > "$pwfile"
if [[ $(id -u) -eq 0 ]]; then
  chown -R postgres: "$state_dir"
fi
chmod 700 "$data"
chmod 600 "$pwfile"

# The bootstrap superuser carries the test role's name and password, so the
# tests really log in with a password.
"${run_as[@]}" "$pg_bin/initdb" -D "$data" -U "$user" --pwfile="$pwfile" \
  --auth-local=trust --auth-host=scram-sha-256 -E UTF8 --locale=C.UTF-8 >"$state_dir/initdb.log" 2>&1 || {
  cat "$state_dir/initdb.log" >&2; exit 1; }
rm -f "$pwfile"

cat >> "$data/postgresql.conf" <<CONF
listen_addresses = '127.0.0.1'
port = $port
unix_socket_directories = '$sock'
fsync = off
synchronous_commit = off
full_page_writes = off
max_connections = 40
CONF

"${run_as[@]}" "$pg_bin/pg_ctl" -D "$data" -l "$state_dir/server.log" -w -t 60 start >/dev/null || {
  cat "$state_dir/server.log" >&2; exit 1; }

"${run_as[@]}" "$pg_bin/psql" -h "$sock" -p "$port" -U "$user" -d postgres -q -v ON_ERROR_STOP=1 \
  -c "CREATE DATABASE $database OWNER $user" >/dev/null

cat > "$state_dir/pg.env" <<ENV
MR_PG_HOST=127.0.0.1
MR_PG_PORT=$port
MR_PG_USER=$user
MR_PG_PASSWORD=$password
MR_PG_DATABASE=$database
MR_PG_DIR=$state_dir
MR_PG_BIN=$pg_bin
ENV
cat "$state_dir/pg.env"
