#!/usr/bin/env bash
# Installs the Debian packages the project needs, only when some are
# missing; does nothing (and needs no network) when all are present.
set -euo pipefail

packages=(
  cmake g++ sqlite3 uuid-dev
  libxml2-dev
  docbook-xml w3c-sgml-lib
  python3 python3-xmlschema python3-lxml libxml2-utils
  unixodbc unixodbc-dev libsqliteodbc odbc-postgresql
  postgresql
  mariadb-server odbc-mariadb
  galera-4 rsync
  googletest libgtest-dev
  clang libclang-rt-14-dev
  dpkg-dev file lintian groff-base man-db
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [[ ${#missing[@]} -eq 0 ]]; then
  exit 0
fi

echo "install-deps: installing ${missing[*]}"
sudo=()
if [[ $(id -u) -ne 0 ]]; then
  sudo=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -q
"${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
