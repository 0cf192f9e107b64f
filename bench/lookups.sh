#!/usr/bin/env bash
# Statements and time of an import in three modes, on SQLite, PostgreSQL and
# MariaDB on loopback: "per-name" asks the database for every name and sends
# each row by itself (MR_LOOKUPS_PER_NAME=1 MR_ROWS_PER_STATEMENT=1, as every
# run did before the set's names were held), "held" holds the names and
# sends each row by itself (MR_ROWS_PER_STATEMENT=1), "batched" is a run as
# it is now, many rows to a statement.
#
# Usage: bench/lookups.sh
# Prints one line per engine, program, N and mode: wall and CPU seconds, and
# the statements the server ran for the import (PostgreSQL: its statement
# log; MariaDB: the growth of Questions; SQLite: none counted).
# Environment: MR_BENCH_BUILD (default build-bench, built as bench/run.sh
# builds it when a program is missing), BENCH_SIZES (default "2000 8000"),
# BENCH_PROGRAMS (default "xsdload dtdload"), BENCH_SERVERS=no (SQLite only),
# BENCH_ENGINES (default every engine at hand), BENCH_MODES (default
# "per-name held batched"), BENCH_REPEAT (rounds of each, default 1; the
# fastest is shown), BENCH_DELAY (milliseconds each way: the servers are
# reached through bench/delay_proxy.py with that delay).
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
source "$root/bench/common.sh"
sizes=(${BENCH_SIZES:-2000 8000})
programs=(${BENCH_PROGRAMS:-xsdload dtdload})
work=$(mktemp -d /tmp/mr-lookups.XXXXXX)
own_odbcinst "$work"
pg_state=
mariadb_state=
proxies=()
cleanup() {
  local pid
  for pid in "${proxies[@]}"; do kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; done
  stop_server pg "$pg_state"
  stop_server mariadb "$mariadb_state"
  rm -rf "$work" ${pg_state:+"$pg_state"} ${mariadb_state:+"$mariadb_state"}
}
trap cleanup EXIT

build_missing "${programs[@]}"


# A fresh repository of ENGINE, database DB, as data source BENCH in DIR/odbc.ini.
new_repo() {  # ENGINE DIR DB
  local engine=$1 dir=$2 db=$3
  mkdir -p "$dir"
  case $engine in
    sqlite) bash "$root/scripts/new-repo.sh" --replace "$dir" BENCH >/dev/null ;;
    postgresql)
      new_pg_repo "$dir" BENCH "$db"
      pg -d postgres -c "ALTER DATABASE $db SET log_statement = 'all'" >/dev/null
      sed -i "s/^Port=.*/Port=${pg_port:-$MR_PG_PORT}/" "$dir/odbc.ini" ;;
    mariadb)
      new_mariadb_repo "$dir" BENCH "$db"
      sed -i "s/^Port=.*/Port=${mariadb_port:-$MR_MARIADB_PORT}/" "$dir/odbc.ini" ;;
  esac
}

