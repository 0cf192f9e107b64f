#!/usr/bin/env bash
# `cmake --install` of BUILD_DIR into a temporary prefix: the programs, the
# manual pages and the repository-creation script with its definitions land
# where they belong, and the installed programs run the getting-started
# sequence with the installed demo schema on a repository made by the
# installed script.
#
# Usage: install_test.sh BUILD_DIR
set -euo pipefail

build=$1
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
work=$(mktemp -d /tmp/mr-install.XXXXXX)
prefix=$work/prefix

cmake --install "$build" --prefix "$prefix" >"$work/install.log" ||
  { cat "$work/install.log"; exit 1; }
bash "$here/check_layout.sh" "$prefix"
bash "$here/demo_run.sh" "$prefix/bin" "$prefix/share/messagerepo/new-repo.sh" "$work" \
  "$prefix/share/doc/messagerepo/examples/demo"
rm -rf "$work"
