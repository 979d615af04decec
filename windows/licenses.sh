#!/usr/bin/env bash
# Collects the licence texts of what the Windows edition's .exe files link
# statically into OUT/: each library's Debian copyright file, from the
# source packages fetched into SOURCES (windows/build.sh), named with its
# version; MinGW-w64's runtime and GCC's C++ runtime from the installed
# cross toolchain; GNU Unifont, whose glyphs the text page uses.
set -euo pipefail
sources=${1:?usage: licenses.sh SOURCES OUT}
out=${2:?usage: licenses.sh SOURCES OUT}
rm -rf "$out"
mkdir -p "$out"
for package in libsdl2 adplug libbinio zlib libpng1.6; do
  dir=$(find "$sources/$package" -mindepth 1 -maxdepth 1 -type d -name "$package-*" | head -n 1)
  version=$(sed -n '1s/^[^(]*(\([^)]*\)).*/\1/p' "$dir/debian/changelog")
  { echo "$package $version (Debian's source package)"; echo; cat "$dir/debian/copyright"; } \
    > "$out/$package.txt"
done
for package in mingw-w64-x86-64-dev gcc-mingw-w64-base unifont; do
  cp "/usr/share/doc/$package/copyright" "$out/$package.txt"
done
