#!/usr/bin/python3
"""Figures of the browser edition, measured (not a test):
  - gzipped size of each program's .wasm and .js;
  - time to the first frame from a local static server, cold cache;
  - frames per second and CPU time of the browser's processes while the
    reader plays with music, against the native window (Xvfb, SDL's dummy
    audio driver) measured in the same run; the same for the promo;
  - the browser's CPU while the page waits for the click, and after the
    promo has ended (from 10 s after its end, once the browser has settled);
  - with --against OLD_WEB_DIR (once or more): the promo's CPU on this page
    and on the old ones, in turn, RUNS times each (the machine's load
    varies), medians and ranges; and in the same turns the canvas alone
    (bench/canvas_floor.html: the page's canvas size shown 70 times a
    second, nothing computed), the floor under any page's figure.

usage: bench/web_figures.py NATIVE_BUILD_DIR WEB_DIR [SECONDS] [--against OLD_WEB_DIR]... [--runs RUNS]"""
import gzip
import os
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "web"))
import cdp  # noqa: E402
from page_test import Server  # noqa: E402

TICKS = os.sysconf("SC_CLK_TCK")


def tree(pid):
    """`pid` and all its descendants."""
    children = {}
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                with open(f"/proc/{entry}/stat") as f:
                    fields = f.read().rsplit(")", 1)[1].split()
                children.setdefault(int(fields[1]), []).append(int(entry))
            except OSError:
                pass
    found, todo = [], [pid]
    while todo:
        p = todo.pop()
        found.append(p)
        todo.extend(children.get(p, []))
    return found


def cpu_seconds(pids):
    total = 0
    for p in pids:
        try:
            with open(f"/proc/{p}/stat") as f:
                fields = f.read().rsplit(")", 1)[1].split()
            total += int(fields[11]) + int(fields[12])
        except OSError:
            pass
    return total / TICKS


def sizes(web_dir):
    print("| file | bytes | gzipped |")
    print("|---|---:|---:|")
    for name in sorted(os.listdir(web_dir)):
        with open(os.path.join(web_dir, name), "rb") as f:
            data = f.read()
        print(f"| {name} | {len(data)} | {len(gzip.compress(data, 9))} |")


