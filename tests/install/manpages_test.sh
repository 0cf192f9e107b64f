#!/usr/bin/env bash
# The manual pages: each renders without a single warning of groff or man,
# its SYNOPSIS is the usage line the program prints, and its EXIT STATUS
# section names every status that the README's table lists for the program.
#
# Usage: manpages_test.sh SOURCE_DIR BIN_DIR
set -uo pipefail

src=$1 bin=$2
export LC_ALL=C.UTF-8 MANWIDTH=80
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# The statuses of PROGRAM's table in the README: the first column of the
# table that follows the line `PROGRAM`.
readme_statuses() {  # PROGRAM
  awk -v want="\`$1\`" '
    $0 == want { inside = 1; next }
    inside && /^\|/ {
      if (++row <= 2) next  # the heading and the rule
      split($0, cell, "|"); s = cell[2]; gsub(/^ +| +$/, "", s); print s; next
    }
    inside && row > 0 { exit }
  ' "$src/README.md"
}

# A section of the page rendered as plain text, one wide line per paragraph.
section() {  # PAGE NAME
  groff -man -Tascii -P-cbou -rLL=250n "$1" 2>/dev/null |
    awk -v want="$2" '/^[A-Z]/ { inside = ($0 == want); next } inside'
}

for program in xsdload dtdload setcreate setpurge setshow msgshow; do
  page=$src/man/$program.1
  if [[ ! -f $page ]]; then fail "no page $page"; continue; fi

  warnings=$(groff -man -ww -z "$page" 2>&1)
  [[ -z $warnings ]] || fail "groff warns on $program.1: $warnings"
  warnings=$(man --warnings -l "$page" 2>&1 >/dev/null)
  [[ -z $warnings ]] || fail "man warns on $program.1: $warnings"

  if [[ -x $bin/$program ]]; then
    usage=$("$bin/$program" </dev/null 2>&1 | grep -F "$bin/$program " | head -n 1 | sed "s|$bin/||" | tr -s ' ' | sed 's/^ //;s/ $//')
    synopsis=$(section "$page" SYNOPSIS | tr -s ' \n' '  ' | sed 's/^ //;s/ $//')
    # The importers' usage line keeps its fixed form and names -o and -i in
    # a closing sentence; their pages name them at the end of the synopsis.
    if [[ $program == xsdload || $program == dtdload ]]; then
      usage="$usage {-o} {-i}"
      text=$("$bin/$program" </dev/null 2>&1 || true)
      [[ $text == *"The -o and -i switches"* ]] || fail "the usage text of $program does not name -o and -i"
    fi
    [[ -n $usage && $usage == "$synopsis" ]] ||
      fail "$program.1: SYNOPSIS '$synopsis' is not the usage line '$usage'"
  else
    fail "no program $bin/$program to compare the SYNOPSIS with"
  fi

  statuses=$(readme_statuses "$program")
  [[ -n $statuses ]] || fail "the README lists no exit status for $program"
  labels=$(section "$page" "EXIT STATUS" | sed -n 's/^       \([^ ].*\)$/\1/p' | sed 's/  .*//')
  while IFS= read -r status; do
    [[ -z $status ]] && continue
    grep -qxF -- "$status" <<<"$labels" || fail "$program.1 does not explain exit status '$status'"
  done <<<"$statuses"
done

if [[ $failures -ne 0 ]]; then
  echo "$failures failures"
  exit 1
fi
echo "manual pages: all checks passed"
