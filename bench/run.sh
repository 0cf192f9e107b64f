#!/usr/bin/env bash
# Times the two importers against the floor of their own database work.
#
# Usage: bench/run.sh
# For each size N (BENCH_SIZES, default "500 2000 8000") and each program it
# generates the input, imports it into a fresh SQLite repository, then has
# bench_floor write exactly the rows of that import into another fresh
# repository (with the import's own MR_ROWS_PER_STATEMENT and lookups), checks
# that both repositories hold the same rows in every table, and prints both
# times, their ratio and the import's peak memory;
# then the growth of each program's time from the smallest to the largest N
# divided by the growth of N. With a PostgreSQL server at hand (BENCH_PG=auto,
# the default; "no" skips it) the largest size runs once more on PostgreSQL,
# in a throwaway cluster started by scripts/pg-start.sh and stopped after,
# through data sources with the project's psqlODBC options; then the import
# alone once with the driver's default options and once with the project's,
# with the statements the server ran for it. With a MariaDB server at hand
# (BENCH_MARIADB=auto, the default; "no" skips it) the largest size runs on a
# throwaway MariaDB server too (scripts/mariadb-start.sh), and with galera-4
# installed (BENCH_GALERA=auto, the default; "no" skips it) on node 1 of a
# throwaway three-node Galera cluster (scripts/galera-start.sh), backend
# "galera".
#
# Environment: MR_BENCH_BUILD (build folder, default build-bench: configured
# as a Release build without tests and built when a program is missing),
# BENCH_SIZES, BENCH_REPEAT (rounds of import and floor per size, default 3;
# the times shown are the fastest, the ratio is the median of the rounds),
# BENCH_PG_REPEAT (the same on PostgreSQL, default 3), BENCH_MARIADB_REPEAT
# (on MariaDB and Galera, default 3), BENCH_PROGRAMS (default "xsdload dtdload"),
# BENCH_SQLITE=no leaves out SQLite, BENCH_PG, BENCH_PG_OPTIONS=no leaves out
# the comparison of options, BENCH_OUT (where the chart and its numbers go,
# default bench/results),
# BENCH_MARIADB, BENCH_KEEP=1 keeps the work folder, BENCH_SERVER_SIZES (the
# sizes the servers run, default the largest of BENCH_SIZES).
#
# Network latency: BENCH_DELAYS (milliseconds each way, for example "0.5 1";
# default none) runs each importer alone on PostgreSQL and MariaDB once on
# loopback, with the statements the server ran for it, then through
# bench/delay_proxy.py at each delay (BENCH_PROXY_SIZES, default the server
# sizes; BENCH_PROXY_REPEAT rounds, default 1, the fastest shown), with its
# ratio to the local import.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
source "$root/bench/common.sh"
sizes=(${BENCH_SIZES:-500 2000 8000})
repeat=${BENCH_REPEAT:-3}
pg_repeat=${BENCH_PG_REPEAT:-3}
mariadb_repeat=${BENCH_MARIADB_REPEAT:-3}
mariadb_mode=${BENCH_MARIADB:-auto}
mariadb_state=
galera_mode=${BENCH_GALERA:-auto}
galera_state=