def first_frame(server, tries=3):
    results = []
    for _ in range(tries):
        with cdp.Browser() as browser:
            browser.navigate(server.url + "index.html")
            browser.click_element("overlay")
            browser.wait_for("valdoriel.firstFrameAt !== undefined", "the first frame", 60)
            results.append(browser.evaluate(
                "[valdoriel.firstFrameAt, valdoriel.firstFrameAt - valdoriel.startedAt]"))
    results.sort()
    load, after_click = results[len(results) // 2]
    print(f"time to first frame (median of {tries}, fresh profile): {load:.0f} ms from navigation "
          f"(page load and click included), {after_click:.0f} ms from the click")


def browser_cpu(browser, seconds):
    """The share of one core that all the browser's processes use."""
    cpu0, t0 = cpu_seconds(tree(browser.process.pid)), time.monotonic()
    time.sleep(seconds)
    return (cpu_seconds(tree(browser.process.pid)) - cpu0) / (time.monotonic() - t0)


def frames_and_cpu(browser, seconds, counter):
    """Frames a second, by the page's `counter`, and the browser's CPU."""
    frame0, t0 = browser.evaluate(counter), time.monotonic()
    cpu = browser_cpu(browser, seconds)
    frame1, t1 = browser.evaluate(counter), time.monotonic()
    return (frame1 - frame0) / (t1 - t0), cpu


def browser_run(server, seconds, program="reader"):
    with cdp.Browser() as browser:
        browser.navigate(server.url + "index.html?program=" + program)
        browser.click_element("overlay")
        browser.wait_for("valdoriel.frame > 140", "the intro", 60)
        fps, cpu = frames_and_cpu(browser, seconds, "valdoriel.frame")
        # the page makes the tests' analyser on the first call: it needs a
        # moment of sound before it reads any
        browser.evaluate("valdoriel.audioPeak()")
        time.sleep(0.5)
        peak = browser.evaluate("valdoriel.audioPeak()")
    return fps, cpu, peak


def idle_and_after_end(server, seconds):
    """The browser's CPU while the page waits for the click, and after the
    promo has ended by Escape (from 10 s after its end)."""
    with cdp.Browser() as browser:
        browser.navigate(server.url + "index.html?program=promo")
        # (a page from before the progress line loads the program on the click)
        browser.wait_for("!document.getElementById('progress') || "
                         "document.getElementById('progress').textContent === 'the promo is ready'", "the promo", 60)
        time.sleep(5)
        idle = browser_cpu(browser, seconds)
        browser.click_element("overlay")
        browser.wait_for("valdoriel.frame > 140", "the intro", 60)
        browser.tap("Escape", "Escape", 27)
        browser.wait_for("valdoriel.ended", "the promo to end", 60)
        time.sleep(10)
        return idle, browser_cpu(browser, seconds)


def canvas_size(server):
    """The page's canvas in device pixels, in the browser the runs use."""
    with cdp.Browser() as browser:
        browser.navigate(server.url + "index.html?program=promo")
        browser.click_element("overlay")
        browser.wait_for("valdoriel.frame > 10", "the first frames", 60)
        return browser.evaluate("[valdoriel.shown().width, valdoriel.shown().height]")


def floor_run(server, seconds, size):
    with cdp.Browser() as browser:
        browser.navigate(server.url + f"canvas_floor.html?size={size[0]}x{size[1]}")
        browser.wait_for("window.shownFrames > 140", "the canvas's first frames", 60)
        return frames_and_cpu(browser, seconds, "window.shownFrames")


def against(native_dir, web_dir, old_dirs, seconds, runs):
    """The promo on the old pages and on this one, and the canvas alone, in turn."""
    pages = [(f"old {i + 1}" if len(old_dirs) > 1 else "old", d) for i, d in enumerate(old_dirs)]
    pages.append(("new", web_dir))
    servers = {name: Server(os.path.abspath(path)) for name, path in pages}
    floor_server = Server(os.path.dirname(os.path.abspath(__file__)))
    size = canvas_size(servers["new"])
    figures = {name: {"cpu": [], "fps": [], "idle": [], "end": []} for name in servers}
    floor = {"cpu": [], "fps": []}
    loads = []
    for run in range(runs):
        turn = list(servers.items()) + [("canvas alone", None)]
        for name, server in (turn if run % 2 == 0 else reversed(turn)):
            if server is None:
                fps, cpu = floor_run(floor_server, seconds, size)
                floor["cpu"].append(cpu)
                floor["fps"].append(fps)
                print(f"  run {run + 1} canvas alone: {100 * cpu:.1f}% at {fps:.1f} frames/s", flush=True)
                continue
            fps, cpu, _ = browser_run(server, seconds, "promo")
            idle, end = idle_and_after_end(server, seconds)
            for key, value in (("cpu", cpu), ("fps", fps), ("idle", idle), ("end", end)):
                figures[name][key].append(value)
            loads.append(os.getloadavg()[0])
            print(f"  run {run + 1} {name}: promo {100 * cpu:.1f}% at {fps:.1f} frames/s; "
                  f"idle {100 * idle:.1f}%, after the end {100 * end:.1f}% (load {loads[-1]:.1f})", flush=True)
    for server in list(servers.values()) + [floor_server]:
        server.close()
    def cell(values, scale=100, digits=1):
        values = [scale * v for v in values]
        return f"{statistics.median(values):.{digits}f} [{min(values):.{digits}f}–{max(values):.{digits}f}]"
    print(f"\npromo, whole browser, {seconds:.0f} s a run, {runs} runs each, in turn; median [range]; "
          f"load average {min(loads):.1f}–{max(loads):.1f}:")
    print("| page | CPU (share of one core) | frames/s | waiting for the click | after the end |")
    print("|---|---:|---:|---:|---:|")
    for name, path in pages:
        f = figures[name]
        print(f"| {name} ({path}) | {cell(f['cpu'])}% | {cell(f['fps'], 1)} | {cell(f['idle'])}% | {cell(f['end'])}% |")
    print(f"| the canvas alone ({size[0]}x{size[1]}) | {cell(floor['cpu'])}% | {cell(floor['fps'], 1)} | | |")
    new = statistics.median(figures["new"]["cpu"])
    for name, _ in pages[:-1]:
        old = statistics.median(figures[name]["cpu"])
        print(f"new/{name} (medians): {new / old:.2f}; the canvas alone/{name}: "
              f"{statistics.median(floor['cpu']) / old:.2f}")


def native_run(native_dir, seconds):
    with tempfile.TemporaryDirectory() as work:
        trace = os.path.join(work, "trace.txt")
        env = {**os.environ, "SDL_AUDIODRIVER": "dummy"}
        process = subprocess.Popen(["xvfb-run", "-a", os.path.join(native_dir, "reader", "reader"),
                                    "--trace", trace, "--no-hold"], env=env,
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            deadline = time.monotonic() + 60
            while (not os.path.exists(trace) or sum(1 for _ in open(trace)) < 140) and time.monotonic() < deadline:
                time.sleep(0.1)
            pids = [p for p in tree(process.pid)
                    if open(f"/proc/{p}/comm").read().strip() == "reader"]
            frame0, cpu0, t0 = sum(1 for _ in open(trace)), cpu_seconds(pids), time.monotonic()
            time.sleep(seconds)
            frame1, cpu1, t1 = sum(1 for _ in open(trace)), cpu_seconds(pids), time.monotonic()
        finally:
            for p in reversed(tree(process.pid)):
                try:
                    os.kill(p, 15)
                except OSError:
                    pass
            process.wait()
    return (frame1 - frame0) / (t1 - t0), (cpu1 - cpu0) / (t1 - t0)


def main():
    arguments = sys.argv[1:]
    options = {"--against": [], "--runs": ["3"]}
    for name in options:
        given = []
        while name in arguments:
            at = arguments.index(name)
            given.append(arguments[at + 1])
            del arguments[at:at + 2]
        options[name] = given or options[name]
    native_dir, web_dir = arguments[:2]
    seconds = float(arguments[2]) if len(arguments) > 2 else 10
    if options["--against"]:
        against(native_dir, web_dir, options["--against"], seconds, int(options["--runs"][-1]))
        return
    sizes(web_dir)
    server = Server(os.path.abspath(web_dir))
    first_frame(server)
    fps, cpu, peak = browser_run(server, seconds)
    promo_fps, promo_cpu, promo_peak = browser_run(server, seconds, "promo")
    server.close()
    native_fps, native_cpu = native_run(native_dir, seconds)
    print(f"\nreader with music, {seconds:.0f} s after the intro:")
    print("| | frames/s | CPU (share of one core) |")
    print("|---|---:|---:|")
    print(f"| headless chromium, all its processes (peak level {peak:.2f}) | {fps:.1f} | {100 * cpu:.0f}% |")
    print(f"| native window (Xvfb, SDL dummy audio) | {native_fps:.1f} | {100 * native_cpu:.0f}% |")
    print(f"\npromo, {seconds:.0f} s after 140 frames: headless chromium {promo_fps:.1f} frames/s, "
          f"{100 * promo_cpu:.0f}% of a core (peak level {promo_peak:.2f})")
    server = Server(os.path.abspath(web_dir))
    idle, end = idle_and_after_end(server, seconds)
    server.close()
    print(f"the whole browser waiting for the click: {100 * idle:.1f}% of a core; "
          f"from 10 s after the promo's end: {100 * end:.1f}%")


if __name__ == "__main__":
    main()
