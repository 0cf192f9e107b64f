#!/usr/bin/env bash
# The main job on a fresh machine: installs what is missing of what the
# demo needs (install-deps.sh demo), builds the six
# programs into build/bin, creates an embedded SQLite repository with one
# message set (DEMO) and its data source in build/demo, imports the demo
# schema of tests/data/demo into it, lists the message sets and shows the
# imported message.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$root/build
bin=$build/bin
demo=$build/demo
jobs=${MR_JOBS:-2}
params=$root/tests/data/demo/demo.params
user=demo
password=demo

# A header setting of the demo parameters file (KEY=value, any case), or "".
setting() {
  [[ -f $params ]] || return 0
  sed -n "s/^[[:space:]]*$1[[:space:]]*=[[:space:]]*//Ip" "$params" | head -n 1 | tr -d "\r\"'"
}
# The data source the demo parameters file names (MRDEMO without one).
dsn=$(setting KEL_DB)
dsn=${dsn:-MRDEMO}
schema=$(setting SCHEMA)

# Only what the demo needs; the test command installs the rest.
bash "$root/scripts/install-deps.sh" demo

# The tests, fuzzers and benchmark need packages the demo does not install.
cmake -S "$root" -B "$build" -DMR_SANITIZE=OFF -DMR_TESTS=OFF -DMR_FUZZ=OFF -DMR_BENCH=OFF \
  -DCMAKE_BUILD_TYPE=Release
programs=()
for p in xsdload dtdload setcreate setpurge setshow msgshow; do
  if [[ -f $root/$p/main.cpp ]]; then programs+=("$p"); fi
done
cmake --build "$build" -j"$jobs" --target "${programs[@]}"

bash "$root/scripts/new-repo.sh" --replace "$demo" "$dsn"
# The driver manager finds the demo data source through this file only.
export ODBCINI=$demo/odbc.ini

echo
echo "=== The programs' banners and usage"
for p in "${programs[@]}"; do
  echo "--- $p"
  status=0
  "$bin/$p" </dev/null || status=$?
  echo "--- $p ended with status $status"
done

if [[ -f $params && -x $bin/xsdload ]]; then
  echo
  echo "=== Import of the demo schema into message set DEMO"
  # The parameters file names its schema files relative to its own folder.
  status=0
  (cd "$(dirname "$params")" && "$bin/xsdload" "$(basename "$params")" "$user" "$password" </dev/null) || status=$?
  echo "--- xsdload ended with status $status"
  if [[ $status -ne 0 ]]; then
    exit $status
  fi
fi

if [[ -x $bin/setshow ]]; then
  echo
  echo "=== Message sets in the demo repository"
  status=0
  "$bin/setshow" "$dsn" "$user" "$password" ${schema:+"$schema"} </dev/null || status=$?
  echo "--- setshow ended with status $status"
fi

if [[ -x $bin/msgshow && -f $params ]]; then
  echo
  echo "=== The imported message as a tree"
  status=0
  "$bin/msgshow" "$(setting MESSAGESET)" "$(setting MESSAGENAME)" "$dsn" "$user" "$password" ${schema:+"$schema"} \
    </dev/null 2>&1 || status=$?
  echo "--- msgshow ended with status $status"
fi
