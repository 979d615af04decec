#!/usr/bin/env bash
# Measures the video capture at each container's default size: encoding
# speed as a multiple of real time and peak memory, on the promo (every
# pixel changes every frame: the hardest case) and on a scripted reader run
# (scrolling and gliding over the fire). Beside each, FFmpeg's own tool
# encodes the same frames and music with the same settings from raw files:
# the ceiling of what the libraries give (its peak memory is the tool's).
#
#   bench/video_capture.sh BUILD_DIR [SECONDS] [RUNS]
#
# SECONDS of video per run (default 20), RUNS interleaved rounds (default
# 3): each figure is the median, with the range. "speed" is video time over
# wall time; "CPU speed" is video time over processor time (user + system),
# the figure that depends less on what else the machine is doing. The
# targets: .mkv at least 4x real time in at most 64 MB, .webm at least 1x,
# .mp4 at least 0.7x.
set -euo pipefail
build=${1:?usage: bench/video_capture.sh BUILD_DIR [SECONDS] [RUNS]}
build=$(cd "$build" && pwd)
seconds=${2:-20}
runs=${3:-3}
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

program_args() {  # program
  local args=(--headless --max-frames "$frames")
  [[ $1 == reader ]] && args+=(--keys keys.txt)
  echo "${args[@]}"
}

# The same frames and music as files for FFmpeg's tool: the exact .mkv
# decoded to raw pixels, and the WAV capture.
for program in promo reader; do
  # shellcheck disable=SC2046
  "$build/$program/$program" $(program_args $program) --video-out "$program-frames.mkv" \
    --audio-out "$program.wav" 2> /dev/null
  ffmpeg -v error -i "$program-frames.mkv" -map 0:v -f rawvideo -pix_fmt bgr0 -y "$program.raw"
  rm "$program-frames.mkv"
done

# The settings capture/video_encoder.cpp gives each encoder.
raw_input() { echo "-f rawvideo -pix_fmt bgr0 -s 320x200 -r 70 -i $1.raw -i $1.wav"; }
ffmpeg_args() {  # container [x264 preset]
  case $1 in
    mkv) echo "-c:v ffv1 -level 3 -g 1 -slices 4 -threads 2 -coder 1 -context 0 -c:a flac" ;;
    webm) echo "-pix_fmt gbrp -c:v libvpx-vp9 -lossless 1 -deadline realtime -cpu-used 8 -g 140" \
               "-row-mt 1 -lag-in-frames 0 -threads 2 -c:a libopus -b:a 160k -ar 48000" ;;
    mp4) echo "-vf scale=1600:1200:flags=neighbor:out_color_matrix=bt709:out_range=tv,format=yuv420p" \
              "-c:v libx264 -preset $2 -crf 18 -c:a aac -aac_coder fast -b:a 192k -ar 48000" ;;
  esac
}

# One measurement: program, container, tool, then the command. Appends
# "key wall cpu rss bytes" to results.txt.
measure() {
  local program=$1 container=$2 tool=$3
  shift 3
  /usr/bin/time -f "%e %U %S %M" -o time.txt "$@" > /dev/null 2> err.txt || { cat err.txt >&2; exit 1; }
  local wall user sys rss
  read -r wall user sys rss < time.txt
  echo "$program|$container|$tool $wall $(awk -v u="$user" -v s="$sys" 'BEGIN { print u + s }') $rss $(stat -c %s "out.$container")" >> results.txt
  rm -f "out.$container"
}

: > results.txt
for ((run = 1; run <= runs; ++run)); do
  for program in promo reader; do
    for container in mkv webm mp4; do
      # shellcheck disable=SC2046
      measure $program $container capture "$build/$program/$program" $(program_args $program) \
        --video-out "out.$container"
      # shellcheck disable=SC2046
      measure $program $container ffmpeg ffmpeg -v error $(raw_input $program) \
        $(ffmpeg_args $container ultrafast) -y "out.$container"
    done
    # The preset not taken, for the record.
    # shellcheck disable=SC2046
    measure $program mp4 ffmpeg-superfast ffmpeg -v error $(raw_input $program) \
      $(ffmpeg_args mp4 superfast) -y out.mp4
  done
done

echo "$seconds s of video per run, median of $runs interleaved runs [range]; $(nproc) cores," \
     "load average $(cut -d' ' -f1-3 /proc/loadavg) at the end"
echo
echo "| program | container | encoder | speed | CPU speed | peak MB | file MB |"
echo "|---|---|---|---|---|---|---|"
cut -d' ' -f1 results.txt | awk '!seen[$0]++' | while read -r key; do
  grep -F "$key " results.txt | awk -v key="$key" -v video="$seconds" '
    { n++; speed[n] = video / $2; cpu[n] = video / $3; rss[n] = $4 / 1024; size[n] = $5 / 1048576 }
    function median(a,   i, j, t, m) {
      for (i = 1; i <= n; i++) for (j = i + 1; j <= n; j++) if (a[j] < a[i]) { t = a[i]; a[i] = a[j]; a[j] = t }
      lo = a[1]; hi = a[n]
      return n % 2 ? a[(n + 1) / 2] : (a[n / 2] + a[n / 2 + 1]) / 2
    }
    END {
      split(key, k, "|")
      s = median(speed); slo = lo; shi = hi
      c = median(cpu)
      m = median(rss)
      f = median(size)
      printf "| %s | .%s | %s | %.2fx [%.2f-%.2f] | %.2fx | %.0f | %.1f |\n", k[1], k[2], k[3], s, slo, shi, c, m, f
    }'
done
