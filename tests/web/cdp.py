"""A small client of the DevTools protocol: starts Debian's chromium
headless with a fresh profile and drives one page (navigate, evaluate,
click, keys, screenshots, downloads)."""
import base64
import json
import os
import shutil
import subprocess
import tempfile
import time
import urllib.request

import websocket

CHROMIUM_FLAGS = ["--headless=new", "--no-sandbox", "--disable-gpu", "--disable-background-networking",
                  "--disable-component-update", "--disable-sync", "--no-first-run",
                  "--remote-debugging-port=0", "--window-size=1024,800"]


class Browser:
    def __init__(self, extra_flags=(), chromium="chromium"):
        self.profile = tempfile.mkdtemp(prefix="valdoriel-chromium-")
        self.process = subprocess.Popen(
            [chromium, *CHROMIUM_FLAGS, "--user-data-dir=" + self.profile, *extra_flags, "about:blank"],
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            port_file = os.path.join(self.profile, "DevToolsActivePort")
            self._wait(lambda: os.path.exists(port_file) and open(port_file).read().count("\n") >= 1,
                       "chromium to open its DevTools port", 30)
            port = open(port_file).read().split("\n")[0]
            pages = []
            def page_listed():
                pages[:] = [t for t in json.load(urllib.request.urlopen(f"http://127.0.0.1:{port}/json/list"))
                            if t["type"] == "page"]
                return pages
            self._wait(page_listed, "chromium's first page", 30)
            self.socket = websocket.create_connection(pages[0]["webSocketDebuggerUrl"], timeout=60,
                                                      suppress_origin=True)
        except BaseException:
            self.process.kill()
            self.process.wait()
            shutil.rmtree(self.profile, ignore_errors=True)
            raise
        self.next_id = 0
        self.events = []
        self.send("Page.enable")
        self.send("Runtime.enable")

    def close(self):
        try:
            self.socket.close()
        finally:
            self.process.terminate()
            try:
                self.process.wait(10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
            # The browser's helper processes may still be leaving their files.
            for _ in range(50):
                shutil.rmtree(self.profile, ignore_errors=True)
                if not os.path.exists(self.profile):
                    break
                time.sleep(0.1)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    @staticmethod
    def _wait(condition, what, seconds):
        deadline = time.monotonic() + seconds
        while True:
            try:
                if condition():
                    return
            except (OSError, ValueError):
                pass
            if time.monotonic() > deadline:
                raise TimeoutError("timed out waiting for " + what)
            time.sleep(0.05)

    def send(self, method, **params):
        self.next_id += 1
        mine = self.next_id
        self.socket.send(json.dumps({"id": mine, "method": method, "params": params}))
        while True:
            message = json.loads(self.socket.recv())
            if message.get("id") == mine:
                if "error" in message:
                    raise RuntimeError(f"{method}: {message['error']}")
                return message.get("result", {})
            if "method" in message:
                self.events.append(message)

    def evaluate(self, expression):
        result = self.send("Runtime.evaluate", expression=expression, returnByValue=True, awaitPromise=True)
        if "exceptionDetails" in result:
            raise RuntimeError(f"{expression}: {result['exceptionDetails']}")
        return result["result"].get("value")

    def wait_for(self, expression, what, seconds=60):
        """Polls `expression` in the page until it is true."""
        self._wait(lambda: self.evaluate(expression), what, seconds)

    def navigate(self, url):
        self.send("Page.navigate", url=url)
        self.wait_for("document.readyState === 'complete'", "the page to load " + url)

    def click(self, x, y):
        for kind in ("mousePressed", "mouseReleased"):
            self.send("Input.dispatchMouseEvent", type=kind, x=x, y=y, button="left", clickCount=1)

    def click_element(self, element_id):
        box = self.evaluate(f"(() => {{ const r = document.getElementById('{element_id}')"
                            ".getBoundingClientRect(); return [r.x + r.width / 2, r.y + r.height / 2]; })()")
        self.click(*box)

    def key(self, kind, code, key, key_code, text=None):
        params = dict(type=kind, code=code, key=key, windowsVirtualKeyCode=key_code,
                      nativeVirtualKeyCode=key_code)
        if text is not None and kind == "keyDown":
            params["text"] = text
        self.send("Input.dispatchKeyEvent", **params)

    def tap(self, code, key, key_code, text=None, hold=0.1):
        self.key("keyDown", code, key, key_code, text)
        time.sleep(hold)
        self.key("keyUp", code, key, key_code)

    def phone(self, width=390, height=844):
        """A phone's screen: a narrow touch viewport (the page sees a coarse
        pointer)."""
        self.send("Emulation.setDeviceMetricsOverride", width=width, height=height, deviceScaleFactor=3,
                  mobile=True)
        self.send("Emulation.setTouchEmulationEnabled", enabled=True, maxTouchPoints=5)

    def desktop(self):
        self.send("Emulation.clearDeviceMetricsOverride")
        self.send("Emulation.setTouchEmulationEnabled", enabled=False)

    def touch_tap(self, x, y):
        """A finger's tap, with the click the browser makes of it."""
        self.send("Input.synthesizeTapGesture", x=x, y=y, duration=50, gestureSourceType="touch")

    def touch_tap_element(self, element_id):
        self.touch_tap(*self.centre(element_id))

    def swipe(self, x, y0, y1, steps=10, step_seconds=0.016):
        """A finger drawn from (x, y0) to (x, y1) and lifted."""
        self.send("Input.dispatchTouchEvent", type="touchStart", touchPoints=[dict(x=x, y=y0)])
        for i in range(1, steps + 1):
            time.sleep(step_seconds)
            self.send("Input.dispatchTouchEvent", type="touchMove",
                      touchPoints=[dict(x=x, y=y0 + (y1 - y0) * i / steps)])
        self.send("Input.dispatchTouchEvent", type="touchEnd", touchPoints=[])

    def centre(self, element_id):
        return self.evaluate(f"(() => {{ const r = document.getElementById('{element_id}')"
                             ".getBoundingClientRect(); return [r.x + r.width / 2, r.y + r.height / 2]; })()")

    def screenshot(self, path, clip=None):
        params = {"clip": clip} if clip else {}
        data = self.send("Page.captureScreenshot", format="png", **params)["data"]
        with open(path, "wb") as f:
            f.write(base64.b64decode(data))

    def allow_downloads(self, directory):
        self.send("Browser.setDownloadBehavior", behavior="allow", downloadPath=directory)