programs=(${BENCH_PROGRAMS:-xsdload dtdload})
# The chart and its numbers.
out=$(realpath -m "${BENCH_OUT:-$root/bench/results}")
mkdir -p "$out"
data=$out/figures.tsv
printf "engine\tprogram\tN\timport_s\tfloor_s\tratio\timport_peak_MB\tfloor_peak_MB\tround_ratios\tdelay_ms\tstatements\tto_local\n" > "$data"
server_sizes=(${BENCH_SERVER_SIZES:-${sizes[${#sizes[@]} - 1]}})
delays=(${BENCH_DELAYS:-})
proxy_sizes=(${BENCH_PROXY_SIZES:-${server_sizes[*]}})
proxy_repeat=${BENCH_PROXY_REPEAT:-1}
proxy_pid=
pg_mode=${BENCH_PG:-auto}
work=$(mktemp -d /tmp/mr-bench.XXXXXX)
own_odbcinst "$work"
pg_state=

cleanup() {
  if [[ -n $proxy_pid ]]; then kill "$proxy_pid" 2>/dev/null || true; fi
  stop_server pg "$pg_state"
  stop_server mariadb "$mariadb_state"
  stop_server galera "$galera_state"
  if [[ ${BENCH_KEEP:-0} != 1 && ! -e $work/keep ]]; then rm -rf "$work"; else echo "work folder kept: $work" >&2; fi
}
trap cleanup EXIT

build_missing -DMR_BENCH=ON "${programs[@]}" bench_floor

now() { date +%s.%N; }
fsub() { python3 -c "import sys; print('%.3f' % (float(sys.argv[1]) - float(sys.argv[2])))" "$1" "$2"; }
fdiv() { python3 -c "import sys; print('%.2f' % (float(sys.argv[1]) / float(sys.argv[2])))" "$1" "$2"; }
fmedian() { python3 -c "import sys, statistics; print('%.2f' % statistics.median(map(float, sys.argv[1:])))" "$@"; }

# A fresh repository with its odbc.ini in FOLDER, data source DSN.
new_sqlite_repo() {  # FOLDER DSN
  bash "$root/scripts/new-repo.sh" --replace "$1" "$2" >/dev/null
}

# The import's own settings, so that its floor does the same database work:
# as many rows to a statement (the importers' default: 100 on SQLite, 1000
# on a server), and the names held unless asked one by one.
floor_settings() {  # BACKEND
  local rows=1000
  [[ $1 == sqlite ]] && rows=100
  echo --rows-per-statement "${MR_ROWS_PER_STATEMENT:-$rows}" \
    --lookups "$([[ -n ${MR_LOOKUPS_PER_NAME+set} ]] && echo per-name || echo held)"
}

# One measurement: import and floor on fresh repositories. Prints
# "import_wall floor_wall import_cpu floor_cpu peak_kb rows".
measure() {  # PROGRAM N BACKEND RUN
  local prog=$1 n=$2 backend=$3 run=$4
  local dir=$work/$backend-$prog-$n-$run
  local user=bench password=bench params
  mkdir -p "$dir"
  params=$(params_of "$prog")
  gen_input "$prog" "$n" "$dir/input" BENCHIMP
  if [[ $backend == sqlite ]]; then
    new_sqlite_repo "$dir/imp" BENCHIMP
    new_sqlite_repo "$dir/floor" BENCHFLOOR
  elif [[ $backend == mariadb || $backend == galera ]]; then
    user=$MR_MARIADB_USER password=$MR_MARIADB_PASSWORD
    new_mariadb_repo "$dir/imp" BENCHIMP "b_${prog}_${n}_${run}_imp"
    new_mariadb_repo "$dir/floor" BENCHFLOOR "b_${prog}_${n}_${run}_floor"
  else
    user=$MR_PG_USER password=$MR_PG_PASSWORD
    new_pg_repo "$dir/imp" BENCHIMP "b_${prog}_${n}_${run}_imp"
    new_pg_repo "$dir/floor" BENCHFLOOR "b_${prog}_${n}_${run}_floor"
  fi
  cat "$dir/imp/odbc.ini" "$dir/floor/odbc.ini" > "$dir/both.ini"

  local t0 t1 status=0
  t0=$(now)
  (cd "$dir/input" && ODBCINI=$dir/imp/odbc.ini /usr/bin/time -f "%M %U %S" -o "$dir/time.txt" \
     "$bin/$prog" "$params" "$user" "$password" > "$dir/import.out" </dev/null) || status=$?
  t1=$(now)
  if [[ $status != 0 ]] || grep -q "rolled back\|Database error\|No KEL entries" "$dir/import.out"; then
    echo "bench: $prog N=$n on $backend failed (status $status); see $dir/import.out" >&2
    touch "$work/keep"
    exit 1
  fi
  local lookups_flag=()
  [[ $prog == dtdload ]] && lookups_flag=(--type-lookups no --members after-element)
  local floor_line
  floor_line=$(ODBCINI=$dir/both.ini /usr/bin/time -f "%M" -o "$dir/floor_time.txt" "$bin/bench_floor" BENCHIMP "$user" "$password" BENCHFLOOR "$user" \
    "$password" DEMO "${lookups_flag[@]}" $(floor_settings "$backend") --lines-from "$dir/import.out" --lines-to "$dir/floor.out")
  if ! same_rows bench "$backend" "$dir" "b_${prog}_${n}_${run}"; then
    echo "bench: the floor of $prog N=$n on $backend wrote other rows than the import; see $dir" >&2
    touch "$work/keep"
    exit 1
  fi
  local floor_wall floor_cpu rows peak utime stime
  floor_wall=$(sed -n 's/.*floor_seconds=\([0-9.]*\).*/\1/p' <<<"$floor_line")
  floor_cpu=$(sed -n 's/.*cpu_seconds=\([0-9.]*\).*/\1/p' <<<"$floor_line")
  rows=$(sed -n 's/.* rows=\([0-9]*\).*/\1/p' <<<"$floor_line")
  read -r peak utime stime < <(tail -n 1 "$dir/time.txt")
  local floor_peak
  floor_peak=$(tail -n 1 "$dir/floor_time.txt")
  echo "$(fsub "$t1" "$t0") $floor_wall $(python3 -c "print('%.3f' % ($utime + $stime))") $floor_cpu $peak $rows $floor_peak"
  rm -rf "$dir/imp" "$dir/floor" "$dir/input"
}

# The time that counts: CPU time with SQLite, whose work runs inside the
# process (wall time on a shared machine mostly measures the neighbours);
# wall time with the servers, where the work runs.
declare -A import_t floor_t
report() {  # PROGRAM N BACKEND
  local prog=$1 n=$2 backend=$3 r iw fw ic fc pk fpk rows=0 peak=0 floor_peak=0
  local iws=() fws=() ics=() fcs=() ratios=()
  for ((r = 1; r <= repeat; r++)); do
    read -r iw fw ic fc pk rows fpk < <(measure "$prog" "$n" "$backend" "$r")
    [[ -n ${rows:-} ]] || exit 1
    iws+=("$iw"); fws+=("$fw"); ics+=("$ic"); fcs+=("$fc")
    # Each import is paired with the floor run right after it: a shared
    # machine's speed drifts over minutes, so the ratio of a pair is steadier
    # than the ratio of the fastest times taken far apart.
    if [[ $backend == sqlite ]]; then ratios+=("$(fdiv "$ic" "$fc")"); else ratios+=("$(fdiv "$iw" "$fw")"); fi
    ((pk > peak)) && peak=$pk
    ((fpk > floor_peak)) && floor_peak=$fpk
  done
  iw=$(fmin "${iws[@]}"); fw=$(fmin "${fws[@]}"); ic=$(fmin "${ics[@]}"); fc=$(fmin "${fcs[@]}")
  if [[ $backend == sqlite ]]; then import_t[$prog-$backend-$n]=$ic; else import_t[$prog-$backend-$n]=$iw; fi
  floor_t[$prog-$backend-$n]=$( [[ $backend == sqlite ]] && echo "$fc" || echo "$fw")
  local ratio
  ratio=$(fmedian "${ratios[@]}")
  local rounds
  rounds=$(IFS=,; echo "${ratios[*]}")
  printf "%-8s %-10s %6d %8d %9.3f %9.3f %9.3f %9.3f %7s %8.1f  %s\n" "$prog" "$backend" "$n" "$rows" "$iw" "$fw" \
    "$ic" "$fc" "$ratio" "$(python3 -c "print($peak / 1024)")" "$rounds"
  # The chart's data: the time that counts for the engine, and the peaks;
  # no delay, statements or ratio to local, which only the rows through the
  # delay proxy have.
  printf "%s\t%s\t%d\t%s\t%s\t%s\t%.1f\t%.1f\t%s\t\t\t\n" "$backend" "$prog" "$n" "${import_t[$prog-$backend-$n]}" \
    "${floor_t[$prog-$backend-$n]}" "$ratio" "$(python3 -c "print($peak / 1024)")" \
    "$(python3 -c "print($floor_peak / 1024)")" "$rounds" >> "$data"
}

# The import alone on PostgreSQL through a data source with OPTIONS: its wall
# time, then, in a second run with every statement logged (which slows the
# server), how many statements the server ran for it. Prints "seconds count".
pg_import_alone() {  # PROGRAM N TAG OPTIONS
  local prog=$1 n=$2 tag=$3 options=$4 dir=$work/pgopt-$1-$2-$3 params seconds=0 count=0 pass
  mkdir -p "$dir"
  params=$(params_of "$prog")
  gen_input "$prog" "$n" "$dir/input" BENCHIMP
  for pass in timed counted; do
    local db="o_${prog}_${n}_${tag}_$pass" before=0 t0 t1 status=0
    new_pg_repo "$dir/$pass" BENCHIMP "$db" "$options"
    if [[ $pass == counted ]]; then
      pg -d postgres -c "ALTER DATABASE $db SET log_statement = 'all'" >/dev/null
      before=$(pg_logged)
    fi
    t0=$(now)
    (cd "$dir/input" && ODBCINI=$dir/$pass/odbc.ini "$bin/$prog" "$params" "$MR_PG_USER" "$MR_PG_PASSWORD" \
       > "$dir/$pass.out" </dev/null) || status=$?
    t1=$(now)
    if [[ $status != 0 ]] || grep -q "rolled back\|Database error" "$dir/$pass.out"; then
      echo "bench: $prog N=$n on PostgreSQL ($tag options) failed; see $dir/$pass.out" >&2
      touch "$work/keep"
      exit 1
    fi
    if [[ $pass == timed ]]; then
      seconds=$(fsub "$t1" "$t0")
    else
      count=$(( $(pg_logged) - before ))
    fi
  done
  rm -rf "$dir"
  echo "$seconds $count"
}

compare_pg_options() {  # N
  local n=$1 prog ds dc ps pc
  echo
  echo "PostgreSQL data source options, the import alone at N=$n: wall seconds and statements the server ran"
  printf "%-8s %9s %10s %9s %10s %8s\n" program def_wall def_stmts opt_wall opt_stmts saved
  for prog in "${programs[@]}"; do
    read -r ds dc < <(pg_import_alone "$prog" "$n" def "")
    read -r ps pc < <(pg_import_alone "$prog" "$n" opt "$pg_options")
    [[ -n ${pc:-} ]] || exit 1
    printf "%-8s %9.3f %10d %9.3f %10d %7s%%\n" "$prog" "$ds" "$dc" "$ps" "$pc" \
      "$(python3 -c "print('%.0f' % (100 * (1 - float('$ps') / float('$ds'))))")"
  done
  echo "(def: the driver's defaults; opt: $(tr '\n' ' ' <<<"$pg_options"| sed 's/ $//'))"
}

# The import alone on a fresh repository whose data source names PORT (the
# server's, or a delay proxy's in front of it): its wall time and the
# statements the server ran for it, counted in the same run, from the log
# with log_statement = 'all' on PostgreSQL (a few microseconds a statement)
# and from the Questions counter on MariaDB. Prints "seconds count".
import_alone() {  # PROGRAM N BACKEND PORT TAG
  local prog=$1 n=$2 backend=$3 port=$4 tag=$5 dir=$work/alone-$1-$2-$3-$5 params user password
  local db="a_${prog}_${n}_$tag" before after count t0 t1 status=0
  mkdir -p "$dir"
  params=$(params_of "$prog")
  gen_input "$prog" "$n" "$dir/input" BENCHIMP
  if [[ $backend == postgresql ]]; then
    user=$MR_PG_USER password=$MR_PG_PASSWORD
    new_pg_repo "$dir/repo" BENCHIMP "$db"
    pg -d postgres -c "ALTER DATABASE $db SET log_statement = 'all'" >/dev/null
    before=$(pg_logged)
  else
    user=$MR_MARIADB_USER password=$MR_MARIADB_PASSWORD
    new_mariadb_repo "$dir/repo" BENCHIMP "$db"
    before=$(mariadb_questions)
  fi
  sed -i "s/^Port=.*/Port=$port/" "$dir/repo/odbc.ini"
  t0=$(now)
  (cd "$dir/input" && ODBCINI=$dir/repo/odbc.ini "$bin/$prog" "$params" "$user" "$password" \
     > "$dir/import.out" </dev/null) || status=$?
  t1=$(now)
  if [[ $status != 0 ]] || grep -q "rolled back\|Database error\|No KEL entries" "$dir/import.out"; then
    echo "bench: $prog N=$n on $backend through port $port failed (status $status); see $dir/import.out" >&2
    touch "$work/keep"
    exit 1
  fi
  if [[ $backend == postgresql ]]; then
    after=$(pg_logged)
    count=$((after - before))
  else
    after=$(mariadb_questions)
    count=$((after - before - 1))
  fi
  rm -rf "$dir"
  echo "$(fsub "$t1" "$t0") $count"
}

# Starts bench/delay_proxy.py in front of TARGET_PORT; sets proxy_pid and
# proxy_port.
start_proxy() {  # DELAY_MS TARGET_PORT
  local out=$work/proxy-$1-$2.out i
  python3 "$root/bench/delay_proxy.py" --delay "$1" --target-port "$2" > "$out" 2> "$out.err" &
  proxy_pid=$!
  proxy_port=
  for ((i = 0; i < 100; i++)); do
    proxy_port=$(sed -n 's/^listening on 127\.0\.0\.1:\([0-9]*\)$/\1/p' "$out")
    [[ -n $proxy_port ]] && return 0
    kill -0 "$proxy_pid" 2>/dev/null || break
    sleep 0.1
  done
  echo "bench: the delay proxy did not start; see $out.err" >&2
  touch "$work/keep"
  exit 1
}

stop_proxy() {
  kill "$proxy_pid" 2>/dev/null || true
  wait "$proxy_pid" 2>/dev/null || true
  proxy_pid=
}

# Each importer alone at each proxy size: on loopback, then through the
# delay proxy at each of BENCH_DELAYS. The local time is the fastest import
# of the rows above where that size ran there.
latency_rows() {  # BACKEND TARGET_PORT
  local backend=$1 target=$2 prog n d r lw lc local_w w c walls ratio
  [[ ${#delays[@]} -gt 0 ]] || return 0
  echo
  echo "Network latency on $backend: the import alone, wall seconds, statements the server ran, ratio to the local import"
  printf "%-8s %-10s %6s %8s %9s %10s %8s  %s\n" program backend N delay_ms wall statements to_local rounds
  for n in "${proxy_sizes[@]}"; do
    for prog in "${programs[@]}"; do
      read -r lw lc < <(import_alone "$prog" "$n" "$backend" "$target" local)
      [[ -n ${lc:-} ]] || exit 1
      local_w=${import_t[$prog-$backend-$n]:-$lw}
      printf "%-8s %-10s %6d %8s %9.3f %10d %8s\n" "$prog" "$backend" "$n" local "$local_w" "$lc" 1.00
      for d in "${delays[@]}"; do
        # Every statement waits one round trip, twice the delay.
        echo "bench: $prog N=$n on $backend at $d ms each way: about" \
          "$(python3 -c "print('%.0f' % ($local_w + $lc * 2 * $d / 1000))") s a round" >&2
        start_proxy "$d" "$target"
        walls=()
        for ((r = 1; r <= proxy_repeat; r++)); do
          read -r w c < <(import_alone "$prog" "$n" "$backend" "$proxy_port" "d${d//./_}_$r")
          [[ -n ${c:-} ]] || exit 1
          walls+=("$w")
        done
        stop_proxy
        w=$(fmin "${walls[@]}")
        ratio=$(fdiv "$w" "$local_w")
        printf "%-8s %-10s %6d %8s %9.3f %10d %8s  %s\n" "$prog" "$backend" "$n" "$d" "$w" "$c" "$ratio" \
          "$(IFS=,; echo "${walls[*]}")"
        printf "%s\t%s\t%d\t%s\t\t\t\t\t%s\t%s\t%d\t%s\n" "$backend" "$prog" "$n" "$w" \
          "$(IFS=,; echo "${walls[*]}")" "$d" "$c" "$ratio" >> "$data"
      done
    done
  done
}

header() {
  printf "%-8s %-10s %6s %8s %9s %9s %9s %9s %7s %8s  %s\n" program backend N rows imp_wall flr_wall imp_cpu \
    flr_cpu ratio peak_MB rounds
}

small=${sizes[0]}
large=${sizes[${#sizes[@]} - 1]}
if [[ ${BENCH_SQLITE:-yes} != no ]]; then
  header
  for prog in "${programs[@]}"; do
    for n in "${sizes[@]}"; do report "$prog" "$n" sqlite; done
  done
fi

if [[ ${BENCH_SQLITE:-yes} != no && $small != "$large" ]]; then
  echo
  for prog in "${programs[@]}"; do
    a=${import_t[$prog-sqlite-$small]}
    b=${import_t[$prog-sqlite-$large]}
    fa=${floor_t[$prog-sqlite-$small]}
    fb=${floor_t[$prog-sqlite-$large]}
    printf "%-8s growth N=%d -> %d: CPU time x%s for input x%s, %s of linear (its floor: %s of linear)\n" \
      "$prog" "$small" "$large" "$(fdiv "$b" "$a")" "$(fdiv "$large" "$small")" \
      "$(python3 -c "print('%.2f' % ((float('$b') / float('$a')) / ($large / $small)))")" \
      "$(python3 -c "print('%.2f' % ((float('$fb') / float('$fa')) / ($large / $small)))")"
  done
fi

if [[ $pg_mode != no ]]; then
  if [[ -z $(pg_driver) ]] || ! command -v psql >/dev/null; then
    echo; echo "PostgreSQL: skipped (no psqlODBC driver or psql)"
  elif start_server pg bench pg_state; then
    # shellcheck disable=SC1091
    source "$pg_state/pg.env"
    echo
    header
    repeat=$pg_repeat
    for n in "${server_sizes[@]}"; do
      for prog in "${programs[@]}"; do report "$prog" "$n" postgresql; done
    done
    [[ ${BENCH_PG_OPTIONS:-yes} == no ]] || compare_pg_options "$large"
    latency_rows postgresql "$MR_PG_PORT"
  else
    echo; echo "PostgreSQL: skipped (scripts/pg-start.sh could not start a server)"
  fi
fi

if [[ $mariadb_mode != no ]]; then
  if [[ -z $(mariadb_driver) ]] || ! command -v mariadb >/dev/null; then
    echo; echo "MariaDB: skipped (no MariaDB ODBC driver or mariadb client)"
  elif start_server mariadb bench mariadb_state; then
    # shellcheck disable=SC1091
    source "$mariadb_state/mariadb.env"
    echo
    header
    repeat=$mariadb_repeat
    for n in "${server_sizes[@]}"; do
      for prog in "${programs[@]}"; do report "$prog" "$n" mariadb; done
    done
    latency_rows mariadb "$MR_MARIADB_PORT"
  else
    echo; echo "MariaDB: skipped (scripts/mariadb-start.sh could not start a server)"
  fi
fi

# The cluster is reached like one MariaDB server, at node 1.
if [[ $galera_mode != no ]]; then
  if ! dpkg-query -W -f='${Status}' galera-4 2>/dev/null | grep -q "install ok installed" ||
    [[ -z $(mariadb_driver) ]] || ! command -v mariadb >/dev/null; then
    echo; echo "Galera: skipped (no galera-4, MariaDB ODBC driver or mariadb client)"
  elif start_server galera bench galera_state; then
    # shellcheck disable=SC1091
    source "$galera_state/galera.env"
    MR_MARIADB_HOST=$MR_GALERA_HOST MR_MARIADB_PORT=${MR_GALERA_PORTS%% *}
    MR_MARIADB_USER=$MR_GALERA_USER MR_MARIADB_PASSWORD=$MR_GALERA_PASSWORD MR_MARIADB_DIR=$galera_state/node1
    echo
    header
    repeat=$mariadb_repeat
    for n in "${server_sizes[@]}"; do
      for prog in "${programs[@]}"; do report "$prog" "$n" galera; done
    done
  else
    echo; echo "Galera: skipped (scripts/galera-start.sh could not start a cluster)"
  fi
fi

# gnuplot draws the chart; installed from Debian when missing (as root, or
# through sudo).
if ! command -v gnuplot >/dev/null; then
  sudo=
  [[ $(id -u) == 0 ]] || sudo=sudo
  { $sudo apt-get install -y --no-install-recommends gnuplot-nox ||
    { $sudo apt-get update && $sudo apt-get install -y --no-install-recommends gnuplot-nox; }; } >/dev/null 2>&1 || true
fi
echo
if ! command -v gnuplot >/dev/null; then
  echo "chart: not drawn (no gnuplot); numbers: $data"
elif bash "$root/bench/chart.sh" "$data" "$out/chart.svg" \
  $([[ -f $root/bench/results/figures-before.tsv ]] && echo "$root/bench/results/figures-before.tsv"); then
  echo "chart: $out/chart.svg (numbers: $data)"
else
  echo "chart: not drawn; numbers: $data"
fi
