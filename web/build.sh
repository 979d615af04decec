#!/usr/bin/env bash
# Builds the browser edition into build-web/, a folder of static files, only
# what the page needs (tools/release.sh packs the same list, page-files.txt):
#   index.html valdoriel.js style.css  the page
#   manifest.webmanifest sw.js icon-*.png  installing it, and offline
#   reader.js reader.wasm promo.js promo.wasm  the programs on the web host
# and the headless harness for Node.js into build-web-cli/:
#   reader-cli.js promo-cli.js
# Needs Debian's emscripten; fetches the Debian source packages of AdPlug,
# libbinio, zlib and libpng once into build-web-cache/ (never committed).
set -euo pipefail
cd "$(dirname "$0")/.."
out=build-web
cache=build-web-cache
# Debian's Emscripten finds its JavaScript helpers there when the machine's
# node is not Debian's own.
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
if ! command -v em++ >/dev/null || ! command -v emcmake >/dev/null; then
  echo "web/build.sh: Emscripten is missing (tools/install-packages.sh web/debian-packages.txt)" >&2
  exit 1
fi

tools/fetch_sources.sh "$cache/sources" libbinio:libbinio1v5 adplug:libadplug-2.3.3-0 zlib:zlib1g \
  libpng1.6:libpng16-16
emcmake cmake -S . -B "$cache/cmake" -DCMAKE_BUILD_TYPE=Release -DVALDORIEL_TESTS=OFF \
  -DVALDORIEL_BENCH=OFF -DVALDORIEL_SOURCES="$PWD/$cache/sources" >/dev/null
cmake --build "$cache/cmake" -j"${JOBS:-$(nproc)}" --target reader promo reader_page promo_page page_files

# The served folder holds exactly the page's files.
rm -rf "$out" "$out-cli"
mkdir -p "$out" "$out-cli"
while read -r name; do
  if [ -f "$cache/cmake/$name" ]; then cp "$cache/cmake/$name" "$out/"; else cp "web/page/$name" "$out/"; fi
done < web/page-files.txt
cp "$cache/cmake/reader/reader-cli.js" "$cache/cmake/promo/promo-cli.js" "$out-cli/"
echo "The browser edition is in $out/: serve it with python3 -m http.server -d $out" >&2
