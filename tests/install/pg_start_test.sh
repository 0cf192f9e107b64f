#!/usr/bin/env bash
# scripts/pg-start.sh run as root with its state folder inside a private
# folder (as mktemp -d makes them), which the server's account cannot
# reach: it says so and leaves nothing behind; a later failure (an initdb
# that refuses) removes the folder it made. Skipped (77) when not root or
# without PostgreSQL's server programs.
#
# Usage: pg_start_test.sh SCRIPTS_DIR
set -uo pipefail

scripts=$1
if [[ $(id -u) -ne 0 ]] || ! id postgres >/dev/null 2>&1; then
  echo "not root, or no postgres account: skipped"
  exit 77
fi
pg_bin=''
for d in /usr/lib/postgresql/*/bin; do [[ -x $d/initdb ]] && pg_bin=$d; done
if [[ -z $pg_bin ]]; then echo "no PostgreSQL server programs: skipped"; exit 77; fi

private=$(mktemp -d /tmp/mr-pg-start.XXXXXX)
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# STATE-DIR -> status in $status, stderr in $private/err (kept outside the
# folders under test).
start() {
  status=0
  bash "$scripts/pg-start.sh" "$1" >/dev/null 2>"$private/err" || status=$?
}

# A state folder to be made inside the private folder, and one that exists
# there: both refused before anything is made.
start "$private/pg/state"
[[ $status -eq 1 ]] || fail "a state folder inside a private folder ended with $status"
grep -q "postgres cannot reach the state folder $private/pg/state" "$private/err" ||
  { fail "the refusal does not say the server's account cannot reach the folder"; cat "$private/err"; }
[[ ! -e $private/pg ]] || fail "the refused start left $(find "$private/pg")"
mkdir "$private/given"
start "$private/given"
[[ $status -eq 1 ]] || fail "an existing state folder inside a private folder ended with $status"
[[ -z $(ls -A "$private/given") && $(stat -c %U "$private/given") == root ]] ||
  fail "the refused start changed the given folder"

# A failure after the folder was made (initdb refuses, the private folder
# opened) removes it again.
fake=$private/fakebin
mkdir -p "$fake"
for p in "$pg_bin"/*; do ln -s "$p" "$fake/"; done
rm "$fake/initdb"
printf '#!/bin/sh\necho "initdb: refused for the test" >&2\nexit 1\n' >"$fake/initdb"
chmod 755 "$private" "$fake/initdb"
MR_PG_BIN=$fake start "$private/made/state"
[[ $status -eq 1 ]] || fail "a failing initdb ended with $status"
grep -q 'refused for the test' "$private/err" || fail "initdb's message was not shown"
[[ ! -e $private/made ]] || fail "a failed start left $(find "$private/made")"

if [[ $failures -ne 0 ]]; then
  echo "$failures failures; the folder $private is kept"
  exit 1
fi
rm -rf "$private"
echo "pg-start.sh: all cases passed"
