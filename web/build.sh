#!/usr/bin/env bash
# Builds the browser edition into build-web/, a folder of static files:
#   index.html valdoriel.js style.css  the page
#   reader.js reader.wasm promo.js promo.wasm  the programs on the web host
#   reader-cli.js promo-cli.js  the headless harness for Node.js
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

web/fetch_sources.sh "$cache/sources"
emcmake cmake -S . -B "$cache/cmake" -DCMAKE_BUILD_TYPE=Release -DVALDORIEL_TESTS=OFF \
  -DVALDORIEL_BENCH=OFF -DVALDORIEL_WEB_SOURCES="$PWD/$cache/sources" >/dev/null
cmake --build "$cache/cmake" -j"${JOBS:-$(nproc)}" --target reader promo reader_page promo_page

mkdir -p "$out"
for program in reader promo; do
  cp "$cache/cmake/$program/$program-cli.js" "$cache/cmake/$program.js" "$cache/cmake/$program.wasm" \
     "$out/"
done
cp "$cache/cmake/index.html" web/page/valdoriel.js web/page/style.css "$out/"
echo "The browser edition is in $out/: serve it with python3 -m http.server -d $out" >&2
