#!/usr/bin/env bash
# Fetches Debian source packages into DIR/<package>/, once: the libraries
# the browser and Windows editions compile with their own toolchains. Each
# PACKAGE is "source:binary", the binary package whose installed version
# to prefer.
# The deb-src entries are derived from this machine's own Debian sources
# and kept in a private apt state under DIR/apt, so the system's apt
# configuration is left untouched. Prefers the version of the installed
# binary package, so that PNG shots come out byte for byte like the
# native ones; falls back to the newest version that downloads.
set -euo pipefail
dir=${1:?usage: fetch_sources.sh DIR SOURCE:BINARY...}
shift
mkdir -p "$dir"
dir=$(cd "$dir" && pwd)

packages=()
for entry in "$@"; do packages+=("${entry/:/ }"); done

all_there=1
for entry in "${packages[@]}"; do
  [[ -f $dir/${entry%% *}/.fetched ]] || all_there=0
done
((all_there)) && exit 0

apt_dir=$dir/apt
mkdir -p "$apt_dir/parts" "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial"
: >"$apt_dir/parts/none.list"
# deb-src twins of every deb entry of the machine
for f in /etc/apt/sources.list.d/*.sources; do
  [[ -f $f ]] && sed 's/^Types:.*/Types: deb-src/' "$f" >"$apt_dir/parts/$(basename "$f")"
done
for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
  [[ -f $f ]] && sed -n 's/^deb \(.*\)/deb-src \1/p' "$f" >>"$apt_dir/parts/derived.list"
done
apt_opts=(-o "Dir::Etc::SourceList=$apt_dir/parts/none.list" -o "Dir::Etc::SourceParts=$apt_dir/parts"
          -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache=$apt_dir/cache"
          -o Debug::NoLocking=1 -o APT::Sandbox::User=root -q)
echo "Fetching the Debian source lists for ${*%%:*}" >&2
apt-get "${apt_opts[@]}" update >/dev/null

for entry in "${packages[@]}"; do
  source=${entry%% *}
  binary=${entry##* }
  [[ -f $dir/$source/.fetched ]] && continue
  rm -rf "${dir:?}/$source"
  mkdir -p "$dir/$source"
  preferred=$(dpkg-query -W -f='${source:Version}' "$binary" 2>/dev/null || true)
  mapfile -t versions < <(apt-cache "${apt_opts[@]}" showsrc "$source" |
                           sed -n 's/^Version: //p' | sort -u | sort -r -V)
  fetched=0
  for version in ${preferred:+"$preferred"} "${versions[@]}"; do
    if (cd "$dir/$source" && apt-get "${apt_opts[@]}" source "$source=$version" >/dev/null 2>&1); then
      fetched=1
      echo "Fetched the source of $source $version" >&2
      break
    fi
  done
  if ((!fetched)); then
    echo "fetch_sources.sh: cannot fetch the Debian source package $source" >&2
    exit 1
  fi
  touch "$dir/$source/.fetched"
done
