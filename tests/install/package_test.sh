#!/usr/bin/env bash
# The Debian package: built by scripts/package.sh in BUILD_DIR, its fields
# (dependencies found by dpkg-shlibdeps, the drivers recommended), lintian
# without errors (its warnings are listed), and the unpacked programs and
# repository-creation script running the getting-started sequence with the
# demo schema the package ships; nothing is installed on the machine.
#
# Usage: package_test.sh SOURCE_DIR BUILD_DIR
set -uo pipefail

src=$1 build=$2
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

deb=$(bash "$src/scripts/package.sh" "$build" | tail -n 1) || { echo "FAIL: the package build failed"; exit 1; }
echo "package $deb"
work=$(mktemp -d /tmp/mr-package.XXXXXX)

dpkg-deb -f "$deb" Package Version Architecture Depends Recommends Suggests Section
depends=$(dpkg-deb -f "$deb" Depends)
recommends=$(dpkg-deb -f "$deb" Recommends)
[[ $(dpkg-deb -f "$deb" Version) == 1.0.0 ]] || fail "the version is not 1.0.0"
grep -Eq '(^|, )libodbc[0-9]*( |,|$)' <<<"$depends" || fail "no dependency on the ODBC driver manager"
grep -Eq '(^|, )libuuid1( |,|$)' <<<"$depends" || fail "no dependency on libuuid"
# Besides the C and C++ run-time, only the libraries the programs link.
others=$(tr ',' '\n' <<<"$depends" | sed 's/^ *//;s/ .*//' |
  grep -Ev '^(libc6|libgcc-s1|libstdc\+\+6|libodbc[0-9]*|libuuid1|libxml2)$' || true)
[[ -z $others ]] || fail "unexpected dependencies: $others"
for driver in libsqliteodbc odbc-postgresql odbc-mariadb; do
  grep -q "$driver" <<<"$recommends" || fail "$driver is not recommended"
done

# lintian refuses nothing for root, but says so; its own tags are what count.
# Its temporary files (a cache of ELF data) go to the test's own folder.
TMPDIR=$work lintian --tag-display-limit 0 "$deb" >"$work/lintian.out" 2>&1
lintian_status=$?
grep -E '^[EWI]: ' "$work/lintian.out" | sort -u
if grep -q '^E: ' "$work/lintian.out"; then fail "lintian reports errors"; fi
if [[ $lintian_status -ne 0 ]] && ! grep -q '^E: ' "$work/lintian.out"; then
  cat "$work/lintian.out"
  fail "lintian ended with status $lintian_status"
fi

root=$work/root
dpkg-deb -x "$deb" "$root" || fail "the package does not unpack"
bash "$here/check_layout.sh" "$root/usr" || fail "the package lacks files"
if find "$root" -mindepth 1 -maxdepth 1 ! -name usr | grep -q .; then
  fail "the package installs outside /usr: $(find "$root" -mindepth 1 -maxdepth 1 ! -name usr)"
fi
bash "$here/demo_run.sh" "$root/usr/bin" "$root/usr/share/messagerepo/new-repo.sh" "$work" \
  "$root/usr/share/doc/messagerepo/examples/demo" ||
  fail "the unpacked programs do not run the getting-started sequence"

if [[ $failures -ne 0 ]]; then
  echo "$failures failures; the folder $work is kept"
  exit 1
fi
rm -rf "$work"
echo "package: all checks passed"
