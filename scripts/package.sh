#!/usr/bin/env bash
# Builds the Debian package: a Release build of the six programs in BUILD
# (default build-package/) with the compiler and linker flags of Debian
# (dpkg-buildflags, every hardening option), then `cpack -G DEB` there.
# Prints the path of the .deb on its last line.
#
# Usage: scripts/package.sh [BUILD]
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${1:-$root/build-package}
jobs=${MR_JOBS:-2}

# The flags map the source folder to "." in the debugging data, so the
# flags are taken in the source folder.
cd "$root"
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
CFLAGS="$(dpkg-buildflags --get CFLAGS) $(dpkg-buildflags --get CPPFLAGS)"
CXXFLAGS="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)"
LDFLAGS=$(dpkg-buildflags --get LDFLAGS)
export CFLAGS CXXFLAGS LDFLAGS

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release \
  -DMR_TESTS=OFF -DMR_SANITIZE=OFF -DMR_FUZZ=OFF -DMR_BENCH=OFF -DMR_WERROR=OFF >/dev/null
cmake --build "$build" -j"$jobs" >/dev/null
rm -f "$build"/*.deb
(cd "$build" && cpack -G DEB >/dev/null)
deb=$(ls "$build"/*.deb)
echo "$deb"
