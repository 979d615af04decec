#!/usr/bin/python3
"""The Windows edition's headless harness under Wine against the native
build: the same scripted runs as the Node.js harness's test must leave the
same exit status, output, traces, shots, dumps, application files and WAV
files, byte for byte (tests/web/harness_compare.py).

usage: wine_cli_test.py NATIVE_BUILD_DIR WINDOWS_BUILD_DIR (build-win, from windows/build.sh)"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "web"))
import harness_compare  # noqa: E402
import wine  # noqa: E402

# Windows has no /dev/full to fill: the full disk is the native tests' to show.
LEFT_OUT = {"reader-dump-disk-full"}
# Names beyond ASCII reach the files whole. (Under a UTF-8 locale Wine's
# code page is UTF-8 already; on Windows the manifest makes it so.)
WINDOWS_CASES = [
    ("reader-names-beyond-ascii", "reader", harness_compare.scripts.OUTRO,
     ["--max-frames", "300", "--trace", "träce-ü.txt", "--dump", "dümp-ß.json", "--audio-out", "músic.wav"],
     0, ["träce-ü.txt", "dümp-ß.json", "músic.wav"]),
]


def main():
    native_dir, windows_dir = (os.path.abspath(p) for p in sys.argv[1:3])
    wine.prepare(windows_dir, {"DISPLAY": ""})
    cases = [case for case in harness_compare.CASES if case[0] not in LEFT_OUT] + WINDOWS_CASES
    # Wine reads the command line's bytes as UTF-8 under a UTF-8 locale.
    env = {**wine.environment(windows_dir), "DISPLAY": "", "LANG": "C.UTF-8"}
    try:
        failed = harness_compare.compare(native_dir, "wine", lambda program: wine.command(windows_dir, program),
                                         cases, env)
    finally:
        wine.finish(windows_dir)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
