#!/usr/bin/env bash
# Builds the release folder dist/ (never committed):
#   valdoriel_<version>_<arch>.deb   the Debian package (tools/package-deb.sh)
#   valdoriel-web-<version>.tar.gz   the browser edition: only what a web
#                                    server needs (web/build.sh makes it)
#   valdoriel-<version>-windows-x64.zip  the Windows edition: the two .exe
#                                    files (windows/build.sh), README.txt and
#                                    the licences of the libraries in them
#   SHA256SUMS
# The version is CMake's project version; the script stops if the programs,
# the package or the page's footer say another.
set -euo pipefail
cd "$(dirname "$0")/.."

deb=$(tools/package-deb.sh build-deb)
version=$(build-deb/reader/reader --version | awk '{print $NF}')
packaged=$(dpkg-deb -f "$deb" Version)
web/build.sh
mapfile -t page_files < web/page-files.txt
windows/build.sh build-win
windows/licenses.sh build-win-cache/sources build-win/LICENSES
footer=$(sed -n 's/.*<span id="version">\([^<]*\)<.*/\1/p' build-web/index.html)
if [ "$packaged" != "$version" ] || [ "$footer" != "$version" ]; then
  echo "release.sh: versions differ: --version $version, package $packaged, page $footer" >&2
  exit 1
fi

rm -rf dist
mkdir dist
cp "$deb" dist/
# The archive the same from the same sources: names sorted, owner root, the
# time of the last commit.
web_dir=valdoriel-web-$version
stamp=$(git log -1 --format=%ct 2>/dev/null || date +%s)
tar --create --directory build-web --transform "s|^|$web_dir/|" --sort=name \
  --mtime="@$stamp" --owner=0 --group=0 --numeric-owner --mode=a=r,u+w "${page_files[@]}" |
  gzip -9n > "dist/$web_dir.tar.gz"
win_dir=valdoriel-$version-windows-x64
rm -rf "build-win/$win_dir"
mkdir -p "build-win/$win_dir"
cp build-win/reader/reader.exe build-win/promo/promo.exe "build-win/$win_dir/"
cp -r build-win/LICENSES "build-win/$win_dir/"
# DOS line ends for Notepad; the same archive from the same sources.
sed 's/$/\r/' windows/README.txt > "build-win/$win_dir/README.txt"
find "build-win/$win_dir" -exec touch --date="@$stamp" {} +
(cd build-win && find "$win_dir" -print | LC_ALL=C sort | zip -X -q -9 "../dist/$win_dir.zip" -@)
(cd dist && sha256sum -- *.deb *.tar.gz *.zip > SHA256SUMS)
echo "dist/ holds the release $version:" >&2
ls -l dist >&2
