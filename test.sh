#!/usr/bin/env bash
# Builds and runs every test: once as released, once with AddressSanitizer
# and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")"
# What building and testing need (debian-packages.txt, debian-test-packages.txt).
tools/install-packages.sh debian-packages.txt debian-test-packages.txt
jobs=$(nproc)

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVALDORIEL_TESTS=ON -DVALDORIEL_BENCH=ON \
  -DVALDORIEL_WERROR=ON >/dev/null
cmake --build build -j"$jobs"
ctest --test-dir build --output-on-failure -j"$jobs"

cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=Debug -DVALDORIEL_SANITIZE=ON -DVALDORIEL_TESTS=ON \
  -DVALDORIEL_BENCH=OFF -DVALDORIEL_WERROR=ON >/dev/null
cmake --build build-sanitize -j"$jobs"
ctest --test-dir build-sanitize --output-on-failure -j"$jobs"

# The fuzzers of the key-script reader and the command line (clang's
# libFuzzer with AddressSanitizer and UBSan), each for a bounded time from
# the seed corpus in tests/fuzz_corpus. VALDORIEL_FUZZ_SECONDS sets how long.
cmake -S . -B build-fuzz -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DVALDORIEL_FUZZ=ON \
  -DVALDORIEL_TESTS=ON -DVALDORIEL_BENCH=OFF -DVALDORIEL_FUZZ_SECONDS="${VALDORIEL_FUZZ_SECONDS:-60}" >/dev/null
cmake --build build-fuzz -j"$jobs" --target fuzz_key_script fuzz_options
ctest --test-dir build-fuzz -L fuzz --output-on-failure -j"$jobs"
