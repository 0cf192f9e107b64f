#!/usr/bin/env bash
# Stops the throwaway PostgreSQL cluster that pg-start.sh started in STATE_DIR
# and removes its folder. Only that cluster is touched.
# Usage: scripts/pg-stop.sh STATE_DIR
set -uo pipefail

state_dir=${1:?usage: pg-stop.sh STATE_DIR}
if [[ ! -f $state_dir/pg.env || ! -d $state_dir/data ]]; then
  echo "pg-stop: $state_dir holds no cluster started by pg-start.sh" >&2
  exit 1
fi
# shellcheck disable=SC1091
source "$state_dir/pg.env"

run_as=()
if [[ $(id -u) -eq 0 ]]; then
  run_as=(runuser -u postgres --)
fi
"${run_as[@]}" "$MR_PG_BIN/pg_ctl" -D "$state_dir/data" -m immediate -w -t 30 stop >/dev/null 2>&1
status=$?
rm -rf "$state_dir"
exit $status
