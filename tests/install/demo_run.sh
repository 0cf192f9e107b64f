#!/usr/bin/env bash
# Runs the getting-started sequence with programs and a repository-creation
# script that were installed somewhere: a fresh SQLite repository made by
# that script, a new message set made by setcreate, the demo schema (the
# one installed beside them, or tests/data/demo) imported into it by
# xsdload, the listing by setshow, the message shown and written as an XSD
# by msgshow, the set removed by setpurge and listed no more. Fails at the
# first step that does not do what it should.
#
# Usage: demo_run.sh BIN_DIR NEW_REPO_SCRIPT WORK_DIR [DEMO_DIR]
set -euo pipefail

bin=$1 new_repo=$2 work=$3
data=$(cd "${4:-$(dirname "${BASH_SOURCE[0]}")/../data/demo}" && pwd)

# Runs one installed program, its output kept in WORK_DIR/STEP.out; a
# status other than 0 ends the test.
step() {  # STEP PROGRAM ARGS...
  local name=$1 program=$2 status=0
  shift 2
  "$bin/$program" "$@" </dev/null >"$work/$name.out" 2>&1 || status=$?
  if [[ $status -ne 0 ]]; then
    cat "$work/$name.out"
    echo "demo_run: $name ($program) ended with status $status" >&2
    exit 1
  fi
}

bash "$new_repo" "$work/repo" MRDEMO
export ODBCINI=$work/repo/odbc.ini

step create setcreate ORDERS MRDEMO
grep -qx 'Message set ORDERS created with key 102 nextElementId 1000' "$work/create.out" ||
  { cat "$work/create.out"; echo "demo_run: setcreate did not make ORDERS with key 102" >&2; exit 1; }

# The demo parameters file, pointed at the new set; its files are named
# relative to the folder the importer runs in.
sed 's/^MESSAGESET=.*/MESSAGESET=ORDERS/' "$data/demo.params" >"$work/orders.params"
(cd "$data" && step import xsdload "$work/orders.params" demo demo)

step list setshow MRDEMO demo demo
cat "$work/list.out"
grep -Eq '^00102 [0-9]{6} ORDERS$' "$work/list.out" ||
  { echo "demo_run: message set ORDERS not listed" >&2; exit 1; }
grep -A1 -E '^00102 ' "$work/list.out" | grep -Eq '^   [0-9]{6} PurchaseOrder_MSG$' ||
  { echo "demo_run: message PurchaseOrder not listed under ORDERS" >&2; exit 1; }

# The imported message back out: its tree, and an XSD that xmllint reads.
step show msgshow ORDERS PurchaseOrder MRDEMO demo demo
grep -qx '  purchaseOrder 0..1 PurchaseOrderType_TYPE' "$work/show.out" ||
  { cat "$work/show.out"; echo "demo_run: msgshow did not show the root element" >&2; exit 1; }
step write msgshow -f xsd -o "$work/orders.xsd" ORDERS PurchaseOrder MRDEMO demo demo
xmllint --noout "$work/orders.xsd" ||
  { echo "demo_run: msgshow wrote no well-formed XSD" >&2; exit 1; }

step purge setpurge ORDERS MRDEMO demo demo
step relist setshow MRDEMO demo demo
if grep -q ORDERS "$work/relist.out"; then
  cat "$work/relist.out"
  echo "demo_run: message set ORDERS still listed after setpurge" >&2
  exit 1
fi
grep -Eq '^00101 [0-9]{6} DEMO$' "$work/relist.out" ||
  { echo "demo_run: message set DEMO no longer listed" >&2; exit 1; }
echo "demo_run: getting-started sequence done with the programs of $bin"
