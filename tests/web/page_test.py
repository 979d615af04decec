#!/usr/bin/python3
"""The browser edition in Debian's chromium, headless, driven through the
DevTools protocol: the page served by a plain static server, started by a
click, played with keys, heard, ended, run again; its test mode's picture
against the native shots; the form's download against the native file; and
the page without WebAssembly.

usage: page_test.py NATIVE_BUILD_DIR WEB_DIR [--screenshot PNG] [--phone-screenshot PNG]
                    [--only CASE,...]"""
import base64
import functools
import http.server
import os
import re
import struct
import subprocess
import sys
import tempfile
import threading
import time
import traceback
import urllib.parse
import zlib

import cdp
import scripts

FRAME_MS = 1000 / 70


def read_png(path):
    """(width, height, RGBA bytes) of an 8-bit indexed or RGB PNG."""
    with open(path, "rb") as f:
        data = f.read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", path
    pos, idat, palette = 8, b"", None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        pos += 12 + length
        if kind == b"IHDR":
            width, height, depth, colour = struct.unpack(">IIBB", body[:10])
            assert depth == 8 and colour in (2, 3), (path, depth, colour)
        elif kind == b"PLTE":
            palette = body
        elif kind == b"IDAT":
            idat += body
    channels = 1 if colour == 3 else 3
    stride = width * channels
    raw = zlib.decompress(idat)
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - channels] if i >= channels else 0
            b = previous[i]
            c = previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + a) & 255
            elif kind == 2:
                line[i] = (line[i] + b) & 255
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(line)
        previous = line
    rgba = bytearray()
    for line in rows:
        for x in range(width):
            if channels == 1:
                rgba += palette[line[x] * 3:line[x] * 3 + 3] + b"\xff"
            else:
                rgba += line[x * 3:x * 3 + 3] + b"\xff"
    return width, height, bytes(rgba)


class Server:
    """A plain static server of the web folder, on a free port."""

    def __init__(self, directory):
        class Quiet(http.server.SimpleHTTPRequestHandler):
            def log_message(self, *args):
                pass
        class Tolerant(http.server.ThreadingHTTPServer):
            # A browser closed in the middle of a download is no fault.
            def handle_error(self, request, client_address):
                if not isinstance(sys.exc_info()[1], ConnectionError):
                    super().handle_error(request, client_address)
        handler = functools.partial(Quiet, directory=directory)
        self.httpd = Tolerant(("127.0.0.1", 0), handler)
        self.url = f"http://127.0.0.1:{self.httpd.server_address[1]}/"
        threading.Thread(target=self.httpd.serve_forever, daemon=True).start()

    def close(self):
        self.httpd.shutdown()
        self.httpd.server_close()


def run_native(native_dir, program, keys, args, directory):
    os.makedirs(directory, exist_ok=True)
    with open(os.path.join(directory, "keys.txt"), "w") as f:
        f.write(keys)
    subprocess.run([os.path.join(native_dir, program, program), "--headless", "--keys", "keys.txt", *args],
                   cwd=directory, check=True, capture_output=True, timeout=300)


def page_pixels(browser, expression):
    """(width, height, RGBA bytes) of the page's {width, height, data} that
    `expression` gives."""
    value = browser.evaluate(f"""(() => {{
        const pixels = {expression};
        let text = '';
        for (let i = 0; i < pixels.data.length; i += 8192)
          text += String.fromCharCode.apply(null, pixels.data.subarray(i, i + 8192));
        return [pixels.width, pixels.height, btoa(text)];
    }})()""")
    return value[0], value[1], base64.b64decode(value[2])


def canvas_pixels(browser):
    """The picture the page drew last, at its own size."""
    return page_pixels(browser, "valdoriel.picture()")


def shown_canvas(browser):
    """What the visible canvas holds."""
    return page_pixels(browser, "valdoriel.shown()")


