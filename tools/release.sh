#!/usr/bin/env bash
# Builds the release folder dist/ (never committed):
#   valdoriel_<version>_<arch>.deb   the Debian package (tools/package-deb.sh)
#   valdoriel-web-<version>.tar.gz   the browser edition: only what a web
#                                    server needs (web/build.sh makes it)
#   valdoriel-<version>-windows-x64.zip  the Windows edition: the two .exe
#                                    files (windows/build.sh), README.txt and
#                                    the licences of the libraries in them
#                                    (windows/package.sh)
#   SHA256SUMS
# The version is CMake's project version; the script stops if the programs,
# the package, the page's footer or reader.exe (under Wine) say another.
set -euo pipefail
cd "$(dirname "$0")/.."

deb=$(tools/package-deb.sh build-deb)
version=$(build-deb/reader/reader --version | awk '{print $NF}')
packaged=$(dpkg-deb -f "$deb" Version)
web/build.sh
mapfile -t page_files < web/page-files.txt
windows/build.sh build-win
win_version=$(WINEPREFIX=$PWD/build-win/wine WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" \
  wine build-win/reader/reader.exe --version 2>/dev/null | awk '{print $NF}' || true)
footer=$(sed -n 's/.*<span id="version">\([^<]*\)<.*/\1/p' build-web/index.html)
if [ "$packaged" != "$version" ] || [ "$footer" != "$version" ] || [ "$win_version" != "$version" ]; then
  echo "release.sh: versions differ: --version $version, package $packaged, page $footer," \
    "reader.exe $win_version" >&2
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
windows/package.sh build-win dist >/dev/null
(cd dist && sha256sum -- *.deb *.tar.gz *.zip > SHA256SUMS)
echo "dist/ holds the release $version:" >&2
ls -l dist >&2
