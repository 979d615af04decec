#!/bin/bash
# Takes the README's window screenshots under Xvfb (with evilwm): the reader
# showing its text in a 640x480 window, and its end screen held there.
#
#   docs/window_screenshots.sh build/reader/reader docs
set -eu
reader=$(realpath "$1")
out=$(realpath "$2")
work=$(mktemp -d)
display=$((300 + RANDOM % 600))
Xvfb ":$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
server=$!
trap 'kill $server 2>/dev/null; rm -rf "$work"' EXIT
for _ in $(seq 100); do [ -e "/tmp/.X11-unix/X$display" ] && break; sleep 0.05; done
export DISPLAY=":$display" SDL_AUDIODRIVER=dummy
evilwm >/dev/null 2>&1 &

grab() {  # title file
  local id
  id=$(xdotool search --sync --name "^$1\$" | head -1)
  sleep 0.5  # let the last drawing reach the server
  xwd -silent -id "$id" | convert xwd:- "$2"
}

cd "$work"
# The text at rest, well after the fade-in.
"$reader" --scale 2 --mute --trace trace &
program=$!
until [ -f trace ] && [ "$(wc -l < trace)" -ge 400 ]; do sleep 0.1; done
grab "Valdoriel info reader" "$out/window-reader.png"
kill $program
wait $program || true

# Escape, then the end screen held in the window.
printf '100 tap Escape\n' > keys
"$reader" --scale 2 --mute --keys keys >/dev/null &
program=$!
grab "Valdoriel info reader - ended: press a key or close the window" "$out/window-end-screen.png"
kill -INT $program
wait $program || true
