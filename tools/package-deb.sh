#!/usr/bin/env bash
# Makes the Debian package valdoriel_<version>_<arch>.deb with CPack from a
# build tree of its own (build-deb/, or the first argument), configured for
# /usr with Debian's build flags (hardening included), and prints its path.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-build-deb}
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
# CMake reads no CPPFLAGS: the preprocessor's flags go with the compilers'.
cppflags=$(dpkg-buildflags --get CPPFLAGS)
CFLAGS="$(dpkg-buildflags --get CFLAGS) $cppflags"
CXXFLAGS="$(dpkg-buildflags --get CXXFLAGS) $cppflags"
LDFLAGS=$(dpkg-buildflags --get LDFLAGS)
export CFLAGS CXXFLAGS LDFLAGS
cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_INSTALL_PREFIX=/usr \
  -DVALDORIEL_TESTS=OFF -DVALDORIEL_BENCH=OFF >/dev/null
cmake --build "$dir" -j"${JOBS:-$(nproc)}" >/dev/null
rm -rf "$dir/package"
(cd "$dir" && cpack -G DEB >/dev/null)
ls "$dir"/package/*.deb
