"""The headless harness of another build against the native build: the
same scripted runs must leave the same exit status, output, traces, shots,
dumps, application files and WAV files, byte for byte. Used by the Node.js
harness's test (node_cli_test.py) and the Windows edition's under Wine
(tests/windows/wine_cli_test.py)."""
import os
import subprocess
import tempfile

import scripts

# name, program, key script (None: none), arguments, expected exit status,
# files the run must leave
CASES = [
    ("reader-scroll", "reader", scripts.SCROLL,
     ["--max-frames", "700", "--trace", "trace.txt", "--shot", "150,300,450,690", "--dump", "dump.json"],
     0, ["trace.txt", "reader-000150.png", "reader-000690.png", "dump.json"]),
    ("reader-outro-end-screen", "reader", scripts.OUTRO,
     ["--trace", "trace.txt", "--shot", "all", "--dump", "dump.json"], 0,
     ["trace.txt", "reader-000080.png", "dump.json"]),
    ("reader-form", "reader", scripts.form_script(),
     ["--max-frames", "4000", "--trace", "trace.txt", "--shot", "100,400", "--dump", "dump.json"], 0,
     ["QUILL.APL", "trace.txt", "dump.json"]),
    ("reader-music", "reader", scripts.OUTRO, ["--audio-out", "music.wav", "--dump", "dump.json"], 0,
     ["music.wav"]),
    ("reader-music-woody", "reader", scripts.OUTRO, ["--opl", "woody", "--audio-out", "music.wav"], 0,
     ["music.wav"]),
    ("promo-music-mame", "promo", scripts.PROMO_ESCAPE, ["--opl", "mame", "--audio-out", "music.wav"], 0,
     ["music.wav"]),
    ("promo-pages", "promo", None,
     ["--max-frames", "1500", "--trace", "trace.txt", "--shot", "100,700,1400", "--dump", "dump.json"], 0,
     ["trace.txt", "promo-000700.png", "dump.json"]),
    ("promo-escape-closing", "promo", scripts.PROMO_ESCAPE,
     ["--trace", "trace.txt", "--dump", "dump.json", "--audio-out", "music.wav"], 0,
     ["trace.txt", "dump.json", "music.wav"]),
    ("promo-banner", "promo", None, ["/#", "--max-frames", "5"], 0, []),
    ("reader-script-used-up", "reader", "70 tap A\n", ["--trace", "trace.txt"], 3, ["trace.txt"]),
    ("reader-bad-option", "reader", None, ["--frobnicate"], 2, []),
    ("reader-missing-shot-dir", "reader", None, ["--shot-dir", "missing", "--shot", "5"], 2, []),
    ("reader-dump-disk-full", "reader", None, ["--dump", "/dev/full", "--max-frames", "3"], 74, []),
]


def run(command, directory, env=None):
    result = subprocess.run(command, cwd=directory, capture_output=True, timeout=600,
                            env={**os.environ, "NO_COLOR": "1", **(env or {})})
    return result.returncode, result.stdout, result.stderr


def files_in(directory):
    found = {}
    for name in sorted(os.listdir(directory)):
        with open(os.path.join(directory, name), "rb") as f:
            found[name] = f.read()
    return found


def compare(native_dir, label, command_of, cases=None, env=None):
    """Runs each case natively and with command_of(program) (a command as
    a list) under `env`; prints one line per case, returns how many failed."""
    cases = CASES if cases is None else cases
    failures = 0
    with tempfile.TemporaryDirectory(prefix=f"valdoriel-{label}-") as work:
        for name, program, keys, args, status, expected in cases:
            outcome = {}
            for side, command, side_env in (("native", [os.path.join(native_dir, program, program)], None),
                                            (label, command_of(program), env)):
                directory = os.path.join(work, name, side)
                os.makedirs(directory)
                full = list(args)
                if keys is not None:
                    with open(os.path.join(directory, "keys.txt"), "w") as f:
                        f.write(keys)
                    full = ["--headless", "--keys", "keys.txt"] + full
                elif "--frobnicate" not in full:
                    full = ["--headless"] + full
                code, out, err = run(command + full, directory, side_env)
                outcome[side] = (code, out, err, files_in(directory))
            native, other = outcome["native"], outcome[label]
            problems = []
            if native[0] != status:
                problems.append(f"native exit status {native[0]}, expected {status}")
            for f in expected:
                if f not in native[3]:
                    problems.append(f"native run left no {f}")
            for what, index in (("exit status", 0), ("standard output", 1), ("standard error", 2)):
                if native[index] != other[index]:
                    problems.append(f"{what} differs: native {native[index]!r:.200} {label} {other[index]!r:.200}")
            if sorted(native[3]) != sorted(other[3]):
                problems.append(f"files differ: native {sorted(native[3])} {label} {sorted(other[3])}")
            for f in sorted(set(native[3]) & set(other[3])):
                if native[3][f] != other[3][f]:
                    problems.append(f"{f} differs")
            if problems:
                failures += 1
                print(f"FAIL {name}: " + "; ".join(problems))
            else:
                print(f"ok   {name} ({len(native[3])} files equal)")
    if failures:
        print(f"{failures} of {len(cases)} {label} harness cases failed")
    return failures
