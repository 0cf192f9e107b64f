#!/usr/bin/env bash
# Times msgshow on the benchmark's message in each format, with its peak
# memory: for each size N (BENCH_SIZES, default "500 2000 8000") the schema
# of gen_xsd.py is imported by xsdload into a fresh SQLite repository, then
# msgshow writes it as tree, xsd, dtd and json; the fastest of BENCH_REPEAT
# rounds (default 3) is shown. The last column is the growth of the time
# from the smallest N divided by the growth of N (1.00 is linear).
#
# Usage: bench/msgshow.sh   (MR_BENCH_BUILD: build folder, default build-bench)
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
source "$root/bench/common.sh"
sizes=(${BENCH_SIZES:-500 2000 8000})
repeat=${BENCH_REPEAT:-3}
work=$(mktemp -d /tmp/mr-bench-msgshow.XXXXXX)
trap 'rm -rf "$work"' EXIT

build_missing xsdload msgshow

declare -A first
printf "%-6s %6s %8s %9s %12s %7s\n" format N members seconds peak_MB growth
for n in "${sizes[@]}"; do
  dir=$work/$n
  gen_input xsdload "$n" "$dir/input" BENCHIMP
  bash "$root/scripts/new-repo.sh" --replace "$dir/repo" BENCHIMP >/dev/null
  export ODBCINI=$dir/repo/odbc.ini
  (cd "$dir/input" && "$bin/xsdload" xsd.params bench bench >"$dir/import.out" </dev/null)
  for format in tree xsd dtd json; do
    best= peak=0
    for ((r = 0; r < repeat; r++)); do
      t0=$(date +%s.%N)
      /usr/bin/time -f "%M" -o "$dir/time.txt" \
        "$bin/msgshow" -f "$format" -o "$dir/out.$format" DEMO BenchXsd BENCHIMP bench bench 2>/dev/null </dev/null
      t1=$(date +%s.%N)
      seconds=$(python3 -c "import sys; print('%.3f' % (float(sys.argv[2]) - float(sys.argv[1])))" "$t0" "$t1")
      kb=$(tail -n 1 "$dir/time.txt")
      if [[ -z $best ]] || python3 -c "import sys; sys.exit(0 if float(sys.argv[1]) < float(sys.argv[2]) else 1)" "$seconds" "$best"; then
        best=$seconds
      fi
      ((kb > peak)) && peak=$kb
    done
    members=$("$bin/msgshow" DEMO BenchXsd BENCHIMP bench bench 2>/dev/null | tail -n 1 | sed 's/.*elements, [0-9]* types, \([0-9]*\) members.*/\1/')
    key=$format
    [[ -z ${first[$key]:-} ]] && first[$key]="$n $best"
    read -r n0 t0 <<<"${first[$key]}"
    growth=$(python3 -c "import sys; n0, t0, n, t = map(float, sys.argv[1:]); print('%.2f' % ((t / t0) / (n / n0)) if t0 > 0 else '-')" "$n0" "$t0" "$n" "$best")
    printf "%-6s %6s %8s %9s %12s %7s\n" "$format" "$n" "$members" "$best" "$(python3 -c "print('%.1f' % ($peak / 1024))")" "$growth"
  done
done
