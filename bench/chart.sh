#!/usr/bin/env bash
# Draws the benchmark's figures (the TSV that bench/run.sh writes) as one SVG
# with gnuplot: per engine a panel of time against N for each program and its
# floor, and a panel of the peak memory of each import against N (the
# floor's peak, in the TSV, is that of a program holding all rows as text);
# with rows through the delay proxy (a delay_ms), a panel of those
# imports against N beside the local ones. With BEFORE.tsv (figures of an
# earlier build, as kept in results/figures-before.tsv), that panel shows
# its imports at the largest delay too, dotted.
#
# Usage: bench/chart.sh FIGURES.tsv CHART.svg [BEFORE.tsv]
set -euo pipefail

data=$1
chart=$2
before=${3:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# One file per series: "N value" lines in order of N. Rows through the delay
# proxy carry its delay (0 too); the local rows none.
series() {  # ENGINE PROGRAM COLUMN FILE [DELAY_MS [TSV]]
  awk -F'\t' -v e="$1" -v p="$2" -v c="$3" -v d="${5-}" \
    'NR > 1 && $1 == e && $2 == p && (d == "" ? $10 == "" : $10 != "" && $10 + 0 == d + 0) && $c != "" { print $3, $c }' \
    "${6:-$data}" | sort -n > "$4"
}
delays=($(awk -F'\t' 'NR > 1 && $10 != "" { print $10 }' "$data" | sort -n -u))

engines=()
for e in sqlite postgresql mariadb galera; do
  awk -F'\t' -v e="$e" 'NR > 1 && $1 == e { found = 1 } END { exit !found }' "$data" && engines+=("$e")
done
if [[ ${#engines[@]} == 0 ]]; then
  echo "chart: no figures in $data" >&2
  exit 1
fi
programs=(xsdload dtdload)

title() {
  case $1 in
    sqlite) echo "SQLite (CPU seconds)" ;;
    postgresql) echo "PostgreSQL (wall seconds)" ;;
    mariadb) echo "MariaDB (wall seconds)" ;;
    galera) echo "Galera cluster, node 1 of 3 (wall seconds)" ;;
  esac
}

panels=$((${#engines[@]} + 1))
[[ ${#delays[@]} == 0 ]] || panels=$((panels + 1))
rows=$(((panels + 1) / 2))
{
  echo "set terminal svg size 1100,$((rows * 420)) dynamic font 'sans,11' background '#ffffff'"
  echo "set output '$chart'"
  echo "set multiplot layout $rows,2 title 'Imports against their floors'"
  echo "set key top left"
  echo "set grid"
  echo "set xlabel 'N (generated input size)'"
  # From 0, so that one size on a server still shows as a point in scale.
  echo "set xrange [0:*]"
  echo "set yrange [0:*]"
  for e in "${engines[@]}"; do
    echo "set title '$(title "$e")'"
    echo "set ylabel 'seconds'"
    plot=()
    colour=1
    for p in "${programs[@]}"; do
      series "$e" "$p" 4 "$work/$e-$p-import"
      series "$e" "$p" 5 "$work/$e-$p-floor"
      [[ -s $work/$e-$p-import ]] || continue
      plot+=("'$work/$e-$p-import' using 1:2 with linespoints lc $colour pt 7 lw 2 title '$p'")
      plot+=("'$work/$e-$p-floor' using 1:2 with linespoints lc $colour pt 6 dt 2 lw 2 title '$p floor'")
      colour=$((colour + 1))
    done
    (IFS=,; echo "plot ${plot[*]}")
  done
  echo "set title 'Peak resident memory'"
  echo "set ylabel 'MB'"
  plot=()
  colour=1
  for e in "${engines[@]}"; do
    for p in "${programs[@]}"; do
      series "$e" "$p" 7 "$work/$e-$p-peak"
      [[ -s $work/$e-$p-peak ]] || continue
      plot+=("'$work/$e-$p-peak' using 1:2 with linespoints lc $colour pt 7 lw 2 title '$p, $e'")
      colour=$((colour + 1))
    done
  done
  (IFS=,; echo "plot ${plot[*]}")
  if [[ ${#delays[@]} -gt 0 ]]; then
    echo "set title 'Through the delay proxy (wall seconds; dashed: local)'"
    echo "set ylabel 'seconds'"
    echo "set logscale y"
    echo "set yrange [*:*]"
    echo "set key top right font ',8'"
    plot=()
    colour=1
    for e in postgresql mariadb; do
      for p in "${programs[@]}"; do
        series "$e" "$p" 4 "$work/$e-$p-local"
        [[ -s $work/$e-$p-local ]] || continue
        plot+=("'$work/$e-$p-local' using 1:2 with linespoints lc $colour pt 6 dt 2 lw 2 notitle")
        point=7
        for d in "${delays[@]}"; do
          series "$e" "$p" 4 "$work/$e-$p-d$d" "$d"
          [[ -s $work/$e-$p-d$d ]] || continue
          plot+=("'$work/$e-$p-d$d' using 1:2 with linespoints lc $colour pt $point lw 2 title '$p, $e, $d ms'")
          point=$((point + 2))
        done
        if [[ -n $before ]]; then
          d=${delays[${#delays[@]} - 1]}
          series "$e" "$p" 4 "$work/$e-$p-before" "$d" "$before"
          [[ -s $work/$e-$p-before ]] &&
            plot+=("'$work/$e-$p-before' using 1:2 with linespoints lc $colour pt 4 dt 3 lw 2 title '$p, $e, $d ms, before'")
        fi
        colour=$((colour + 1))
      done
    done
    (IFS=,; echo "plot ${plot[*]}")
    echo "unset logscale y"
  fi
  echo "unset multiplot"
} > "$work/chart.gp"
gnuplot "$work/chart.gp"
