#!/usr/bin/env bash
# Runs the demo with programs and a repository-creation script that were
# installed somewhere: a fresh SQLite repository made by that script, the
# demo import of tests/data/demo by xsdload, and the listing by setshow.
# Fails unless the import commits and the listing shows the new message.
#
# Usage: demo_run.sh BIN_DIR NEW_REPO_SCRIPT WORK_DIR
set -euo pipefail

bin=$1 new_repo=$2 work=$3
data=$(cd "$(dirname "${BASH_SOURCE[0]}")/../data/demo" && pwd)

bash "$new_repo" "$work/repo" MRDEMO
export ODBCINI=$work/repo/odbc.ini

status=0
(cd "$data" && "$bin/xsdload" demo.params demo demo </dev/null) >"$work/xsdload.out" 2>&1 || status=$?
if [[ $status -ne 0 ]]; then
  cat "$work/xsdload.out"
  echo "demo_run: xsdload ended with status $status" >&2
  exit 1
fi

status=0
"$bin/setshow" MRDEMO demo demo </dev/null >"$work/setshow.out" 2>&1 || status=$?
cat "$work/setshow.out"
if [[ $status -ne 0 ]]; then
  echo "demo_run: setshow ended with status $status" >&2
  exit 1
fi
# The set DEMO (key 101) and the message the import added to it.
grep -Eq '^00101 [0-9]{6} DEMO$' "$work/setshow.out" ||
  { echo "demo_run: message set DEMO not listed" >&2; exit 1; }
grep -Eq '^   [0-9]{6} PurchaseOrder_MSG$' "$work/setshow.out" ||
  { echo "demo_run: message PurchaseOrder not listed" >&2; exit 1; }
echo "demo_run: demo import and listing done with the programs of $bin"
