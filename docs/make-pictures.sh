#!/usr/bin/env bash
# Makes the README's pictures from a build in ./build: headless shots of
# chosen frames, and the end screen from the window's own screenshot (F12)
# on a private Xvfb, and a frame of a captured video. Needs ImageMagick
# (convert), Xvfb, xdotool and ffmpeg.
# Graphics frames become 800x600 with nearest-neighbour scaling: the 4:3
# shape of the window, each pixel three rows high.
# The other editions' pictures come from their tests: docs/web.png and
# docs/web-phone.png from tests/web/page_test.py (--screenshot,
# --phone-screenshot), docs/windows.png from tests/windows/wine_window_test.py
# (--screenshot).
set -euo pipefail
cd "$(dirname "$0")/.."
docs=$PWD/docs
reader=$PWD/build/reader/reader
promo=$PWD/build/promo/promo
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

enlarge() { convert "$1" -filter point -resize 800x600\! "PNG8:$2"; }

# The reader's first page with the fire well alight.
"$reader" --headless --mute --max-frames 400 --shot 400 >/dev/null
enlarge reader-000400.png "$docs/reader.png"

# The promo near the end of a page, when the line below has fully faded in
# and the texture is zoomed in far enough for its pattern to show.
"$promo" --headless --mute --max-frames 1920 --shot 1920 >/dev/null
enlarge promo-001920.png "$docs/promo.png"

# The form half filled in; the run stops where the script runs out.
cat >form.keys <<'KEYS'
150 tap A
200 type "Frostbyte"
+20 tap Enter
+10 type "Aino Lehto"
+20 tap Enter
+10 type "12.04.1981"
+20 tap Enter
+10 type "Harbour Road 7"
+20 tap Enter
+10 type "99120"
+20 tap Enter
+10 type "Harrowmere"
+20 tap Enter
KEYS
"$reader" --headless --mute --keys form.keys --shot 215 >/dev/null 2>&1 || true
enlarge reader-000215.png "$docs/form.png"

# A frame of a video of the reader, 2.5 s into a scrolled run.
printf '80 down Down\n+30 up Down\n+100 tap Escape\n' >tour.keys
"$reader" --headless --keys tour.keys --video-out tour.mkv --video-size 640x480 >/dev/null 2>&1
ffmpeg -v error -ss 2.5 -i tour.mkv -frames:v 1 -y "$docs/reader-video.png"

# In a window on a private Xvfb with a window manager: the reader's frame at
# rest in a 640x480 window, and its end screen held there (also saved by the
# window's own screenshot key, F12, and cropped to its rows).
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>display >/dev/null 2>&1 &
server=$!
for _ in $(seq 50); do [ -s display ] && break; sleep 0.1; done
DISPLAY=:$(cat display)
export DISPLAY SDL_AUDIODRIVER=dummy
evilwm --fn fixed >/dev/null 2>&1 &
manager=$!
grab() {  # title, file: the window's own pixels once it shows that title
  local id
  id=$(xdotool search --sync --name "^$1\$" | head -1)
  sleep 0.5  # the last drawing reaches the server
  xwd -silent -id "$id" | convert xwd:- "$2"
}

"$reader" --scale 2 --mute --trace frames.trace >/dev/null 2>&1 &
program=$!
until [ -f frames.trace ] && [ "$(wc -l <frames.trace)" -ge 400 ]; do sleep 0.1; done
grab "Valdoriel info reader" "$docs/window-reader.png"
kill "$program"
wait "$program" || true

printf '100 down Escape\n+20 up Escape\n' >end.keys
"$reader" --scale 2 --mute --keys end.keys >/dev/null 2>&1 &
program=$!
held="Valdoriel info reader - ended: press a key or close the window"
grab "$held" "$docs/window-end-screen.png"
xdotool search --name "^$held\$" windowfocus --sync key F12
for _ in $(seq 50); do [ -s reader-screenshot-001.png ] && break; sleep 0.1; done
xdotool key Escape
wait "$program"
kill "$manager" "$server"
# The text page's screenshot is 1440x1080: its first ten rows are 432.
convert reader-screenshot-001.png -crop 1440x432+0+0 +repage "PNG8:$docs/end-screen.png"
