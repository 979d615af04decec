#!/bin/sh
# Installs the Debian packages this machine lacks (listed in
# debian-packages.txt), builds both programs and starts the reader; any
# arguments go to the reader. Uses sudo for the installation only when not
# run as root.
set -eu
cd "$(dirname "$0")"

missing=
# shellcheck disable=SC2013 # package names are words
for package in $(sed 's/#.*//' debian-packages.txt); do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' ||
    missing="$missing $package"
done

if [ -n "$missing" ]; then
  as_root=
  if [ "$(id -u)" -ne 0 ]; then
    if ! command -v sudo >/dev/null; then
      echo "setup.sh: installing$missing needs root: run it as root or install sudo" >&2
      exit 1
    fi
    as_root=sudo
  fi
  $as_root env DEBIAN_FRONTEND=noninteractive apt-get update
  # shellcheck disable=SC2086 # $missing is a list of package names
  $as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y $missing
fi

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$(nproc)" --target reader promo
exec ./build/reader/reader "$@"
