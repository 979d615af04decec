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


def main():
    native_dir, windows_dir = (os.path.abspath(p) for p in sys.argv[1:3])
    wine.prepare(windows_dir, {"DISPLAY": ""})
    cases = [case for case in harness_compare.CASES if case[0] not in LEFT_OUT]
    env = {**wine.environment(windows_dir), "DISPLAY": ""}
    failed = harness_compare.compare(native_dir, "wine", lambda program: wine.command(windows_dir, program),
                                     cases, env)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
