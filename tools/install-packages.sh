#!/bin/sh
# Installs the Debian packages named in the given lists (one per line, '#'
# starts a comment) that this machine lacks. Uses sudo only when not run as
# root.
set -eu

missing=
# shellcheck disable=SC2013 # package names are words
for package in $(sed 's/#.*//' "$@"); do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' ||
    missing="$missing $package"
done
[ -z "$missing" ] && exit 0

as_root=
if [ "$(id -u)" -ne 0 ]; then
  if ! command -v sudo >/dev/null; then
    echo "installing$missing needs root: run this as root or install sudo" >&2
    exit 1
  fi
  as_root=sudo
fi
$as_root env DEBIAN_FRONTEND=noninteractive apt-get update -qq
# shellcheck disable=SC2086 # $missing is a list of package names
$as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq $missing
