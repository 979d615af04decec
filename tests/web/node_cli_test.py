#!/usr/bin/python3
"""The Node.js harness of the browser edition against the native build:
the same scripted runs must leave the same exit status, output, traces,
shots, dumps, application files and WAV files, byte for byte
(harness_compare.py).

usage: node_cli_test.py NATIVE_BUILD_DIR CLI_DIR (build-web-cli, from web/build.sh)"""
import os
import sys

import harness_compare


def main():
    native_dir, web_dir = (os.path.abspath(p) for p in sys.argv[1:3])
    failed = harness_compare.compare(native_dir, "node",
                                     lambda program: ["node", os.path.join(web_dir, program + "-cli.js")])
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
