#!/usr/bin/env bash
# Starts a throwaway PostgreSQL 15 cluster for the end-to-end tests: a fresh
# data folder, a free port on 127.0.0.1, a role with a password checked by
# scram-sha-256 on loopback, and a database owned by that role.
#
# Usage: scripts/pg-start.sh [STATE_DIR]
# Writes STATE_DIR/pg.env (shell assignments of MR_PG_HOST, MR_PG_PORT,
# MR_PG_USER, MR_PG_PASSWORD, MR_PG_DATABASE, MR_PG_DIR) and prints it.
# scripts/pg-stop.sh STATE_DIR stops exactly this cluster. Run as root,
# the server runs as postgres, which must be able to reach STATE_DIR's
# parent; a start that fails removes what it made.
set -euo pipefail

# A failed start removes what it made: the state folder (with the parents
# it needed) when it made it, else the files it wrote there; a server it
# started is stopped.
made_folder='' made_files=() started=0
on_exit() {
  local status=$?
  [[ $status -eq 0 ]] && return 0
  if [[ $started == 1 ]]; then
    "${run_as[@]}" "$pg_bin/pg_ctl" -D "$state_dir/data" -m immediate -w stop >/dev/null 2>&1 || true
  fi
  if [[ -n $made_folder ]]; then
    rm -rf -- "$made_folder"
  elif [[ ${#made_files[@]} -gt 0 ]]; then
    rm -rf -- "${made_files[@]}"
  fi
  return $status
}
trap on_exit EXIT
run_as=() pg_bin=''

if [[ -n ${1:-} ]]; then
  state_dir=$1
  probe=$state_dir
  while [[ ! -e $probe && ! -L $probe ]]; do made_folder=$probe; probe=$(dirname -- "$probe"); done
  # Run as root, the server runs as postgres, which must reach the folder
  # (it is given the folder itself): a private folder above it (mktemp -d
  # makes them 0700) shuts it out.
  if [[ -z $made_folder ]]; then probe=$(dirname -- "$state_dir"); fi
  if [[ $(id -u) -eq 0 ]] && ! runuser -u postgres -- test -x "$probe" 2>/dev/null; then
    made_folder=''
    echo "pg-start: the server's account postgres cannot reach the state folder $state_dir:" \
      "$probe or a folder above it is closed to it (mktemp -d makes folders 0700);" \
      "give a folder that postgres can reach; nothing was made" >&2
    exit 1
  fi
else
  state_dir=$(mktemp -d /tmp/mr-pg.XXXXXX)
  made_folder=$state_dir
fi
mkdir -p -- "$state_dir"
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
pwfile=$state_dir/pwfile
made_files=("$data" "$sock" "$pwfile" "$state_dir/initdb.log" "$state_dir/server.log" "$state_dir/pg.env")
mkdir -p "$data" "$sock"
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

started=1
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
