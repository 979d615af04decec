#!/usr/bin/env bash
# Measures the video capture: encoding speed as a multiple of real time and
# peak memory, for both containers at the default size and at 320x200, on
# the promo (every pixel changes every frame: the hardest case) and on a
# scripted reader run (scrolling and gliding over the fire).
#
#   bench/video_capture.sh BUILD_DIR [SECONDS]
#
# SECONDS of video per run (default 30). "speed" is video time over wall
# time; "CPU speed" is video time over processor time (user + system), the
# figure that does not depend on what else the machine is doing. A last
# pair of runs shows that memory does not grow with the length of the video.
set -euo pipefail
build=${1:?usage: bench/video_capture.sh BUILD_DIR [SECONDS]}
build=$(cd "$build" && pwd)
seconds=${2:-30}
frames=$((seconds * 70))
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
cat > keys.txt <<KEYS
80 down Down
+300 up Down
+200 tap PageDown
+200 tap PageDown
+300 tap Home
KEYS

measure() {  # program container size frames
  local program=$1 container=$2 size=$3 n=$4
  local args=(--headless --max-frames "$n")
  [[ $program == reader ]] && args+=(--keys keys.txt)
  /usr/bin/time -f "%e %U %S %M" -o time.txt "$build/$program/$program" "${args[@]}" \
    --video-out "out.$container" --video-size "$size" 2> err.txt > /dev/null
  read -r wall user sys rss < time.txt
  local video
  video=$(sed -n 's/.*frames at [0-9]* fps, \([0-9.]*\) s.*/\1/p' err.txt)
  awk -v p="$program" -v c="$container" -v s="$size" -v v="$video" -v w="$wall" -v u="$user" \
      -v y="$sys" -v m="$rss" -v b="$(stat -c %s "out.$container")" 'BEGIN {
    printf "| %-6s | %-4s | %-9s | %6.1f | %7.1f | %7.1f | %6.2fx | %6.2fx | %6.0f | %7.1f |\n",
           p, c, s, v, w, u + y, v / w, v / (u + y), m / 1024, b / 1048576 }'
}

echo "| program | container | size | video s | wall s | CPU s | speed | CPU speed | peak MB | file MB |"
echo "|---|---|---|---|---|---|---|---|---|---|"
for size in 1440x1080 320x200; do
  for container in mkv mp4; do
    for program in promo reader; do measure $program $container $size $frames; done
  done
done
echo
echo "Memory over the length of the video (promo, .mkv and .mp4 at 1440x1080):"
echo
echo "| program | container | size | video s | wall s | CPU s | speed | CPU speed | peak MB | file MB |"
echo "|---|---|---|---|---|---|---|---|---|---|"
for container in mkv mp4; do
  measure promo $container 1440x1080 $((frames / 10))
  measure promo $container 1440x1080 $frames
done
