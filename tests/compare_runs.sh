#!/usr/bin/env bash
# Records a fixed set of scripted headless runs of both programs (traces,
# shots in graphics and text mode, dumps, WAVs, the application file, exit
# status and output) and compares two such records byte for byte, so that
# a restructuring can show it changed no behaviour.
#
#   compare_runs.sh record BUILD_DIR OUT_DIR
#   compare_runs.sh compare OUT_DIR_A OUT_DIR_B
set -euo pipefail

usage() {
  echo "usage: $0 record BUILD_DIR OUT_DIR | compare DIR_A DIR_B" >&2
  exit 2
}

# run NAME PROGRAM KEYS [extra options...]: one headless run in OUT/NAME.
run() {
  local name=$1 program=$2 keys=$3
  shift 3
  local dir=$out/$name
  mkdir -p "$dir/shots"
  printf '%s\n' "$keys" >"$dir/keys.txt"
  local status=0
  (cd "$dir" && "$build/$program/$program" --headless --keys keys.txt --trace trace.txt \
    --shot-dir shots --dump dump.json --audio-out song.wav "$@" \
    </dev/null >stdout.txt 2>stderr.txt) || status=$?
  echo "$status" >"$dir/status.txt"
}

record() {
  build=$(cd "$1" && pwd)
  mkdir -p "$2"
  out=$(cd "$2" && pwd)

  # Scrolling with momentum, glides, then Escape to the end screen (text mode shots).
  run reader_scroll reader "80 down Down
+20 up Down
+10 down Up
+5 up Up
+60 tap PageDown
+60 tap PageDown
+60 tap PageUp
+60 tap End
+200 tap Home
+200 tap Escape" --shot 1,50,100,150-152,300,500,700,all --max-frames 1200

  # The form filled in to the end: HANDLE.APL is written, then Escape.
  run reader_form reader "70 tap A
80 type \"Quill\"
95 tap Enter
105 type \"Mira Holt\"
124 tap Enter
134 type \"03-04-79\"
152 tap Enter
162 type \"12 Lantern Row\"
186 tap Enter
196 type \"4471\"
210 tap Enter
220 type \"Brackwater\"
240 tap Enter
250 type \"Nowhere\"
267 tap Enter
277 type \"+99-21-5550199\"
301 tap Enter
311 tap Enter
321 type \"quill@valdoriel.invalid\"
354 tap Enter
364 type \"P133, 16 MB\"
385 tap Enter
395 tap Enter
405 tap Enter
415 type \"none\"
429 tap Enter
439 tap N
449 tap Space
459 tap Enter
469 tap Space
479 tap Enter
489 type \"Pascal\"
505 tap Enter
515 tap Enter
+40 tap Enter
+40 tap Enter
+40 tap Enter
+60 tap Escape" --shot 72,100,300,516-520,560,600 --max-frames 1500

  # The form aborted, then the reader left with Escape.
  run reader_abort reader "70 tap A
+10 type \"a handle\"
+30 tap Escape
+5 tap n
+5 tap Backspace
+5 tap Escape
+5 tap Y
+60 tap Escape" --shot 75,110,120,130,150 --max-frames 800

  # The whole run to the end screen and the exit with every shot.
  run reader_end reader "150 tap Escape
+300 tap Space" --shot all --max-frames 700

  # The promo through several pages, then Escape to the closing text.
  run promo_pages promo "1400 tap Escape
+200 tap Space" --shot 1,2,100,400,700,1000,1300,1390-1400,all --max-frames 1800
  run promo_banner promo "200 tap Escape" --shot 10,100,all --max-frames 600 /#

  # Plain printing: the info text, the usage, and the info text on a
  # terminal (ANSI colours) through a pseudo-terminal.
  mkdir -p "$out/printing"
  "$build/reader/reader" --text >"$out/printing/text.txt" 2>&1 || echo "$?" >>"$out/printing/text.txt"
  "$build/reader/reader" --help >"$out/printing/reader_help.txt" 2>&1 || true
  "$build/promo/promo" --help >"$out/printing/promo_help.txt" 2>&1 || true
  "$build/reader/reader" --bogus >"$out/printing/bad_option.txt" 2>&1 || echo "$?" >>"$out/printing/bad_option.txt"
  if command -v script >/dev/null; then
    script -qec "$build/reader/reader --text" /dev/null >"$out/printing/text_tty.txt" </dev/null || true
    (cd "$out/reader_end" && script -qec "$build/reader/reader --headless --keys keys.txt --max-frames 700" \
      /dev/null >"$out/printing/end_tty.txt" </dev/null) || true
  fi

  # Too little memory for the work areas, with a trace.
  run reader_memory reader "10 tap Escape" --mem-limit 1000
  run promo_memory promo "10 tap Escape" --mem-limit 1000

  echo "recorded $(find "$out" -type f | wc -l) files in $out"
}

compare() {
  if diff -r "$1" "$2" >/dev/null; then
    echo "identical: $(find "$1" -type f | wc -l) files"
  else
    diff -rq "$1" "$2" | head -20
    echo "DIFFERENT" >&2
    exit 1
  fi
}

case "${1:-}" in
  record) [ $# -eq 3 ] || usage; record "$2" "$3" ;;
  compare) [ $# -eq 3 ] || usage; compare "$2" "$3" ;;
  *) usage ;;
esac
