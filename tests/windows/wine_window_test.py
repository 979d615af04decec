#!/usr/bin/python3
"""The Windows edition's window under Wine on a private Xvfb: each program
opens its window, draws (a screenshot of the screen shows the picture, not
black), and leaves on Escape (a further key closes the held end screen)
with status 0. Every step waits for its condition; the bounds only keep a
hung run from hanging the test.

usage: wine_window_test.py WINDOWS_BUILD_DIR [--screenshot PNG]
  --screenshot  also keeps the reader's window as PNG (docs/windows.png)"""
import os
import subprocess
import sys
import tempfile
import time

import wine

TITLES = {"reader": "Valdoriel info reader", "promo": "NoRtHeRn StAtIoN promo"}
BOUND = 180  # seconds: only for a hung run


def start_xvfb():
    read, write = os.pipe()
    server = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", "1280x1024x24",
                               "-nolisten", "tcp"], pass_fds=(write,), stderr=subprocess.DEVNULL)
    os.close(write)
    with os.fdopen(read) as f:
        number = f.readline().strip()
    if not number:
        server.kill()
        raise RuntimeError("Xvfb did not start")
    return server, ":" + number


def wait_for(what, condition):
    deadline = time.monotonic() + BOUND
    while time.monotonic() < deadline:
        value = condition()
        if value:
            return value
        time.sleep(0.2)
    raise AssertionError(f"{what}: not within {BOUND} s")


def window_of(title, env):
    found = subprocess.run(["xdotool", "search", "--name", "^" + title + "$"], env=env,
                           capture_output=True, text=True)
    return found.stdout.split()[0] if found.returncode == 0 and found.stdout.split() else None


def screen_pixels(env, window="root"):
    """The screen (or a window) as PPM bytes; None when it cannot be read."""
    shot = subprocess.run(["import", "-window", window, "ppm:-"], env=env, capture_output=True)
    return shot.stdout if shot.returncode == 0 else None


def lit_pixels(data):
    """How many pixels of a PPM picture (every 7th) are not black."""
    if not data:
        return 0
    # P6, width height, maxval, then RGB bytes
    fields, offset = [], 0
    while len(fields) < 4:
        while data[offset:offset + 1].isspace():
            offset += 1
        end = offset
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[offset:end])
        offset = end
    pixels = data[offset + 1:]
    return sum(1 for i in range(0, len(pixels) - 2, 3 * 7) if max(pixels[i:i + 3]) > 24)


def brightness(data):
    return sum(data[len(data) // 8:]) if data else 0


def keep_faded_in(window, env, path):
    """Once the fade-in is over (the window no brighter than the last three
    looks), the window as PNG."""
    looks = []

    def steady():
        looks.append(brightness(screen_pixels(env, window)))
        return len(looks) > 3 and looks[-1] <= max(looks[-4:-1])
    wait_for("the fade-in's end", steady)
    subprocess.run(["convert", "ppm:-", path], input=screen_pixels(env, window), check=True)


def run_program(windows_dir, program, env, screenshot):
    with tempfile.TemporaryDirectory(prefix="valdoriel-wine-window-") as work:
        process = subprocess.Popen(wine.command(windows_dir, program) + ["--scale", "2"], cwd=work, env=env,
                                   stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        try:
            window = wait_for(f"{program}: its window", lambda: window_of(TITLES[program], env))
            # The fade-in over, the picture is lit well beyond the title bar.
            wait_for(f"{program}: a drawn picture", lambda: lit_pixels(screen_pixels(env)) > 20000)
            if screenshot:
                keep_faded_in(window, env, screenshot)
            subprocess.run(["xdotool", "windowfocus", "--sync", window], env=env, check=False)

            def leave():
                if process.poll() is not None:
                    return True
                subprocess.run(["xdotool", "key", "Escape"], env=env, check=False)
                return process.poll() is not None
            wait_for(f"{program}: leaving on Escape", leave)
            out, err = process.communicate(timeout=BOUND)
        finally:
            if process.poll() is None:
                process.kill()
                process.communicate()
        if process.returncode != 0:
            raise AssertionError(f"{program}: exit status {process.returncode}: {err.decode(errors='replace')}")
        print(f"ok   {program}: window {TITLES[program]!r} drew and left on Escape with 0")


def main():
    args = sys.argv[1:]
    screenshot = None
    if "--screenshot" in args:
        at = args.index("--screenshot")
        screenshot = os.path.abspath(args[at + 1])
        del args[at:at + 2]
    windows_dir = os.path.abspath(args[0])
    server, display = start_xvfb()
    try:
        env = {**os.environ, **wine.environment(windows_dir), "DISPLAY": display}
        wine.prepare(windows_dir, {"DISPLAY": display})
        failures = 0
        for program in ("reader", "promo"):
            try:
                run_program(windows_dir, program, env, screenshot if program == "reader" else None)
            except AssertionError as problem:
                failures += 1
                print(f"FAIL {problem}")
    finally:
        wine.finish(windows_dir)
        server.terminate()
        server.wait()
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
