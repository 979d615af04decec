#!/usr/bin/env bash
# The installation: `cmake --install` of a build tree into a temporary
# prefix, moved elsewhere afterwards, then the installed programs run from
# another directory. Checks the files each part of the desktop needs, that
# no build path went into any of them, that the installed programs behave
# as the build tree's (the same trace and shots; a video through the
# installed module) and say their installed names, that the menu entries'
# commands start them, and lints the metadata and the manual pages.
#
#   tests/install_test.sh <build dir>
set -euo pipefail
build=$(realpath "$1")
source_dir=$(realpath "$(dirname "$0")/..")
version=$("$build/reader/reader" --version | awk '{print $NF}')
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

cmake --install "$build" --prefix "$scratch/first" --strip >/dev/null
# Relocatable: the tree works from wherever it is moved.
mv "$scratch/first" "$scratch/prefix"
prefix=$scratch/prefix
games=$prefix/games

# Every part in its place.
module=$(find "$prefix/lib" -name libvaldoriel_video.so)
[ -n "$module" ] || fail "the video module is not installed"
for file in games/valdoriel-reader games/valdoriel-promo \
    share/applications/valdoriel-reader.desktop share/applications/valdoriel-promo.desktop \
    share/metainfo/valdoriel-reader.metainfo.xml share/metainfo/valdoriel-promo.metainfo.xml \
    share/man/man6/valdoriel-reader.6.gz share/man/man6/valdoriel-promo.6.gz \
    share/icons/hicolor/scalable/apps/valdoriel.svg \
    share/doc/valdoriel/copyright share/doc/valdoriel/changelog.gz; do
  [ -s "$prefix/$file" ] || fail "$file is not installed"
done
for size in 16 22 24 32 48 64 128 256; do
  icon=$prefix/share/icons/hicolor/${size}x$size/apps/valdoriel.png
  file -b "$icon" | grep -q "PNG image data, $size x $size," || fail "$icon is not a $size-pixel PNG"
done

# No path of the build or the sources in any installed file.
for path in "$build" "$source_dir"; do
  if found=$(grep -rlaF -- "$path" "$prefix"); then
    fail "installed files name $path: $found"
  fi
done

work=$scratch/elsewhere
mkdir -p "$work/installed" "$work/built"
cat > "$work/keys.txt" <<'KEYS'
80 down Down
+20 up Down
+60 tap PageDown
+200 tap Escape
KEYS

# What each program says, by the name it was started under. The build
# tree's names must not change: every other test reads them.
check_output() {  # <expected status> <expected first line> <command...>
  local status=$1 expected=$2 actual=0 got
  shift 2
  (cd "$work" && "$@") > "$scratch/said" 2>&1 || actual=$?
  got=$(head -n 1 "$scratch/said")
  [ "$got" = "$expected" ] || fail "$*: said \"$got\", not \"$expected\""
  [ "$actual" = "$status" ] || fail "$*: status $actual, not $status"
}
while read -r status program command expected; do
  case $program in
    built) binary=$build/$command/$command ;;
    installed) binary=$games/valdoriel-$command ;;
  esac
  name=$(basename "$binary")
  check_output "$status" "${expected//NAME/$name}" "$binary" --version
done <<EOF_CASES
0 built reader NAME (Valdoriel info reader) $version
0 built promo NAME (NoRtHeRn StAtIoN promo) $version
0 installed reader NAME (Valdoriel info reader) $version
0 installed promo NAME (NoRtHeRn StAtIoN promo) $version
EOF_CASES
check_output 0 "Usage: valdoriel-reader [options]" "$games/valdoriel-reader" --help
check_output 0 "Usage: valdoriel-promo [options] [/#]" "$games/valdoriel-promo" --help
check_output 2 "valdoriel-reader: unknown option --bogus (see --help)" "$games/valdoriel-reader" --bogus
check_output 2 "reader: unknown option --bogus (see --help)" "$build/reader/reader" --bogus
check_output 2 "valdoriel-promo: option --audio-out renders the music in virtual time: it needs --headless" \
  "$games/valdoriel-promo" --audio-out x.wav

