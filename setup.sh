#!/bin/sh
# Installs the Debian packages this machine lacks (debian-packages.txt),
# builds both programs and starts the reader; any arguments go to the
# reader. Uses sudo for the installation only when not run as root.
set -eu
cd "$(dirname "$0")"
tools/install-packages.sh debian-packages.txt
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$(nproc)" --target reader promo
exec ./build/reader/reader "$@"
