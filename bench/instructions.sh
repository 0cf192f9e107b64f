#!/usr/bin/env bash
# Counts the instructions of each importer and of its floor on SQLite with
# callgrind: a count does not drift with the machine's load as seconds do,
# so it tells the program's own overhead and its growth on a shared machine.
#
# Usage: bench/instructions.sh
# For each size N (BENCH_SIZES, default "2000 8000") and program
# (BENCH_PROGRAMS, default "xsdload dtdload") it imports the generated input
# under callgrind, the whole process counted (start, reading, parsing,
# connecting), then runs bench_floor under callgrind counting its timed part
# only (connect to disconnect, after it has read the import's rows), and
# prints both counts and their ratio; then the growth of each count from the
# smallest to the largest N divided by the growth of N. Under callgrind a
# program runs some 50 times slower: xsdload at N = 8000 takes about ten
# minutes. Uses the Release build of bench/run.sh (MR_BENCH_BUILD).
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
source "$root/bench/common.sh"
sizes=(${BENCH_SIZES:-2000 8000})
programs=(${BENCH_PROGRAMS:-xsdload dtdload})
command -v valgrind >/dev/null || { echo "instructions: valgrind is needed" >&2; exit 1; }

build_missing -DMR_BENCH=ON "${programs[@]}" bench_floor

work=$(mktemp -d /tmp/mr-instructions.XXXXXX)
trap 'rm -rf "$work"' EXIT
own_odbcinst "$work"

# The "Collected" total of a callgrind run's log.
collected() { sed -n 's/.*Collected : \([0-9]*\).*/\1/p' "$1" | tail -n 1; }

declare -A imp flr
printf "%-8s %6s %16s %16s %7s\n" program N import_Ir floor_Ir ratio
for n in "${sizes[@]}"; do
  for prog in "${programs[@]}"; do
    dir=$work/$prog-$n
    mkdir -p "$dir"
    params=$(params_of "$prog")
    gen_input "$prog" "$n" "$dir/input" BENCHIMP
    bash "$root/scripts/new-repo.sh" --replace "$dir/imp" BENCHIMP >/dev/null
    bash "$root/scripts/new-repo.sh" --replace "$dir/floor" BENCHFLOOR >/dev/null
    cat "$dir/imp/odbc.ini" "$dir/floor/odbc.ini" > "$dir/both.ini"
    (cd "$dir/input" && ODBCINI=$dir/imp/odbc.ini valgrind --tool=callgrind --callgrind-out-file=/dev/null \
       "$bin/$prog" "$params" bench bench > "$dir/import.out" 2> "$dir/import.cg" </dev/null) || {
      echo "instructions: $prog N=$n failed; see $dir" >&2; trap - EXIT; exit 1; }
    # The import's own settings on SQLite: 100 rows to a statement, names held.
    flags=(--rows-per-statement "${MR_ROWS_PER_STATEMENT:-100}"
      --lookups "$([[ -n ${MR_LOOKUPS_PER_NAME+set} ]] && echo per-name || echo held)")
    [[ $prog == dtdload ]] && flags+=(--type-lookups no --members after-element)
    ODBCINI=$dir/both.ini valgrind --tool=callgrind --callgrind-out-file=/dev/null --collect-atstart=no \
      --toggle-collect='*timedWork*' "$bin/bench_floor" BENCHIMP bench bench BENCHFLOOR bench bench DEMO \
      "${flags[@]}" --lines-from "$dir/import.out" --lines-to "$dir/floor.out" > "$dir/floor.txt" 2> "$dir/floor.cg"
    imp[$prog-$n]=$(collected "$dir/import.cg")
    flr[$prog-$n]=$(collected "$dir/floor.cg")
    printf "%-8s %6d %16d %16d %7s\n" "$prog" "$n" "${imp[$prog-$n]}" "${flr[$prog-$n]}" \
      "$(python3 -c "print('%.3f' % (${imp[$prog-$n]} / ${flr[$prog-$n]}))")"
    rm -rf "$dir"
  done
done
if ((${#sizes[@]} > 1)); then
  first=${sizes[0]} last=${sizes[-1]}
  echo
  for prog in "${programs[@]}"; do
    python3 -c "
import sys
i0, i1, f0, f1, n0, n1 = map(float, sys.argv[1:7])
print('%-8s growth N=%d -> %d: instructions x%.2f for input x%.2f, %.3f of linear (its floor: %.3f of linear)'
      % (sys.argv[7], n0, n1, i1 / i0, n1 / n0, (i1 / i0) / (n1 / n0), (f1 / f0) / (n1 / n0)))
" "${imp[$prog-$first]}" "${imp[$prog-$last]}" "${flr[$prog-$first]}" "${flr[$prog-$last]}" "$first" "$last" "$prog"
  done
fi