# The same run from the build tree and from the installation, each in its
# own directory: the same trace, shots and printed text.
for program in reader promo; do
  for side in built installed; do
    [ "$side" = built ] && binary=$build/$program/$program || binary=$games/valdoriel-$program
    out=$work/$side/$program
    mkdir -p "$out"
    (cd "$out" && "$binary" --headless --keys "$work/keys.txt" --max-frames 400 \
       --trace trace.txt --shot 100,300 > printed.txt) || fail "$binary: status $? in a headless run"
  done
  diff -r "$work/built/$program" "$work/installed/$program" >/dev/null ||
    fail "the installed $program's outputs differ from the build tree's"
  for output in trace.txt "$program-000300.png"; do
    [ -s "$work/installed/$program/$output" ] || fail "the installed $program left no $output"
  done
done

# A short video through the installed module.
if said=$(cd "$work" && "$games/valdoriel-promo" --headless --max-frames 35 --video-size 320x200 \
            --video-out promo.mkv 2>&1); then
  case $said in
    "valdoriel-promo: wrote promo.mkv: 35 frames at 70 fps,"*) ;;
    *) fail "the installed promo's video: $said" ;;
  esac
  frames=$(ffprobe -v error -count_frames -select_streams v:0 -show_entries stream=nb_read_frames \
             -of csv=p=0 "$work/promo.mkv")
  [ "$frames" = 35 ] || fail "the installed promo's video holds $frames frames, not 35"
else
  fail "the installed promo's video: $said"
fi

# The menu entries: valid, and their commands start the installed programs.
for program in reader promo; do
  entry=$prefix/share/applications/valdoriel-$program.desktop
  desktop-file-validate "$entry" || fail "$entry does not validate"
  command=$(sed -n 's/^Exec=//p' "$entry")
  icon=$(sed -n 's/^Icon=//p' "$entry")
  [ -f "$prefix/share/icons/hicolor/scalable/apps/$icon.svg" ] || fail "$entry: no icon $icon"
  # shellcheck disable=SC2086 # the entry's command line is words
  (cd "$work" && PATH=$games:$PATH $command --headless --max-frames 10 >/dev/null) ||
    fail "$entry: \"$command\" does not start"
done

# The AppStream metadata: valid, its launcher and command installed.
for metainfo in "$prefix"/share/metainfo/*.xml; do
  appstreamcli validate --no-net --pedantic "$metainfo" >/dev/null ||
    fail "$(appstreamcli validate --no-net "$metainfo")"
  launcher=$(sed -n 's|.*<launchable type="desktop-id">\(.*\)</launchable>.*|\1|p' "$metainfo")
  binary=$(sed -n 's|.*<binary>\(.*\)</binary>.*|\1|p' "$metainfo")
  [ -f "$prefix/share/applications/$launcher" ] || fail "$metainfo: no $launcher"
  [ -x "$games/$binary" ] || fail "$metainfo: no $binary"
  grep -q "<release version=\"$version\"" "$metainfo" || fail "$metainfo: not release $version"
done

# The manual pages: lint-clean, and each names every option of --help.
for program in reader promo; do
  page=$scratch/valdoriel-$program.6
  gzip -dc "$prefix/share/man/man6/valdoriel-$program.6.gz" > "$page"
  lint=$(mandoc -Tlint "$page" 2>&1) || true
  [ -z "$lint" ] || fail "mandoc -Tlint: $lint"
  lint=$(groff -ww -man -z "$page" 2>&1)
  [ -z "$lint" ] || fail "groff -ww: $lint"
  lint=$(MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
  [ -z "$lint" ] || fail "man -l: $lint"
  grep -q "^\.TH VALDORIEL-${program^^} 6 .*\"valdoriel $version\"" "$page" ||
    fail "$page: not version $version"
  shown=$(MANWIDTH=200 man -l "$page" 2>/dev/null | col -b)
  for option in $("$games/valdoriel-$program" --help | sed -n 's/^  \(-[-a-z]*\).*/\1/p'); do
    grep -qe " $option\b" <<< "$shown" || fail "the manual of $program lacks $option"
  done
done

if [ "$failures" -ne 0 ]; then
  echo "install_test: $failures failures" >&2
  exit 1
fi
echo "install_test: the installation in a moved prefix works as the build tree"
