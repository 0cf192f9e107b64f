#!/usr/bin/env bash
# Stops the throwaway MariaDB server that mariadb-start.sh started in
# STATE_DIR and removes its folder. Only that server is touched.
# Usage: scripts/mariadb-stop.sh STATE_DIR
set -uo pipefail

state_dir=${1:?usage: mariadb-stop.sh STATE_DIR}
if [[ ! -f $state_dir/mariadb.env || ! -f $state_dir/server.pid ]]; then
  echo "mariadb-stop: $state_dir holds no server started by mariadb-start.sh" >&2
  exit 1
fi
# The server's own pid file first: when started as root, server.pid holds
# the runuser that waits for it.
pid=$(cat "$state_dir/mariadbd.pid" 2>/dev/null || cat "$state_dir/server.pid")
status=0
# The pid is this server's only while its command line names this folder.
if [[ $pid =~ ^[0-9]+$ ]] && grep -qF "$state_dir/my.cnf" "/proc/$pid/cmdline" 2>/dev/null; then
  kill -TERM "$pid"
  for _ in $(seq 1 300); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$pid" 2>/dev/null; then
    kill -KILL "$pid"
    status=1
  fi
fi
rm -rf "$state_dir"
exit $status
