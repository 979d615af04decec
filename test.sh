#!/usr/bin/env bash
# Builds and runs every test twice: once as released (gcc), and once built
# by clang with AddressSanitizer and UndefinedBehaviorSanitizer, where the
# libFuzzer targets are built too and run from the same tree; then the
# browser edition's. The fast lane comes first: the unit tests and the short
# headless runs, built and run before anything else, so that a breaking
# change shows within minutes.
set -euo pipefail
cd "$(dirname "$0")"
# What building and testing need (debian-packages.txt, web/debian-packages.txt,
# windows/debian-packages.txt, debian-test-packages.txt).
tools/install-packages.sh debian-packages.txt web/debian-packages.txt windows/debian-packages.txt \
  debian-test-packages.txt
jobs=$(nproc)

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVALDORIEL_TESTS=ON -DVALDORIEL_BENCH=ON \
  -DVALDORIEL_WERROR=ON -DCMAKE_EXPORT_COMPILE_COMMANDS=ON >/dev/null
echo "== The fast lane: unit tests and short headless runs (label fast)"
cmake --build build -j"$jobs" --target fast_tests
ctest --test-dir build -L fast --output-on-failure -j"$jobs"
echo "== The rest: the windows under Xvfb, the videos, the soak and long runs, the benchmarks' build"
cmake --build build -j"$jobs"
ctest --test-dir build -LE fast --output-on-failure -j"$jobs"

echo "== Static analysis: shellcheck on every shell script, clang-tidy (.clang-tidy's checks)"
JOBS=$jobs tests/static_analysis.sh build

echo "== The installation and the Debian package"
# The build above installed into a temporary prefix and run from elsewhere;
# then the package, from a build tree of its own for /usr.
tests/install_test.sh build
deb=$(JOBS=$jobs tools/package-deb.sh build-deb)
tests/package_test.sh "$deb" build-deb

# The real-time tests (label realtime: the window under Xvfb, the host's
# faults, the long runs) ran above and add nothing under the sanitizers.
# The fuzzers of the key-script reader, the command line and the
# application form (its text entry and its file's name) run for
# VALDORIEL_FUZZ_SECONDS each from the seed corpus in tests/fuzz_corpus.
cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DVALDORIEL_SANITIZE=ON -DVALDORIEL_FUZZ=ON -DVALDORIEL_TESTS=ON -DVALDORIEL_BENCH=OFF -DVALDORIEL_WERROR=ON \
  -DVALDORIEL_FUZZ_SECONDS="${VALDORIEL_FUZZ_SECONDS:-60}" >/dev/null
cmake --build build-sanitize -j"$jobs"
ctest --test-dir build-sanitize -LE realtime --output-on-failure -j"$jobs"

# ThreadSanitizer over the window's sound: SDL's callback thread (its dummy
# driver) and the program's thread share the command ring and the fade.
cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DVALDORIEL_TSAN=ON -DVALDORIEL_TESTS=ON -DVALDORIEL_BENCH=OFF -DVALDORIEL_WERROR=ON >/dev/null
cmake --build build-tsan -j"$jobs" --target window_tests
TSAN_OPTIONS=halt_on_error=1 build-tsan/tests/window_tests --gtest_filter='MusicDevice.*'

# The browser edition (web/build.sh): its Node.js harness against the native
# build above, and the page in Debian's chromium, headless.
if command -v em++ >/dev/null && command -v chromium >/dev/null; then
  web/build.sh
  tests/web/node_cli_test.py build build-web-cli
  tests/web/page_test.py build build-web
else
  echo "Skipping the browser edition's tests: emscripten or chromium is not installed"
fi

# The Windows edition (windows/build.sh, MinGW-w64): its headless harness
# under Wine against the native build, and its windows on Xvfb under Wine.
if command -v x86_64-w64-mingw32-g++-posix >/dev/null && command -v wine >/dev/null; then
  JOBS=$jobs VALDORIEL_WERROR=ON windows/build.sh build-win
  tests/windows/wine_cli_test.py build build-win
  tests/windows/wine_window_test.py build-win
else
  echo "Skipping the Windows edition's tests: MinGW-w64 or Wine is not installed"
fi
