#!/usr/bin/env bash
# The package selection of scripts/install-deps.sh (the demo's installs no
# server and no test tool, the test command's holds the demo's) and its
# wait for the package manager's lock, with stand-ins for dpkg-query,
# apt-get and sudo: nothing is installed.
#
# Usage: install_deps_test.sh INSTALL_DEPS_SCRIPT
set -uo pipefail

script=$1
work=$(mktemp -d /tmp/mr-install-deps.XXXXXX)
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

demo=$(bash "$script" demo --list) || fail "--list demo failed"
all=$(bash "$script" test --list) || fail "--list test failed"
[[ $(bash "$script" --list) == "$all" ]] || fail "the default selection is not the test command's"
for p in gcc g++ make cmake unixodbc-dev libsqliteodbc sqlite3 libxml2-dev uuid-dev; do
  grep -qx "$p" <<<"$demo" || fail "the demo selection lacks $p"
done
for p in postgresql mariadb-server galera-4 odbc-postgresql odbc-mariadb clang lintian googletest libgtest-dev; do
  if grep -qx "$p" <<<"$demo"; then fail "the demo selection installs $p"; fi
  grep -qx "$p" <<<"$all" || fail "the test selection lacks $p"
done
for p in $demo; do grep -qx "$p" <<<"$all" || fail "the test selection lacks the demo's $p"; done
bash "$script" --bogus >/dev/null 2>&1
[[ $? -eq 2 ]] || fail "an unknown argument did not end with status 2"

# Stand-ins: nothing is installed; apt-get finds the lock held for the
# number of calls in $work/held, then succeeds (or fails otherwise when
# $work/broken exists). Each call is logged.
fake=$work/bin
mkdir -p "$fake"
cat >"$fake/dpkg-query" <<'SH'
#!/bin/sh
exit 1
SH
cat >"$fake/sudo" <<'SH'
#!/bin/sh
exec "$@"
SH
cat >"$fake/apt-get" <<SH
#!/bin/bash
echo "\$*" >>"$work/calls"
held=\$(cat "$work/held" 2>/dev/null || echo 0)
if [[ \$held -gt 0 ]]; then
  echo \$((held - 1)) >"$work/held"
  echo "E: Could not get lock /var/lib/dpkg/lock-frontend. It is held by process 4242 (apt-get)" >&2
  exit 100
fi
if [[ -e $work/broken && \$* == *install* ]]; then echo "E: Unable to locate package nosuch" >&2; exit 100; fi
exit 0
SH
chmod +x "$fake"/*

run() {  # WAIT -> status in $status, stderr in $work/err
  : >"$work/calls"
  status=0
  PATH=$fake:$PATH MR_APT_LOCK_WAIT=$1 MR_APT_LOCK_POLL=0.1 bash "$script" demo >/dev/null 2>"$work/err" ||
    status=$?
}

# A lock held for a while is waited for, with a message, and apt-get is
# told to wait for the dpkg lock itself.
echo 2 >"$work/held"
run 30
[[ $status -eq 0 ]] || { fail "a lock held twice ended with $status"; cat "$work/err"; }
grep -q "holds the package manager's lock" "$work/err" || fail "no message while waiting for the lock"
[[ $(grep -c ' install ' "$work/calls") -eq 1 ]] || fail "install was not run once: $(cat "$work/calls")"
grep -q -- '-o DPkg::Lock::Timeout=[0-9]' "$work/calls" || fail "apt-get was not told to wait for the lock"
grep ' install ' "$work/calls" | grep -q ' cmake ' || fail "the demo packages were not installed"

# A lock held past the wait: a failure that says so.
echo 1000000 >"$work/held"
run 1
[[ $status -ne 0 ]] || fail "a lock held past the wait ended with 0"
grep -q "held the package manager's lock for more than 1 s" "$work/err" || fail "no reason given for giving up"
grep -q ' install ' "$work/calls" && fail "install ran though the update never got the lock"

# Another failure is not waited out.
echo 0 >"$work/held"
touch "$work/broken"
run 30
[[ $status -eq 100 ]] || fail "a failing install ended with $status, expected 100"
[[ $(grep -c ' install ' "$work/calls") -eq 1 ]] || fail "a failure that is not the lock was tried again"

if [[ $failures -ne 0 ]]; then
  echo "$failures failures; the folder $work is kept"
  exit 1
fi
rm -rf "$work"
echo "install-deps.sh: all cases passed"
