#!/bin/bash
# The windowed programs' processor time under Xvfb, as a desktop user would
# run them: a 1920x1080 screen with a window manager (evilwm), SDL's dummy
# audio driver, the default window size. Each run gets a fresh X server;
# after 3 s the program's and the server's utime+stime are counted over
# 20 s, and the program's peak resident size is read at the end.
#
#   bench/window_cpu.sh RUNS LABEL=COMMAND... > results.tsv
#
# e.g. bench/window_cpu.sh 5 "reader=build/reader/reader" "reader --mute=build/reader/reader --mute" "dosbox=dosbox"
# Prints one line per run: label, run, program %, X server %, peak RSS kB.
# The runs of the commands are interleaved so that a change in the
# machine's load falls on all of them alike.
set -u
runs=$1
shift
settle=${SETTLE_SECONDS:-3}
span=${SPAN_SECONDS:-20}
tick=$(getconf CLK_TCK)

cpu_ticks() {  # utime + stime of a process
  awk '{print $14 + $15}' "/proc/$1/stat" 2>/dev/null || echo 0
}

measure() {  # label command...
  local label=$1
  shift
  local display=$((200 + RANDOM % 700))
  Xvfb ":$display" -screen 0 1920x1080x24 -nolisten tcp >/dev/null 2>&1 &
  local server=$!
  for _ in $(seq 100); do [ -e "/tmp/.X11-unix/X$display" ] && break; sleep 0.05; done
  DISPLAY=":$display" evilwm --fn fixed >/dev/null 2>&1 &
  local manager=$!
  sleep 0.5
  DISPLAY=":$display" SDL_AUDIODRIVER=dummy "$@" >/dev/null 2>&1 </dev/null &
  local program=$!
  sleep "$settle"
  local p0 x0 p1 x1 peak
  p0=$(cpu_ticks $program)
  x0=$(cpu_ticks $server)
  sleep "$span"
  p1=$(cpu_ticks $program)
  x1=$(cpu_ticks $server)
  peak=$(awk '/VmHWM/ {print $2}' "/proc/$program/status" 2>/dev/null)
  kill -TERM $program 2>/dev/null
  sleep 0.3
  kill -KILL $program 2>/dev/null
  wait $program 2>/dev/null
  kill $manager $server 2>/dev/null
  wait $manager $server 2>/dev/null
  awk -v l="$label" -v p=$((p1 - p0)) -v x=$((x1 - x0)) -v t="$tick" -v s="$span" -v m="${peak:-0}" \
    'BEGIN {printf "%s\t%.2f\t%.2f\t%d\n", l, 100 * p / (t * s), 100 * x / (t * s), m}'
}

for run in $(seq "$runs"); do
  for entry in "$@"; do
    label=${entry%%=*}
    # shellcheck disable=SC2086
    measure "$label" ${entry#*=} | awk -v r="$run" -F'\t' -v OFS='\t' '{print $1, r, $2, $3, $4}'
  done
done
