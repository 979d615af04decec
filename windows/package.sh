#!/usr/bin/env bash
# Packs the Windows edition built in BUILD_DIR (windows/build.sh) into
# OUT_DIR/valdoriel-<version>-windows-x64.zip: reader.exe, promo.exe, the
# README.txt for Windows users (CR LF, for Notepad) and LICENSES\ with the
# licence texts of what the .exe files link. The same archive from the same
# sources: names sorted, times those of the last commit. Prints its path.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:?usage: package.sh BUILD_DIR OUT_DIR}
out=${2:?usage: package.sh BUILD_DIR OUT_DIR}
version=$(sed -n 's/^project(valdoriel VERSION \([^ ]*\) .*/\1/p' CMakeLists.txt)
name=valdoriel-$version-windows-x64
stage=$build/package/$name
rm -rf "$build/package"
mkdir -p "$stage" "$out"
cp "$build/reader/reader.exe" "$build/promo/promo.exe" "$stage/"
sed 's/$/\r/' windows/README.txt > "$stage/README.txt"
windows/licenses.sh build-win-cache/sources "$stage/LICENSES"
for file in "$stage"/LICENSES/*; do sed -i 's/\r*$/\r/' "$file"; done
stamp=$(git log -1 --format=%ct 2>/dev/null || date +%s)
find "$stage" -exec touch --date="@$stamp" {} +
zip_path=$(cd "$out" && pwd)/$name.zip
rm -f "$zip_path"
(cd "$build/package" && find "$name" -print | LC_ALL=C sort | TZ=UTC zip -X -q -9 "$zip_path" -@)
echo "$zip_path"
