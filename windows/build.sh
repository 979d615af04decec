#!/usr/bin/env bash
# Builds the Windows edition, reader.exe and promo.exe for 64-bit Windows,
# with Debian's MinGW-w64 into build-win/ (BUILD_DIR, if given). The
# Debian source packages of SDL2, AdPlug, libbinio, zlib and libpng are
# fetched once into build-win-cache/ (never committed) and linked
# statically; the content tools run natively, from a build of their own
# there. No video capture: --video-out says so in one line.
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:-build-win}
cache=build-win-cache
jobs=${JOBS:-$(nproc)}
if ! command -v x86_64-w64-mingw32-g++-posix >/dev/null; then
  echo "windows/build.sh: MinGW-w64 is missing (tools/install-packages.sh windows/debian-packages.txt)" >&2
  exit 1
fi

tools/fetch_sources.sh "$cache/sources" libsdl2:libsdl2-2.0-0 libbinio:libbinio1v5 \
  adplug:libadplug-2.3.3-0 zlib:zlib1g libpng1.6:libpng16-16
prefix=$PWD/$cache/prefix
toolchain=$PWD/windows/mingw-w64.cmake

# SDL2, static, with its own CMake build, into the cache's prefix.
if [[ ! -f $prefix/.sdl2-built ]]; then
  sdl=$(find "$cache/sources/libsdl2" -mindepth 1 -maxdepth 1 -type d -name 'libsdl2-*')
  cmake -S "$sdl" -B "$cache/sdl2" -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF \
    -DSDL_STATIC_PIC=OFF >/dev/null
  cmake --build "$cache/sdl2" -j"$jobs" >/dev/null
  cmake --install "$cache/sdl2" >/dev/null
  touch "$prefix/.sdl2-built"
fi

# The content tools, built natively.
cmake -S . -B "$cache/host" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVALDORIEL_TESTS=OFF -DVALDORIEL_BENCH=OFF >/dev/null
cmake --build "$cache/host" -j"$jobs" --target rom_font_tool cp437_font glyph_font_tool lettering_tool \
  colour_text_tool promo_lines_tool overlay_mask_tool window_icon hsc_asm >/dev/null

cmake -S . -B "$out" -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
  -DVALDORIEL_WINDOWS_PREFIX="$prefix" -DVALDORIEL_SOURCES="$PWD/$cache/sources" \
  -DVALDORIEL_HOST_TOOLS="$PWD/$cache/host/tools" -DVALDORIEL_TESTS=OFF -DVALDORIEL_BENCH=OFF \
  -DVALDORIEL_WERROR="${VALDORIEL_WERROR:-OFF}" >/dev/null
cmake --build "$out" -j"$jobs" --target reader promo
echo "The Windows edition is $out/reader/reader.exe and $out/promo/promo.exe" >&2
