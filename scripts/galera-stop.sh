#!/usr/bin/env bash
# Stops the throwaway Galera cluster that galera-start.sh started in
# STATE_DIR and removes its folder; with --node N, stops node N only and
# keeps everything for galera-start.sh --node N. Only those servers are
# touched.
# Usage: scripts/galera-stop.sh STATE_DIR
#        scripts/galera-stop.sh --node N STATE_DIR
set -uo pipefail

nodes=(3 2 1)
if [[ ${1:-} == --node ]]; then
  nodes=("${2:?usage: galera-stop.sh --node N STATE_DIR}")
  [[ ${nodes[0]} =~ ^[123]$ ]] || { echo "galera-stop: node is 1, 2 or 3" >&2; exit 2; }
  state_dir=${3:?usage: galera-stop.sh --node N STATE_DIR}
else
  state_dir=${1:?usage: galera-stop.sh STATE_DIR}
fi
if [[ ! -f $state_dir/galera.env ]]; then
  echo "galera-stop: $state_dir holds no cluster started by galera-start.sh" >&2
  exit 1
fi

status=0
for n in "${nodes[@]}"; do
  dir=$state_dir/node$n
  [[ -f $dir/server.pid ]] || continue
  # The server's own pid file first: when started as root, server.pid holds
  # the runuser that waits for it.
  pid=$(cat "$dir/mariadbd.pid" 2>/dev/null || cat "$dir/server.pid")
  # The pid is this node's only while its command line names its folder.
  if [[ $pid =~ ^[0-9]+$ ]] && grep -qF "$dir/my.cnf" "/proc/$pid/cmdline" 2>/dev/null; then
    # A clean shutdown leaves the cluster at once; the others go on.
    kill -TERM "$pid"
    for _ in $(seq 1 600); do
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.1
    done
    if kill -0 "$pid" 2>/dev/null; then
      kill -KILL "$pid"
      status=1
    fi
  fi
  # The runuser that waited for it, if any, ends with it.
  runner=$(cat "$dir/server.pid" 2>/dev/null || true)
  if [[ $runner =~ ^[0-9]+$ && $runner != "$pid" ]]; then
    for _ in $(seq 1 50); do
      kill -0 "$runner" 2>/dev/null || break
      sleep 0.1
    done
  fi
  rm -f "$dir/server.pid"
done
if [[ ${#nodes[@]} -eq 3 ]]; then
  rm -rf "$state_dir"
fi
exit $status