# One import; prints "wall cpu statements".
import() {  # ENGINE PROGRAM N MODE ROUND
  local engine=$1 prog=$2 n=$3 mode=$4 dir=$work/$1-$2-$3-$4-$5 params user=bench password=bench
  params=$(params_of "$prog")
  rm -rf "$dir"
  gen_input "$prog" "$n" "$dir/input" BENCH
  new_repo "$engine" "$dir/repo" "l_${prog}_${n}_${mode//-/_}_$5"
  case $engine in
    postgresql) user=$MR_PG_USER password=$MR_PG_PASSWORD ;;
    mariadb) user=$MR_MARIADB_USER password=$MR_MARIADB_PASSWORD ;;
  esac
  local before=0 after=0 t0 t1 settings=(MR_BATCHED=1)
  [[ $mode == per-name ]] && settings=(MR_LOOKUPS_PER_NAME=1 MR_ROWS_PER_STATEMENT=1)
  [[ $mode == held ]] && settings=(MR_ROWS_PER_STATEMENT=1)
  [[ $engine == postgresql ]] && before=$(pg_logged)
  [[ $engine == mariadb ]] && before=$(mariadb_questions)
  t0=$(date +%s.%N)
  (cd "$dir/input" && env "${settings[@]}" ODBCINI=$dir/repo/odbc.ini /usr/bin/time -f "%U %S" -o "$dir/time" \
     "$bin/$prog" "$params" "$user" "$password" > "$dir/out" </dev/null)
  t1=$(date +%s.%N)
  if grep -q "rolled back\|Database error" "$dir/out"; then
    echo "lookups: $prog N=$n on $engine ($mode) failed; see $dir/out" >&2
    exit 1
  fi
  [[ $engine == postgresql ]] && after=$(pg_logged)
  # The Questions query itself counts once.
  [[ $engine == mariadb ]] && after=$(( $(mariadb_questions) - 1 ))
  python3 -c "import sys; u, s = open(sys.argv[1]).read().split()[:2]; \
print('%.3f %.3f %d' % (float(sys.argv[2]) - float(sys.argv[3]), float(u) + float(s), int(sys.argv[4])))" \
    "$dir/time" "$t1" "$t0" "$(( after - before ))"
}

engines=(sqlite)
if [[ ${BENCH_SERVERS:-yes} != no ]]; then
  if start_server pg lookups pg_state; then source "$pg_state/pg.env"; engines+=(postgresql); fi
  if start_server mariadb lookups mariadb_state; then source "$mariadb_state/mariadb.env"; engines+=(mariadb); fi
fi

pg_port=
mariadb_port=
if [[ -n ${BENCH_DELAY:-} ]]; then
  # Started here, not in a subshell, so that cleanup finds them.
  if [[ -n $pg_state ]]; then
    python3 "$root/bench/delay_proxy.py" --delay "$BENCH_DELAY" --target-port "$MR_PG_PORT" > "$work/proxy-pg" 2>&1 &
    proxies+=($!)
  fi
  if [[ -n $mariadb_state ]]; then
    python3 "$root/bench/delay_proxy.py" --delay "$BENCH_DELAY" --target-port "$MR_MARIADB_PORT" > "$work/proxy-mariadb" 2>&1 &
    proxies+=($!)
  fi
  for ((i = 0; i < 100; i++)); do
    pg_port=$(sed -n 's/^listening on 127\.0\.0\.1:\([0-9]*\)$/\1/p' "$work/proxy-pg" 2>/dev/null)
    mariadb_port=$(sed -n 's/^listening on 127\.0\.0\.1:\([0-9]*\)$/\1/p' "$work/proxy-mariadb" 2>/dev/null)
    [[ (-n $pg_port || -z $pg_state) && (-n $mariadb_port || -z $mariadb_state) ]] && break
    sleep 0.1
  done
fi

[[ -z ${BENCH_ENGINES:-} ]] || engines=(${BENCH_ENGINES})
printf "%-10s %-8s %5s %-8s %8s %8s %10s\n" engine program N mode wall_s cpu_s statements
for engine in "${engines[@]}"; do
  for prog in "${programs[@]}"; do
    for n in "${sizes[@]}"; do
      for mode in ${BENCH_MODES:-per-name held batched}; do
        best=
        for ((round = 1; round <= ${BENCH_REPEAT:-1}; round++)); do
          read -r w c k < <(import "$engine" "$prog" "$n" "$mode" "$round")
          [[ -n ${k:-} ]] || exit 1
          # The fastest round by CPU on SQLite, by wall time on a server.
          key=$([[ $engine == sqlite ]] && echo "$c" || echo "$w")
          if [[ -z $best ]] || python3 -c "import sys; sys.exit(0 if float(sys.argv[1]) < float(sys.argv[2]) else 1)" "$key" "$best"; then
            best=$key wall=$w cpu=$c count=$k
          fi
        done
        printf "%-10s %-8s %5s %-8s %8s %8s %10s\n" "$engine" "$prog" "$n" "$mode" "$wall" "$cpu" \
          "$([[ $engine == sqlite ]] && echo - || echo "$count")"
      done
    done
  done
done