def scaling_axis(source, output):
    """For each output pixel along one axis: the two source pixels that a
    linear filter reads from the picture enlarged by the smallest whole
    multiple that covers the output, and the second one's weight in 256ths."""
    factor = max(1, -(-output // source))
    scaled = source * factor
    taps = []
    for i in range(output):
        numerator, denominator = (2 * i + 1) * scaled - output, 2 * output
        at, weight = 0, 0
        if numerator > 0:
            at = numerator // denominator
            weight = (numerator % denominator * 256 + denominator // 2) // denominator
        if weight == 256:
            at, weight = at + 1, 0
        first, second = at // factor, min(at + 1, scaled - 1) // factor
        taps.append((first, second, weight if first != second else 0))
    return taps


def blend(a, b, weight):
    return bytes((x * (256 - weight) + y * weight + 128) >> 8 for x, y in zip(a, b))


def assert_shown_scaled(browser, picture, step=(5, 7)):
    """The visible canvas shows the picture enlarged by whole pixels, then
    linearly down to the canvas's size, as the window does: checked at every
    5th column of every 7th row."""
    width, height, shown = shown_canvas(browser)
    source_width, source_height, pixels = picture
    columns, rows = scaling_axis(source_width, width), scaling_axis(source_height, height)
    def across(row, x):
        first, second, weight = columns[x]
        at = row * source_width
        return blend(pixels[(at + first) * 4:(at + first) * 4 + 4], pixels[(at + second) * 4:(at + second) * 4 + 4],
                     weight)
    wrong = 0
    for y in range(0, height, step[1]):
        upper, lower, weight = rows[y]
        for x in range(0, width, step[0]):
            if shown[(y * width + x) * 4:(y * width + x) * 4 + 4] != blend(across(upper, x), across(lower, x), weight):
                wrong += 1
    assert wrong == 0, f"{wrong} pixels of the {width}x{height} canvas differ from the scaled picture"


# --- the cases ---------------------------------------------------------------


def test_mode_pictures(browser, server, native_dir, work):
    """In test mode the page's picture at the last frame equals the native
    shot of that frame, pixel for pixel, and the canvas shows it scaled as
    the window does, on whole device pixels; also in a browser without
    OffscreenCanvas (the canvas drawn directly)."""
    cases = [("reader", scripts.SCROLL, 450, True), ("reader", scripts.SCROLL, 61, True), ("promo", "", 700, True),
             ("promo", "", 300, False)]
    for program, keys, frame, offscreen in cases:
        directory = os.path.join(work, f"shot-{program}-{frame}")
        run_native(native_dir, program, keys, ["--shot", str(frame), "--max-frames", str(frame)], directory)
        expected = read_png(os.path.join(directory, f"{program}-{frame:06d}.png"))
        query = urllib.parse.urlencode({"program": program, "test": "1", "keys": keys, "frames": frame})
        blocker = None if offscreen else browser.send(
            "Page.addScriptToEvaluateOnNewDocument", source="delete HTMLCanvasElement.prototype.transferControlToOffscreen;")
        try:
            browser.navigate(server.url + "index.html?" + query)
            assert browser.evaluate("valdoriel.offscreen") == offscreen
        finally:
            if blocker:
                browser.send("Page.removeScriptToEvaluateOnNewDocument", identifier=blocker["identifier"])
        browser.wait_for("valdoriel.ended", f"{program} to end at frame {frame} in test mode", 120)
        assert browser.evaluate("valdoriel.status") == 0
        assert browser.evaluate("valdoriel.frame") == frame, browser.evaluate("valdoriel.frame")
        shown = canvas_pixels(browser)
        assert shown[:2] == expected[:2], (shown[:2], expected[:2])
        differing = sum(1 for i in range(0, len(shown[2]), 4) if shown[2][i:i + 4] != expected[2][i:i + 4])
        assert differing == 0, f"{program} frame {frame}: {differing} pixels differ from the native shot"
        assert_shown_scaled(browser, shown)
        assert browser.evaluate("""(() => {
            const box = document.getElementById('screen').getBoundingClientRect(), shown = valdoriel.shown();
            const ratio = devicePixelRatio, whole = (v) => Math.abs(v * ratio - Math.round(v * ratio)) < 0.01;
            return whole(box.left) && whole(box.top) && Math.abs(box.width * ratio - shown.width) < 0.01 &&
              Math.abs(box.height * ratio - shown.height) < 0.01; })()"""), \
            "the canvas is not shown pixel for pixel on whole device pixels"


def native_form_file(native_dir, work):
    keys = scripts.form_script()
    native = os.path.join(work, "form-native")
    if not os.path.exists(os.path.join(native, "QUILL.APL")):
        run_native(native_dir, "reader", keys, ["--max-frames", "4000"], native)
    with open(os.path.join(native, "QUILL.APL"), "rb") as f:
        return f.read()


def test_form_file_test_mode(browser, server, native_dir, work):
    """In test mode the form's file stays in the page with the native file's
    bytes, and nothing downloads without a click on its link."""
    expected = native_form_file(native_dir, work)
    downloads = os.path.join(work, "downloads-test-mode")
    os.makedirs(downloads)
    browser.send("Page.setDownloadBehavior", behavior="allow", downloadPath=downloads)
    query = urllib.parse.urlencode({"program": "reader", "test": "1", "keys": scripts.form_script(),
                                    "frames": 4000})
    browser.navigate(server.url + "index.html?" + query)
    browser.wait_for("valdoriel.ended", "the form's run to end in test mode", 120)
    held = browser.evaluate("valdoriel.fileBase64('QUILL.APL')")
    assert held is not None, "the page holds no QUILL.APL"
    assert base64.b64decode(held) == expected, "the page's QUILL.APL differs from the native one"
    assert browser.evaluate("document.getElementById('download').textContent") == "download QUILL.APL"
    assert os.listdir(downloads) == [], f"downloaded without a gesture: {os.listdir(downloads)}"
    browser.click_element("download")
    path = os.path.join(downloads, "QUILL.APL")
    browser._wait(lambda: os.path.exists(path) and open(path, "rb").read() == expected,
                  "QUILL.APL to download from its link with the native bytes", 60)


def test_real_time(browser, server, native_dir, work, screenshot=None):
    """Click to start; 70 frames a second; music after the intro; keys move
    the text and stay from the browser; Escape leads to the end screen;
    run again."""
    browser.navigate(server.url + "index.html")
    assert browser.evaluate("!document.getElementById('overlay').hidden"), "no start overlay"
    assert browser.evaluate("document.getElementById('overlay').textContent") == \
        "click or press a key to start"
    assert browser.evaluate("valdoriel.frame") == 0, "the program ran before the click"
    browser.click_element("overlay")
    browser.wait_for("valdoriel.frame > 140", "the reader's intro to pass", 60)
    assert browser.evaluate("document.getElementById('overlay').hidden")
    # The pace: the typical time between two presents, and the best second
    # (a busy machine may stall the browser now and then).
    browser.wait_for("valdoriel.frame > 500", "500 frames", 60)
    times = browser.evaluate("valdoriel.presents.slice(-350)")
    intervals = sorted(b - a for a, b in zip(times, times[1:]))
    median = intervals[len(intervals) // 2]
    best = max(sum(1 for t in times if start <= t < start + 1000) for start in times if start + 1000 <= times[-1])
    mean = 1000 * (len(times) - 1) / (times[-1] - times[0])
    print(f"     real time: median frame time {median:.2f} ms, best second {best} frames, "
          f"mean {mean:.1f} frames/s over {len(times) - 1} frames")
    assert abs(median - FRAME_MS) < 1.5, f"median frame time {median:.2f} ms"
    assert best >= 68, f"at best {best} frames in a second"
    # Sound: the graph runs and carries the music.
    assert browser.evaluate("valdoriel.audio && valdoriel.audio.context.state") == "running"
    browser.wait_for("valdoriel.audioPeak() > 0.01", "the music to be heard", 30)
    # The ring the page tops up as it shows frames never ran dry for long
    # (a stalled browser may starve it a moment) and holds about a burst of
    # the audio device and a little, not more.
    ring = browser.evaluate("valdoriel.audioGaps()")
    rate = browser.evaluate("valdoriel.audio.context.sampleRate")
    print(f"     sound: {ring['gaps']} of {ring['quanta']} quanta short, {ring['filled'] / rate:.3f} s in the ring")
    assert ring["quanta"] > 1000, f"only {ring['quanta']} quanta played"
    assert ring["gaps"] <= ring["quanta"] // 50, f"{ring['gaps']} of {ring['quanta']} quanta short"
    assert ring["filled"] < 0.3 * rate, f"{ring['filled']} frames in the ring"
    if screenshot:
        browser.screenshot(screenshot)
    # Keys: End glides to the end of the text; the page itself never scrolls.
    before = canvas_pixels(browser)[2]
    browser.tap("End", "End", 35)
    browser.tap("Space", " ", 32, text=" ")
    browser.tap("ArrowDown", "ArrowDown", 40)
    frame = browser.evaluate("valdoriel.frame")
    browser.wait_for(f"valdoriel.frame > {frame + 140}", "two seconds of frames", 30)
    assert canvas_pixels(browser)[2] != before, "End did not move the text"
    assert browser.evaluate("window.scrollY") == 0, "the page scrolled"
    # Escape: the outro, then the end screen on the text page, and run again.
    browser.tap("Escape", "Escape", 27)
    browser.wait_for("valdoriel.ended", "the reader to end after Escape", 60)
    assert browser.evaluate("valdoriel.status") == 0
    width, height, pixels = canvas_pixels(browser)
    assert (width, height) == (720, 400), "the end screen is not the text page"
    assert any(pixels[i] > 64 for i in range(0, len(pixels), 4)), "the end screen is blank"
    assert browser.evaluate("!document.getElementById('after').hidden")
    frames = browser.evaluate("valdoriel.frame")
    browser.click_element("again")
    browser.wait_for("valdoriel.running && valdoriel.frame > 20", "the reader to run again", 60)


def test_real_time_script(browser, server, native_dir, work):
    """A key script plays in real time as well: Escape after the intro ends
    the reader with no key pressed in the page."""
    query = urllib.parse.urlencode({"program": "reader", "keys": scripts.OUTRO})
    browser.navigate(server.url + "index.html?" + query)
    browser.click_element("overlay")
    browser.wait_for("valdoriel.ended", "the scripted Escape to end the reader", 60)
    assert browser.evaluate("valdoriel.status") == 0
    assert 80 <= browser.evaluate("valdoriel.frame") < 400, browser.evaluate("valdoriel.frame")


def test_promo_closing(browser, server, native_dir, work):
    """The promo's closing message stays on the text page in the canvas."""
    browser.navigate(server.url + "index.html?program=promo")
    browser.tap("Space", " ", 32, text=" ")  # a key starts it as well as a click
    browser.wait_for("valdoriel.frame > 100", "the promo to run", 60)
    browser.tap("Escape", "Escape", 27)
    browser.wait_for("valdoriel.ended", "the promo to end after Escape", 60)
    width, height, pixels = canvas_pixels(browser)
    assert (width, height) == (720, 400)
    # The message fills the top two rows (32 pixel rows) and nothing else.
    lit = [y for y in range(height) if any(pixels[(y * width + x) * 4] > 64 for x in range(width))]
    assert lit and lit[0] < 16 and lit[-1] < 32, f"lit rows {lit[:3]}..{lit[-3:]}"
    # The held end screen is drawn again at a new size, after the program has
    # returned; on a large screen the program scales no more than 1600x1200
    # pixels (the browser enlarges the rest).
    try:
        for width, height, ratio in ((700, 620, 1.5), (2400, 1800, 2)):
            size = browser.evaluate("valdoriel.shown().width")
            browser.send("Emulation.setDeviceMetricsOverride", width=width, height=height, deviceScaleFactor=ratio,
                         mobile=False)
            browser.wait_for(f"valdoriel.shown().width !== {size}", "the canvas to take the new size", 10)
            shown = browser.evaluate("[valdoriel.shown().width, valdoriel.shown().height]")
            assert shown[0] * shown[1] <= 1600 * 1200 and abs(shown[0] / shown[1] - 4 / 3) < 0.01, shown
            assert_shown_scaled(browser, canvas_pixels(browser))
    finally:
        browser.send("Emulation.clearDeviceMetricsOverride")


def test_sound_blocked(browser, server, native_dir, work):
    """A browser that gives no sound: the program runs silently, with a note;
    the fullscreen button takes the stage to the whole screen. One that
    refuses the page's wishes for its sound plays it all the same."""
    blocker = browser.send("Page.addScriptToEvaluateOnNewDocument",
                           source="window.AudioContext = function () { throw new Error('blocked'); };")
    try:
        browser.navigate(server.url + "index.html")
        browser.click_element("overlay")
        browser.wait_for("valdoriel.frame > 10", "the reader to run silently", 60)
        assert browser.evaluate("valdoriel.audio") is None
        assert browser.evaluate("document.getElementById('note').textContent") == \
            "Sound is blocked in this browser: the program runs silently."
        browser.click_element("fullscreen")
        browser.wait_for("document.fullscreenElement && document.fullscreenElement.id === 'stage'",
                         "the stage to go fullscreen", 10)
    finally:
        browser.send("Page.removeScriptToEvaluateOnNewDocument", identifier=blocker["identifier"])
    # One that takes no options for an audio context still plays the music,
    # at its own rate.
    plain = browser.send("Page.addScriptToEvaluateOnNewDocument", source="""
        const Plain = window.AudioContext;
        window.AudioContext = function (options) {
          if (options && Object.keys(options).length) throw new TypeError('no options here');
          return new Plain();
        };""")
    try:
        browser.navigate(server.url + "index.html")
        browser.click_element("overlay")
        browser.wait_for("valdoriel.frame > 140", "the reader's intro to pass", 60)
        browser.wait_for("valdoriel.audioPeak() > 0.01", "the music to be heard", 30)
        assert browser.evaluate("valdoriel.audio.context.sampleRate") != 49716
    finally:
        browser.send("Page.removeScriptToEvaluateOnNewDocument", identifier=plain["identifier"])


# --- on a phone ------------------------------------------------------------------


def status_line(browser):
    """The reader's status line (its last eight rows, with the position in
    the text): still while the text stands, unlike the fire above it."""
    width, height, pixels = canvas_pixels(browser)
    return pixels[(height - 8) * width * 4:]


def wait_frames(browser, count):
    frame = browser.evaluate("valdoriel.frame")
    browser.wait_for(f"valdoriel.frame > {frame + count}", f"{count} frames", 60)


def tap_key(browser, code):
    """A finger on one of the page's touch keys."""
    x, y = browser.evaluate(f"""(() => {{ const r = document.querySelector('#touch [data-code={code}]')
        .getBoundingClientRect(); return [r.x + r.width / 2, r.y + r.height / 2]; }})()""")
    browser.touch_tap(x, y)


def boxes_overlap(a, b):
    return a["left"] < b["right"] and b["left"] < a["right"] and a["top"] < b["bottom"] and b["top"] < a["bottom"]


def test_phone_reader(browser, server, native_dir, work, screenshot=None):
    """On a 390 px touch screen: the header fits, the touch keys show beside
    the picture, never over it; a tap starts the reader with sound; swipes,
    edge taps and the touch keys move the text."""
    browser.phone()
    try:
        browser.navigate(server.url + "index.html")
        assert browser.evaluate("matchMedia('(pointer: coarse)').matches")
        assert browser.evaluate("document.documentElement.scrollWidth") <= 390, "the page scrolls sideways"
        assert browser.evaluate("getComputedStyle(document.getElementById('touch')).display") != "none"
        browser.touch_tap_element("overlay")
        browser.wait_for("valdoriel.frame > 400", "the reader's intro to pass", 60)
        assert browser.evaluate("valdoriel.audio.context.state") == "running"
        picture, header, buttons = browser.evaluate("""['#screen', 'header', '#touch button']
            .map((s) => [...document.querySelectorAll(s)].map((e) => e.getBoundingClientRect().toJSON()))""")
        picture, header = picture[0], header[0]
        assert len(buttons) > 5 and all(b["width"] > 0 for b in buttons), "the touch keys do not show"
        assert all(not boxes_overlap(picture, b) for b in buttons), "a touch key covers the picture"
        assert all(b["right"] <= 390 for b in buttons + [header]), "the controls run off the screen"
        x, y = browser.centre("screen")
        still = status_line(browser)
        wait_frames(browser, 35)
        assert status_line(browser) == still, "the status line moves by itself"
        steps = [("swipe up", lambda: browser.swipe(x, y + 80, y - 80)),
                 ("swipe down", lambda: browser.swipe(x, y - 80, y + 80)),
                 ("tap at the bottom edge", lambda: browser.touch_tap(x, picture["bottom"] - 8)),
                 ("tap at the top edge", lambda: browser.touch_tap(x, picture["top"] + 8)),
                 ("End key", lambda: tap_key(browser, "End")),
                 ("Home key", lambda: tap_key(browser, "Home"))]
        for what, step in steps:
            before = status_line(browser)
            step()
            browser.wait_for("valdoriel.tapsPending() === 0", "the taps to be played", 10)
            wait_frames(browser, 140)
            assert status_line(browser) != before, f"{what} did not move the text"
        if screenshot:
            # at one image pixel per CSS pixel, as the phone's layout has it
            browser.screenshot(screenshot, dict(x=0, y=0, width=390, height=844, scale=1 / 3))
        # On its side the picture takes the whole height, the keys beside it.
        browser.phone(844, 390)
        browser.wait_for("document.getElementById('screen').getBoundingClientRect().height >= 389",
                         "the picture to take the height in landscape", 10)
        side = browser.evaluate("""['#screen', '#touch button']
            .map((s) => [...document.querySelectorAll(s)].map((e) => e.getBoundingClientRect().toJSON()))""")
        assert all(not boxes_overlap(side[0][0], b) for b in side[1]), "a touch key covers the picture"
        assert all(b["right"] <= 844 and b["bottom"] <= 390 and b["width"] > 0 for b in side[1]), \
            "the touch keys run off the screen in landscape"
        browser.phone()
        # A tap in the middle is no key.
        before = status_line(browser)
        browser.touch_tap(x, y)
        wait_frames(browser, 70)
        assert status_line(browser) == before, "a tap in the middle moved the text"
        assert browser.evaluate("window.scrollY") == 0, "the page scrolled"
    finally:
        browser.desktop()


def test_phone_form(browser, server, native_dir, work):
    """The form from the touch keys and the phone's keyboard (text typed into
    the page's field) writes the same file as the harness."""
    expected = native_form_file(native_dir, work)
    downloads = os.path.join(work, "downloads-phone")
    os.makedirs(downloads)
    browser.send("Page.setDownloadBehavior", behavior="allow", downloadPath=downloads)
    browser.phone()
    try:
        browser.navigate(server.url + "index.html")
        browser.touch_tap_element("overlay")
        browser.wait_for("valdoriel.frame > 140", "the reader's intro to pass", 60)
        tap_key(browser, "KeyA")
        browser.wait_for("document.activeElement.id === 'typing'", "the typing field to take the focus", 10)
        for index, answer in enumerate(scripts.APPLICANT):
            if answer:
                # One word at a time, as a keyboard's prediction commits them.
                for i, word in enumerate(answer.split(" ")):
                    browser.send("Input.insertText", text=(" " if i else "") + word)
            browser.wait_for("valdoriel.tapsPending() === 0", "the typed keys to be played", 30)
            if index % 2:
                tap_key(browser, "Enter")
            else:
                # the phone keyboard's own Enter, which names no key code
                for kind in ("keyDown", "keyUp"):
                    browser.send("Input.dispatchKeyEvent", type=kind, code="", key="Enter", windowsVirtualKeyCode=13)
            browser.wait_for("valdoriel.tapsPending() === 0", "Enter to be played", 10)
        tap_key(browser, "KeyN")
        tap_key(browser, "Enter")
        browser.wait_for("valdoriel.files['QUILL.APL'] !== undefined", "the form to write QUILL.APL", 60)
        assert base64.b64decode(browser.evaluate("valdoriel.fileBase64('QUILL.APL')")) == expected, \
            "the page's QUILL.APL differs from the harness's"
        path = os.path.join(downloads, "QUILL.APL")
        browser._wait(lambda: os.path.exists(path) and open(path, "rb").read() == expected,
                      "QUILL.APL to download", 60)
    finally:
        browser.desktop()


def test_phone_promo(browser, server, native_dir, work):
    """The promo on a phone: a tap leaves, as a key does; then the sound
    rests."""
    browser.phone()
    try:
        browser.navigate(server.url + "index.html?program=promo")
        browser.touch_tap_element("overlay")
        browser.wait_for("valdoriel.frame > 100", "the promo to run", 60)
        assert not browser.evaluate("valdoriel.ended")
        browser.touch_tap(*browser.centre("screen"))
        browser.wait_for("valdoriel.ended", "the promo to end after a tap", 60)
        assert browser.evaluate("valdoriel.status") == 0
        browser.wait_for("valdoriel.audio.context.state === 'suspended'", "the sound to rest after the end", 10)
    finally:
        browser.desktop()


def test_keys_for_the_browser(browser, server, native_dir, work):
    """While a program runs, the browser keeps its own shortcuts and the
    program keeps its keys (the page never scrolls with them); in
    fullscreen Escape reaches the program and the page stays fullscreen."""
    browser.navigate(server.url + "index.html")
    browser.evaluate("""window.kept = {};
        window.addEventListener('keydown', (e) => { kept[e.code + (e.ctrlKey ? '+ctrl' : '') +
            (e.altKey ? '+alt' : '')] = e.defaultPrevented; }); 1""")
    browser.click_element("overlay")
    browser.wait_for("valdoriel.frame > 140", "the reader's intro to pass", 60)
    # (code, key, key code, modifiers: 1 Alt, 2 Ctrl, 4 Meta), the page keeps it
    cases = [("KeyR", "r", 82, 2, False), ("KeyL", "l", 76, 2, False), ("KeyF", "f", 70, 2, False),
             ("Equal", "=", 187, 2, False), ("Minus", "-", 189, 2, False), ("F5", "F5", 116, 0, False),
             ("ArrowLeft", "ArrowLeft", 37, 1, False), ("ArrowDown", "ArrowDown", 40, 0, True),
             ("PageDown", "PageDown", 34, 0, True), ("Space", " ", 32, 0, True),
             ("Backspace", "Backspace", 8, 0, True)]
    for code, key, key_code, modifiers, page_keeps in cases:
        for kind in ("keyDown", "keyUp"):
            browser.send("Input.dispatchKeyEvent", type=kind, code=code, key=key, windowsVirtualKeyCode=key_code,
                         modifiers=modifiers)
        name = code + ("+ctrl" if modifiers & 2 else "") + ("+alt" if modifiers & 1 else "")
        assert browser.evaluate(f"kept['{name}']") == page_keeps, f"{name}: kept by the page is not {page_keeps}"
    assert browser.evaluate("window.scrollY") == 0, "the page scrolled"
    assert browser.evaluate("valdoriel.running"), "a browser shortcut reached the program"
    browser.click_element("fullscreen")
    browser.wait_for("document.fullscreenElement !== null", "fullscreen", 10)
    browser.wait_for("valdoriel.keyboardLocked", "Escape to be locked to the page in fullscreen", 10)
    browser.tap("Escape", "Escape", 27)
    browser.wait_for("valdoriel.ended", "Escape to reach the reader in fullscreen", 60)
    assert browser.evaluate("document.fullscreenElement !== null"), "Escape left fullscreen"
    browser.wait_for("valdoriel.audio.context.state === 'suspended'", "the sound to rest after the end", 10)
    browser.evaluate("document.exitFullscreen()")


def test_sound_after_escape(server):
    """Escape as the first key starts the reader, but a browser lets sound
    start only on a gesture (which Escape is not): sound comes with the next
    click. Headless chromium lets sound start anyway, so the page gets the
    audio context of a strict browser, held by the browser's own record of
    the user's activation. The sound rests while the tab is hidden."""
    strict = """(() => {
        const Real = window.AudioContext;
        window.AudioContext = class extends Real {
          constructor(options) {
            super(options);
            if (!navigator.userActivation.isActive) super.suspend();
          }
          resume() { return navigator.userActivation.isActive ? super.resume() : new Promise(() => {}); }
        };
    })();"""
    with cdp.Browser() as browser:
        browser.send("Page.addScriptToEvaluateOnNewDocument", source=strict)
        browser.navigate(server.url + "index.html")
        browser.tap("Escape", "Escape", 27)
        browser.wait_for("valdoriel.frame > 10", "the reader to start from Escape", 60)
        assert browser.evaluate("valdoriel.audio.context.state") == "suspended"
        assert browser.evaluate("document.getElementById('note').textContent") == \
            "Sound starts with the next tap or key."
        browser.click_element("screen")
        browser.wait_for("valdoriel.audio.context.state === 'running'", "the sound to start on a click", 10)
        browser.wait_for("valdoriel.audioPeak() > 0.01", "the music to be heard", 30)
        assert browser.evaluate("document.getElementById('note').hidden")
        browser.evaluate("""Object.defineProperty(document, 'hidden', { configurable: true, get: () => true });
            document.dispatchEvent(new Event('visibilitychange')); 1""")
        browser.wait_for("valdoriel.audio.context.state === 'suspended'", "the sound to rest while hidden", 10)
        browser.evaluate("""Object.defineProperty(document, 'hidden', { configurable: true, get: () => false });
            document.dispatchEvent(new Event('visibilitychange')); 1""")
        browser.wait_for("valdoriel.audio.context.state === 'running'", "the sound to come back when shown", 10)


def test_info_text(browser, server, native_dir, work):
    """The reader's text is in the page as text, out of sight until the
    "text" button shows it; the canvas has a name for screen readers."""
    source = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "draw", "content", "info.txt")
    with open(source, encoding="utf-8") as f:
        records = [line.rstrip("\n")[1:] for line in f if line.startswith("|")]
    expected = [re.sub(r"\{(\d+)\}", "", line.replace("{{", "\x01")).replace("\x01", "{") for line in records]
    browser.navigate(server.url + "index.html")
    assert browser.evaluate("document.getElementById('screen').getAttribute('aria-label')")
    text = browser.evaluate("document.querySelector('#info-text pre').textContent")
    assert text.split("\n") == "\n".join(expected).strip().split("\n"), "the page's text is not the reader's"
    size = "(() => { const r = document.getElementById('info-text').getBoundingClientRect(); return r.width * r.height; })()"
    assert browser.evaluate(size) <= 1, "the text shows before it is asked for"
    browser.click_element("show-text")
    assert browser.evaluate(size) > 10000, "the text button does not show the text"
    assert browser.evaluate("document.getElementById('show-text').getAttribute('aria-expanded')") == "true"


def test_bad_arguments(browser, server, native_dir, work):
    """A bad keys= or frames= shows the program's own one-line error, as the
    native command line gives it, with a button to run again."""
    cases = [("keys", "80 hop Escape\n", []), ("frames", "abc", ["--max-frames", "abc"]),
             ("frames", "-3", ["--max-frames", "-3"])]
    for index, (parameter, value, native_args) in enumerate(cases):
        directory = os.path.join(work, f"bad-{index}")
        os.makedirs(directory)
        command = [os.path.join(native_dir, "reader", "reader"), "--headless", *native_args]
        if parameter == "keys":
            with open(os.path.join(directory, "keys.txt"), "w") as f:
                f.write(value)
            command += ["--keys", "keys.txt"]
        native = subprocess.run(command, cwd=directory, capture_output=True, text=True, timeout=60)
        assert native.returncode == 2 and native.stderr.count("\n") == 1, (native.returncode, native.stderr)
        for mode in ({}, {"test": "1"}):
            query = urllib.parse.urlencode({"program": "reader", parameter: value, **mode})
            browser.navigate(server.url + "index.html?" + query)
            if not mode:
                browser.click_element("overlay")
            browser.wait_for("valdoriel.ended", f"the reader to stop on {parameter}={value!r}", 60)
            assert browser.evaluate("valdoriel.status") == 2
            assert browser.evaluate("document.getElementById('note').textContent") == native.stderr.strip()
            assert browser.evaluate("!document.getElementById('after').hidden"), "no run-again button"


def test_served_folder(server, web_dir):
    """The served folder holds the page's files and nothing else; the page
    loads no file that is not there (favicon.ico), compiles the program
    before the click with its progress shown, and a second visit works with
    the server gone."""
    with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "web",
                           "page-files.txt")) as f:
        listed = sorted(line.strip() for line in f if line.strip())
    assert sorted(os.listdir(web_dir)) == listed, f"served: {sorted(os.listdir(web_dir))}"
    own = Server(web_dir)
    missing = []
    try:
        with cdp.Browser() as browser:
            browser.send("Network.enable")
            browser.navigate(own.url + "index.html")
            browser.wait_for("document.getElementById('progress').textContent === 'the reader is ready'",
                             "the reader to be compiled before the click", 60)
            assert browser.evaluate("valdoriel.frame") == 0
            assert not browser.evaluate("valdoriel.started")
            browser.wait_for("navigator.serviceWorker.controller !== null", "the service worker to take the page", 30)
            missing = [e["params"]["response"]["url"] for e in browser.events
                       if e.get("method") == "Network.responseReceived" and e["params"]["response"]["status"] >= 400]
            assert missing == [], f"not found: {missing}"
            for program in ("promo", "reader"):
                browser.navigate(own.url + "index.html?program=" + program)
                browser.wait_for(f"document.getElementById('progress').textContent === 'the {program} is ready'",
                                 f"the {program} to load online", 60)
            own.close()
            own = None
            for program in ("reader", "promo"):
                browser.navigate(server_url_of_closed(browser) + "index.html?program=" + program)
                browser.wait_for(f"document.getElementById('progress').textContent === 'the {program} is ready'",
                                 f"the {program} to load offline", 60)
                browser.click_element("overlay")
                browser.wait_for("valdoriel.frame > 20", f"the {program} to run offline", 60)
    finally:
        if own is not None:
            own.close()


def server_url_of_closed(browser):
    """The page's own origin, whose server is gone."""
    return browser.evaluate("location.origin") + "/"


def test_opened_as_file(web_dir):
    """Opened from the disk, the page says in one line that it must be served."""
    with cdp.Browser() as browser:
        browser.navigate("file://" + os.path.join(web_dir, "index.html"))
        text = browser.evaluate("document.getElementById('not-served').textContent")
        assert text == ("This page must be served, not opened as a file: python3 -m http.server -d build-web, "
                        "then open http://localhost:8000/"), text


def test_without_webassembly(server):
    """A browser without WebAssembly, or without its SIMD, gets one line saying so."""
    with cdp.Browser() as browser:
        browser.send("Page.addScriptToEvaluateOnNewDocument", source="delete window.WebAssembly;")
        browser.navigate(server.url + "index.html")
        assert browser.evaluate("typeof WebAssembly") == "undefined"
        text = browser.evaluate("document.getElementById('no-wasm') && document.getElementById('no-wasm').textContent")
        assert text == "This page needs WebAssembly, which this browser does not provide.", text
        assert browser.evaluate("document.getElementById('screen') === null")
    # One without WebAssembly's SIMD, which the picture's scaler needs: this
    # browser has it, so its probe is made to fail.
    with cdp.Browser() as browser:
        browser.navigate(server.url + "index.html")
        assert browser.evaluate("document.getElementById('no-wasm') === null"), "SIMD was not found in this browser"
        # (the page validates nothing else; the programs are compiled)
        browser.send("Page.addScriptToEvaluateOnNewDocument", source="WebAssembly.validate = () => false;")
        browser.navigate(server.url + "index.html?program=promo")
        text = browser.evaluate("document.getElementById('no-wasm') && document.getElementById('no-wasm').textContent")
        assert text is not None and text.startswith("This page needs WebAssembly with SIMD"), text
        assert browser.evaluate("document.getElementById('screen') === null")


def main():
    native_dir, web_dir = (os.path.abspath(p) for p in sys.argv[1:3])
    options = dict(zip(sys.argv[3::2], sys.argv[4::2]))
    screenshot = options.get("--screenshot")
    only = options["--only"].split(",") if "--only" in options else None
    server = Server(web_dir)
    failures = 0
    with tempfile.TemporaryDirectory(prefix="valdoriel-page-") as work:
        with cdp.Browser() as browser:
            for case in (test_mode_pictures, test_form_file_test_mode, test_real_time, test_real_time_script,
                         test_promo_closing, test_sound_blocked, test_phone_reader, test_phone_form,
                         test_phone_promo, test_keys_for_the_browser, test_bad_arguments,
                         test_info_text):
                if only and case.__name__ not in only:
                    continue
                try:
                    if case is test_real_time:
                        case(browser, server, native_dir, work, screenshot)
                    elif case is test_phone_reader:
                        case(browser, server, native_dir, work, options.get("--phone-screenshot"))
                    else:
                        case(browser, server, native_dir, work)
                    print(f"ok   {case.__name__}")
                except Exception:
                    failures += 1
                    print(f"FAIL {case.__name__}:\n{traceback.format_exc()}")
        for case, arguments in ((test_sound_after_escape, [server]), (test_without_webassembly, [server]),
                                (test_served_folder, [server, web_dir]), (test_opened_as_file, [web_dir])):
            if only and case.__name__ not in only:
                continue
            try:
                case(*arguments)
                print(f"ok   {case.__name__}")
            except Exception:
                failures += 1
                print(f"FAIL {case.__name__}:\n{traceback.format_exc()}")
    server.close()
    if failures:
        print(f"{failures} page test(s) failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
