#!/usr/bin/env bash
# Installs the Debian packages the project needs, only when some are
# missing; does nothing (and needs no network) when all are present.
#
# Usage: install-deps.sh [demo|test] [--list]
#   demo  what the demo needs: the compilers, CMake and make, unixODBC with
#         the SQLite driver and sqlite3, libxml2 and uuid.
#   test  (the default) the demo's packages and the rest of the test
#         command: the PostgreSQL, MariaDB and Galera servers and their
#         ODBC drivers, the DocBook and XHTML DTDs, GoogleTest, clang, and
#         the packaging and manual-page tools.
#   --list  prints the packages of the selection, one a line, and installs
#         nothing.
# When another package operation holds the package manager's lock, it waits
# for it at most MR_APT_LOCK_WAIT seconds (default 600), saying so.
set -euo pipefail

demo_packages=(
  gcc g++ make cmake
  unixodbc unixodbc-dev libsqliteodbc sqlite3
  libxml2-dev uuid-dev
)
# libclang-rt-14-dev is the libFuzzer run-time of bookworm's clang.
test_packages=(
  docbook-xml w3c-sgml-lib
  odbc-postgresql postgresql
  python3 python3-xmlschema python3-lxml libxml2-utils
  mariadb-server odbc-mariadb
  galera-4 rsync
  googletest libgtest-dev
  clang libclang-rt-14-dev
  dpkg-dev file lintian groff-base man-db
)

usage() { sed -n '5,15p' "${BASH_SOURCE[0]}" | sed 's/^# \{0,1\}//' >&2; exit 2; }

selection=test list=0
for arg in "$@"; do
  case $arg in
    demo|test) selection=$arg ;;
    --list) list=1 ;;
    *) usage ;;
  esac
done

packages=("${demo_packages[@]}")
if [[ $selection == test ]]; then packages+=("${test_packages[@]}"); fi

if [[ $list == 1 ]]; then
  printf '%s\n' "${packages[@]}"
  exit 0
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [[ ${#missing[@]} -eq 0 ]]; then
  exit 0
fi

sudo=()
if [[ $(id -u) -ne 0 ]]; then
  sudo=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive

lock_wait=${MR_APT_LOCK_WAIT:-600}
[[ $lock_wait =~ ^[0-9]+$ ]] || { echo "install-deps: MR_APT_LOCK_WAIT '$lock_wait' is not a number of seconds" >&2; exit 2; }
deadline=$((SECONDS + lock_wait))
echo "install-deps: installing ${missing[*]} (waiting at most $lock_wait s for the package manager's lock" \
  "while another package operation holds it)"

# apt-get, waiting for the package manager's lock up to the deadline: apt
# waits for the dpkg lock itself (DPkg::Lock::Timeout); a lock it does not
# wait for (the package lists' during an update) is tried again here.
apt_get() {
  local err status left
  err=$(mktemp)
  while :; do
    left=$((deadline - SECONDS))
    ((left > 0)) || left=0
    status=0
    "${sudo[@]}" apt-get -o DPkg::Lock::Timeout="$left" "$@" 2>"$err" || status=$?
    cat "$err" >&2
    if [[ $status -eq 0 ]]; then rm -f "$err"; return 0; fi
    if ! grep -q 'Could not get lock' "$err"; then rm -f "$err"; return "$status"; fi
    if ((SECONDS >= deadline)); then
      rm -f "$err"
      echo "install-deps: another package operation held the package manager's lock for more than" \
        "$lock_wait s; nothing more was installed (MR_APT_LOCK_WAIT sets the wait)" >&2
      return "$status"
    fi
    echo "install-deps: another package operation holds the package manager's lock;" \
      "waiting at most $((deadline - SECONDS)) s more" >&2
    sleep "${MR_APT_LOCK_POLL:-5}"
  done
}

apt_get update -q
apt_get install -y -q --no-install-recommends "${missing[@]}"
