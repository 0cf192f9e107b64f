#!/usr/bin/env bash
# CPU seconds of dtdload importing a DTD with large attribute lists
# (gen_attlist_dtd.py) into a fresh SQLite repository, of the floor of that
# import, and of a reference parse of the same DTD by libxml2 (xmllint
# validating a tiny document of its root element), in two modes: "single"
# sends every row by itself and asks the database for every name (the run
# as it was), "batched" is a run as it is now (the importer's defaults; the
# floor with 100 rows to a statement and the names held).
#
# Usage: bench/attlists.sh
# Prints one line per N and mode: the rows, the CPU seconds of import, floor
# and parse (each the fastest of the rounds; the import's and the parse's
# whole process by /usr/bin/time, the floor's timed part), import/floor and
# import/(floor + parse). Every round checks that the floor's repository
# holds the same rows as the import's.
# Environment: MR_BENCH_BUILD (default build-bench, configured and built as
# bench/run.sh does when a program is missing), BENCH_SIZES (default
# "1000"), BENCH_REPEAT (rounds of each, default 3), BENCH_MODES (default
# "single batched").
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
source "$root/bench/common.sh"
sizes=(${BENCH_SIZES:-1000})
repeat=${BENCH_REPEAT:-3}
work=$(mktemp -d /tmp/mr-attlists.XXXXXX)
cleanup() { if [[ -e $work/keep ]]; then echo "work folder kept: $work" >&2; else rm -rf "$work"; fi; }
trap cleanup EXIT
own_odbcinst "$work"

command -v xmllint >/dev/null || { echo "attlists: xmllint is missing (Debian: libxml2-utils)" >&2; exit 1; }
build_missing -DMR_BENCH=ON dtdload bench_floor

cpu_of() { awk '{ printf "%.3f\n", $1 + $2 }' "$1"; }

# One round: import, its floor right after, then the parse. Prints
# "import_cpu floor_cpu parse_cpu rows".
round() {  # INPUT MODE ROUND
  local input=$1 mode=$2 dir=$work/$2-$3 settings floor_flags floor_line
  if [[ $mode == single ]]; then
    settings=(MR_ROWS_PER_STATEMENT=1 MR_LOOKUPS_PER_NAME=1)
    floor_flags=(--rows-per-statement 1 --lookups per-name)
  else
    settings=(-u MR_ROWS_PER_STATEMENT -u MR_LOOKUPS_PER_NAME)
    floor_flags=(--rows-per-statement 100 --lookups held)
  fi
  rm -rf "$dir"
  mkdir -p "$dir"
  bash "$root/scripts/new-repo.sh" --replace "$dir/imp" BENCHIMP >/dev/null
  bash "$root/scripts/new-repo.sh" --replace "$dir/floor" BENCHFLOOR >/dev/null
  cat "$dir/imp/odbc.ini" "$dir/floor/odbc.ini" > "$dir/both.ini"
  (cd "$input" && env "${settings[@]}" ODBCINI="$dir/imp/odbc.ini" /usr/bin/time -f "%U %S" -o "$dir/import.time" \
     "$bin/dtdload" dtd.params bench bench > "$dir/import.out" </dev/null) || true
  if ! grep -q "attributes added to KEL database" "$dir/import.out" ||
    grep -q "rolled back\|Database error" "$dir/import.out"; then
    echo "attlists: the import ($mode) failed; see $dir/import.out" >&2
    touch "$work/keep"
    exit 1
  fi
  floor_line=$(ODBCINI=$dir/both.ini "$bin/bench_floor" BENCHIMP bench bench BENCHFLOOR bench bench DEMO \
    --type-lookups no --members after-element "${floor_flags[@]}" \
    --lines-from "$dir/import.out" --lines-to "$dir/floor.out")
  if ! same_rows attlists sqlite "$dir" ""; then
    echo "attlists: the floor ($mode) wrote other rows than the import; see $dir" >&2
    touch "$work/keep"
    exit 1
  fi
  (cd "$input" && /usr/bin/time -f "%U %S" -o "$dir/parse.time" xmllint --noout --dtdvalid bench.dtd tiny.xml)
  echo "$(cpu_of "$dir/import.time") $(sed -n 's/.*cpu_seconds=\([0-9.]*\).*/\1/p' <<<"$floor_line")" \
    "$(cpu_of "$dir/parse.time") $(sed -n 's/.* rows=\([0-9]*\).*/\1/p' <<<"$floor_line")"
  rm -rf "$dir"
}

echo "load: $(cut -d' ' -f1-3 /proc/loadavg)"
printf "%-8s %6s %7s %10s %9s %9s %12s %20s\n" mode N rows import_cpu floor_cpu parse_cpu import/floor \
  "import/(floor+parse)"
for n in "${sizes[@]}"; do
  input=$work/input-$n
  python3 "$root/bench/gen_attlist_dtd.py" "$n" "$input" BENCHIMP DEMO
  for mode in ${BENCH_MODES:-single batched}; do
    imports=() floors=() parses=()
    for ((r = 1; r <= repeat; r++)); do
      read -r ic fc pc rows < <(round "$input" "$mode" "$r")
      [[ -n ${rows:-} ]] || exit 1
      imports+=("$ic") floors+=("$fc") parses+=("$pc")
    done
    ic=$(fmin "${imports[@]}") fc=$(fmin "${floors[@]}") pc=$(fmin "${parses[@]}")
    python3 -c "import sys; m, n, rows, i, f, p = sys.argv[1:]; i, f, p = float(i), float(f), float(p)
print('%-8s %6s %7s %10.3f %9.3f %9.3f %12.2f %20.2f' % (m, n, rows, i, f, p, i / f, i / (f + p)))" \
      "$mode" "$n" "$rows" "$ic" "$fc" "$pc"
  done
done
echo "load: $(cut -d' ' -f1-3 /proc/loadavg)"
