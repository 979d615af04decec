#!/usr/bin/env bash
# The Debian package made by tools/package-deb.sh: what it holds and who
# owns it, its dependencies against the libraries its programs link, its
# programs run from the unpacked tree (the video module included), no build
# path in it, and lintian without errors or warnings.
#
#   tests/package_test.sh <package.deb> <its build dir>
set -euo pipefail
deb=$(realpath "$1")
build=$(realpath "$2")
source_dir=$(realpath "$(dirname "$0")/..")
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}
field() { dpkg-deb -f "$deb" "$1"; }

version=$("$build/reader/reader" --version | awk '{print $NF}')
arch=$(dpkg --print-architecture)
multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
[ "$(basename "$deb")" = "valdoriel_${version}_$arch.deb" ] || fail "the package is named $(basename "$deb")"
for check in "Package valdoriel" "Version $version" "Section games" "Architecture $arch"; do
  [ "$(field "${check% *}")" = "${check#* }" ] || fail "${check% *} is $(field "${check% *}")"
done

# Its files: each in its place, all root's, nothing outside /usr.
listing=$(dpkg-deb -c "$deb")
for path in usr/games/valdoriel-reader usr/games/valdoriel-promo \
    "usr/lib/$multiarch/valdoriel/libvaldoriel_video.so" \
    usr/share/man/man6/valdoriel-reader.6.gz usr/share/man/man6/valdoriel-promo.6.gz \
    usr/share/applications/valdoriel-reader.desktop usr/share/applications/valdoriel-promo.desktop \
    usr/share/metainfo/valdoriel-reader.metainfo.xml usr/share/metainfo/valdoriel-promo.metainfo.xml \
    usr/share/icons/hicolor/48x48/apps/valdoriel.png usr/share/icons/hicolor/scalable/apps/valdoriel.svg \
    usr/share/doc/valdoriel/copyright usr/share/doc/valdoriel/changelog.gz; do
  grep -q " \./$path\$" <<< "$listing" || fail "the package lacks /$path"
done
awk '$2 != "root/root"' <<< "$listing" | grep . && fail "files not owned by root"
awk '$6 !~ /^\.\/(usr\/.*)?$/' <<< "$listing" | grep . && fail "files outside /usr"

dpkg-deb -x "$deb" "$scratch/root"
for path in "$build" "$source_dir"; do
  if found=$(grep -rlaF -- "$path" "$scratch/root"); then
    fail "packaged files name $path: $found"
  fi
done

# Every library a packaged program or the module needs, by its package:
# the dependencies came from the libraries.
depends=$(field Depends)
depended=$(tr ',|' '\n' <<< "$depends" | awk '{print $1}')
for elf in "$scratch"/root/usr/games/* "$scratch"/root/usr/lib/"$multiarch"/valdoriel/*.so; do
  for library in $(readelf -d "$elf" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p'); do
    path=$(ldconfig -p | awk -v lib="$library" '$1 == lib && /x86-64/ && !found {print $NF; found = 1}')
    # dpkg knows the library by its real name under /usr (merged /usr)
    owner=$(dpkg -S "$(realpath "$path")" 2>/dev/null || dpkg -S "$path")
    owner=${owner%%:*}
    grep -qxF "$owner" <<< "$depended" ||
      fail "$(basename "$elf") needs $library of $owner, which Depends lacks: $depends"
  done
done

# The unpacked programs, run from elsewhere, find their module.
games=$scratch/root/usr/games
mkdir "$scratch/run"
said=$(cd "$scratch/run" && "$games/valdoriel-reader" --headless --max-frames 20 \
         --video-size 320x200 --video-out tour.mkv 2>&1) || fail "the packaged reader's video: $said"
case $said in
  "valdoriel-reader: wrote tour.mkv: 20 frames at 70 fps,"*) ;;
  *) fail "the packaged reader's video: $said" ;;
esac
[ "$("$games/valdoriel-promo" --version)" = "valdoriel-promo (NoRtHeRn StAtIoN promo) $version" ] ||
  fail "the packaged promo's version"

lintian_out=$(lintian --fail-on error,warning "$deb" 2>&1) || fail "lintian: $lintian_out"

if [ "$failures" -ne 0 ]; then
  echo "package_test: $failures failures" >&2
  exit 1
fi
echo "package_test: $(basename "$deb") holds, depends and lints as it should"
