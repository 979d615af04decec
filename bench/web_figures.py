#!/usr/bin/python3
"""Figures of the browser edition, measured (not a test):
  - gzipped size of each program's .wasm and .js;
  - time to the first frame from a local static server, cold cache;
  - frames per second and CPU time of the browser's processes while the
    reader plays with music, against the native window (Xvfb, SDL's dummy
    audio driver) measured in the same run; the same for the promo.

usage: bench/web_figures.py NATIVE_BUILD_DIR WEB_DIR [SECONDS]"""
import gzip
import os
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


def browser_run(server, seconds, program="reader"):
    with cdp.Browser() as browser:
        browser.navigate(server.url + "index.html?program=" + program)
        browser.click_element("overlay")
        browser.wait_for("valdoriel.frame > 140", "the intro", 60)
        pids = tree(browser.process.pid)
        frame0, cpu0, t0 = browser.evaluate("valdoriel.frame"), cpu_seconds(pids), time.monotonic()
        time.sleep(seconds)
        frame1, cpu1, t1 = browser.evaluate("valdoriel.frame"), cpu_seconds(tree(browser.process.pid)), time.monotonic()
        peak = browser.evaluate("valdoriel.audioPeak()")
    return (frame1 - frame0) / (t1 - t0), (cpu1 - cpu0) / (t1 - t0), peak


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
    native_dir, web_dir = sys.argv[1:3]
    seconds = float(sys.argv[3]) if len(sys.argv) > 3 else 10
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


if __name__ == "__main__":
    main()
