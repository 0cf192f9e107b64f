#!/usr/bin/env bash
# Installs what is missing, builds everything with warnings as errors and
# the sanitizers into build-test/, starts a throwaway PostgreSQL server, a
# throwaway MariaDB server and (where galera-4 is installed) a throwaway
# three-node Galera cluster and runs the bounded fuzz run, then every test
# with ctest (MR_FUZZ_SECONDS per target, default 60; 0 skips it). Arguments
# go to ctest. Fails when either fails.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$root/build-test
jobs=${MR_JOBS:-2}

bash "$root/scripts/install-deps.sh" test

cmake -S "$root" -B "$build" -DMR_WERROR=ON -DMR_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug
cmake --build "$build" -j"$jobs"

pg_state=$(mktemp -d /tmp/mr-pg.XXXXXX)
mariadb_state=$(mktemp -d /tmp/mr-mariadb.XXXXXX)
galera_state=$(mktemp -d /tmp/mr-galera.XXXXXX)
cleanup() {
  bash "$root/scripts/pg-stop.sh" "$pg_state" >/dev/null 2>&1 || true
  bash "$root/scripts/mariadb-stop.sh" "$mariadb_state" >/dev/null 2>&1 || true
  bash "$root/scripts/galera-stop.sh" "$galera_state" >/dev/null 2>&1 || true
  rm -rf "$pg_state" "$mariadb_state" "$galera_state"
}
trap cleanup EXIT
bash "$root/scripts/pg-start.sh" "$pg_state" >/dev/null
set -a
# shellcheck disable=SC1091
source "$pg_state/pg.env"
set +a
# A MariaDB server that cannot start skips its cases (fails them in CI).
if bash "$root/scripts/mariadb-start.sh" "$mariadb_state" >/dev/null; then
  set -a
  # shellcheck disable=SC1091
  source "$mariadb_state/mariadb.env"
  set +a
else
  echo "test.sh: the MariaDB server did not start; its cases are skipped" >&2
fi

# The cluster where its provider is installed; a cluster that cannot start
# skips its cases (fails them in CI, which installs galera-4).
if dpkg-query -W -f='${Status}' galera-4 2>/dev/null | grep -q "install ok installed"; then
  if bash "$root/scripts/galera-start.sh" "$galera_state" >/dev/null; then
    set -a
    # shellcheck disable=SC1091
    source "$galera_state/galera.env"
    set +a
  else
    echo "test.sh: the Galera cluster did not start; its cases are skipped" >&2
  fi
fi

# In CI a missing server must fail its cases, not skip them.
if [[ -n ${CI:-} ]]; then
  export MR_REQUIRE_PG=1 MR_REQUIRE_MARIADB=1 MR_REQUIRE_GALERA=1
fi

# The bounded fuzz run goes first so that ctest's summary closes the output.
fuzz_status=0
if [[ -f $root/scripts/fuzz-smoke.sh && ${MR_FUZZ_SECONDS:-60} != 0 ]]; then
  bash "$root/scripts/fuzz-smoke.sh" "${MR_FUZZ_SECONDS:-60}" || fuzz_status=$?
fi

status=0
(cd "$build" && ctest --output-on-failure --no-tests=error -j"$jobs" "$@") || status=$?

if [[ $status -ne 0 ]]; then
  echo "test.sh: ctest failed with status $status" >&2
  exit $status
fi
if [[ $fuzz_status -ne 0 ]]; then
  echo "test.sh: the fuzz run failed with status $fuzz_status" >&2
  exit $fuzz_status
fi
