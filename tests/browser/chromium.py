"""Drives Debian's Chromium headless over the DevTools protocol (Debian's
python3-websocket): one page, a chosen screen (desktop or phone), taps and
clicks, JavaScript, screenshots and the console's errors."""
import base64
import json
import os
import re
import shutil
import subprocess
import tempfile
import threading
import time
import urllib.request

import websocket

CHROMIUM = os.environ.get("BRINDLE_CHROMIUM", "/usr/bin/chromium")


def chromium_flags():
    flags = ["--headless=new", "--use-gl=swiftshader", "--enable-unsafe-swiftshader", "--no-first-run",
             "--no-default-browser-check", "--disable-background-networking",
             "--disable-component-update", "--disable-sync", "--mute-audio",
             "--disable-renderer-backgrounding", "--disable-background-timer-throttling"]
    # Chromium's sandbox refuses to start as root; as any other user it stays on.
    if os.geteuid() == 0:
        flags.append("--no-sandbox")
    return flags


class Browser:
    """One Chromium with one page. Profiles live in a temporary folder unless
    `profile` is given, so a second Browser on the same profile sees what the
    first stored (a restart)."""

    def __init__(self, width=540, height=960, scale=1, mobile=False, profile=None):
        self.owns_profile = profile is None
        self.profile = profile or tempfile.mkdtemp(prefix="brindle-chromium-")
        self.proc = subprocess.Popen(
            [CHROMIUM, *chromium_flags(), "--remote-debugging-port=0",
             f"--user-data-dir={self.profile}", f"--window-size={width},{height}", "about:blank"],
            stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        self.ws = None
        self.next_id = 0
        self.events = []
        self.exceptions = []
        self.console_errors = []
        # Requests that failed (the browser's own report) and every address asked for.
        self.failed_requests = []
        self.requests = []
        try:
            self._connect()
            self.send("Page.enable")
            self.send("Runtime.enable")
            self.send("Log.enable")
            self.send("Network.enable")
            self.screen(width, height, scale, mobile)
        except Exception:
            self.close()
            raise

    def _connect(self):
        deadline = time.time() + 30
        url = None
        while time.time() < deadline and url is None:
            line = self.proc.stderr.readline()
            if not line and self.proc.poll() is not None:
                raise RuntimeError("chromium exited before it listened")
            m = re.search(r"DevTools listening on (ws://\S+)", line)
            if m:
                url = m.group(1)
        if url is None:
            raise RuntimeError("chromium did not start its DevTools endpoint")
        # Drain the rest of its log so a full pipe never blocks it.
        threading.Thread(target=self._drain, daemon=True).start()
        port = self.port = re.search(r":(\d+)/", url).group(1)
        for _ in range(100):
            pages = json.load(urllib.request.urlopen(f"http://127.0.0.1:{port}/json/list"))
            pages = [p for p in pages if p.get("type") == "page"]
            if pages:
                break
            time.sleep(0.1)
        self.ws = websocket.create_connection(pages[0]["webSocketDebuggerUrl"], timeout=60,
                                              suppress_origin=True)

    def _drain(self):
        try:
            for _ in self.proc.stderr:
                pass
        except (ValueError, OSError):
            pass  # closed by close()

    def close(self):
        try:
            if self.ws:
                self.ws.close()
        finally:
            if self.proc.poll() is None:
                self.proc.terminate()
                try:
                    self.proc.wait(10)
                except subprocess.TimeoutExpired:
                    self.proc.kill()
                    self.proc.wait()
            if self.proc.stderr:
                self.proc.stderr.close()
            if self.owns_profile:
                shutil.rmtree(self.profile, ignore_errors=True)

    def another_page(self):
        """A second page of this browser, in a window of its own (so neither is
        a background tab the browser throttles): the same profile and site
        storage, its own connection. Closed with this browser, or by close()."""
        target = self.send("Target.createTarget", url="about:blank", newWindow=True)["targetId"]
        for _ in range(100):
            pages = json.load(urllib.request.urlopen(f"http://127.0.0.1:{self.port}/json/list"))
            found = [p for p in pages if p.get("id") == target]
            if found:
                break
            time.sleep(0.1)
        return _OtherPage(self, found[0]["webSocketDebuggerUrl"])

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    # ---- protocol ----
    def _take(self, message):
        method = message.get("method")
        params = message.get("params", {})
        if method == "Runtime.exceptionThrown":
            d = params["exceptionDetails"]
            self.exceptions.append(d.get("exception", {}).get("description") or d.get("text"))
        elif method == "Runtime.consoleAPICalled" and params.get("type") == "error":
            self.console_errors.append(" ".join(str(a.get("value", a.get("description", "")))
                                                for a in params.get("args", [])))
        elif method == "Log.entryAdded" and params["entry"].get("level") == "error":
            # A failed request is the browser's report, not the page's: kept
            # apart, so a test can expect one (a feed that is not there).
            entry = params["entry"]
            if entry.get("source") == "network":
                self.failed_requests.append(f"{entry.get('url', '')}: {entry.get('text', '')}")
            else:
                self.console_errors.append(entry.get("text", ""))
        elif method == "Network.requestWillBeSent":
            self.requests.append(params["request"]["url"])
        self.events.append((method, params))

    def send(self, method, **params):
        self.next_id += 1
        my_id = self.next_id
        self.ws.send(json.dumps({"id": my_id, "method": method, "params": params}))
        while True:
            message = json.loads(self.ws.recv())
            if message.get("id") == my_id:
                if "error" in message:
                    raise RuntimeError(f"{method}: {message['error']}")
                return message.get("result", {})
            if "method" in message:
                self._take(message)

    def pump(self, seconds):
        """Reads events for a while (the page keeps running meanwhile)."""
        end = time.time() + seconds
        while True:
            left = end - time.time()
            if left <= 0:
                return
            self.ws.settimeout(left)
            try:
                message = json.loads(self.ws.recv())
            except websocket.WebSocketTimeoutException:
                return
            finally:
                self.ws.settimeout(60)
            if "method" in message:
                self._take(message)

    # ---- page ----
    def screen(self, width, height, scale=1, mobile=False):
        self.width, self.height, self.scale, self.mobile = width, height, scale, mobile
        self.send("Emulation.setDeviceMetricsOverride", width=width, height=height,
                  deviceScaleFactor=scale, mobile=mobile)
        self.send("Emulation.setTouchEmulationEnabled", enabled=mobile, maxTouchPoints=5)

    def open(self, url, timeout=60):
        self.send("Page.navigate", url=url)
        self.wait_for("document.readyState === 'complete'", timeout)

    def reload(self, timeout=60):
        self.send("Page.reload", ignoreCache=False)
        time.sleep(0.2)
        self.wait_for("document.readyState === 'complete'", timeout)

    def js(self, expression):
        r = self.send("Runtime.evaluate", expression=expression, returnByValue=True, awaitPromise=True)
        if "exceptionDetails" in r:
            raise RuntimeError(f"{expression}: {r['exceptionDetails'].get('text')}")
        return r["result"].get("value")

    def wait_for(self, expression, timeout=30, interval=0.05):
        end = time.time() + timeout
        while True:
            try:
                value = self.js(expression)
            except RuntimeError:
                value = None
            if value:
                return value
            if time.time() > end:
                raise TimeoutError(f"waited {timeout}s for: {expression}")
            self.pump(interval)

    def screenshot(self, path=None, clip=None):
        params = {"format": "png"}
        if clip:
            params["clip"] = dict(clip, scale=1)
        data = base64.b64decode(self.send("Page.captureScreenshot", **params)["data"])
        if path:
            with open(path, "wb") as f:
                f.write(data)
        return data

    # ---- input, in CSS pixels ----
    def tap(self, x, y):
        """A finger on a phone screen, a left click on a desktop one."""
        if self.mobile:
            point = [{"x": x, "y": y, "id": 1}]
            self.send("Input.dispatchTouchEvent", type="touchStart", touchPoints=point)
            self.send("Input.dispatchTouchEvent", type="touchEnd", touchPoints=[])
        else:
            self.send("Input.dispatchMouseEvent", type="mouseMoved", x=x, y=y)
            self.send("Input.dispatchMouseEvent", type="mousePressed", x=x, y=y, button="left", clickCount=1)
            self.send("Input.dispatchMouseEvent", type="mouseReleased", x=x, y=y, button="left", clickCount=1)

    def drag(self, points, step_seconds=0.05):
        """A finger put down at the first point, moved through the rest and lifted."""
        (x, y), rest = points[0], points[1:]
        self.send("Input.dispatchTouchEvent", type="touchStart", touchPoints=[{"x": x, "y": y, "id": 1}])
        for x, y in rest:
            self.pump(step_seconds)
            self.send("Input.dispatchTouchEvent", type="touchMove", touchPoints=[{"x": x, "y": y, "id": 1}])
        self.pump(step_seconds)
        self.send("Input.dispatchTouchEvent", type="touchEnd", touchPoints=[])

    def key(self, key, code, key_code):
        for kind in ("keyDown", "keyUp"):
            self.send("Input.dispatchKeyEvent", type=kind, key=key, code=code,
                      windowsVirtualKeyCode=key_code, nativeVirtualKeyCode=key_code)


class _OtherPage(Browser):
    """Another page of a running Browser: everything a Browser does with its
    page, on this one; closing it closes only its connection."""

    def __init__(self, browser, ws_url):
        self.owns_profile = False
        self.profile = browser.profile
        self.proc = None
        self.port = browser.port
        self.next_id = 0
        self.events, self.exceptions, self.console_errors = [], [], []
        self.failed_requests, self.requests = [], []
        self.ws = websocket.create_connection(ws_url, timeout=60, suppress_origin=True)
        for domain in ("Page", "Runtime", "Log", "Network"):
            self.send(f"{domain}.enable")
        self.screen(browser.width, browser.height, browser.scale, browser.mobile)

    def close(self):
        if self.ws:
            self.ws.close()
            self.ws = None
