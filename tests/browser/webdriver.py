"""Gecko and WebKit for the browser suite's main cases, with the part of
chromium.Browser's interface those cases use (open, reload, js, wait_for,
pump, tap, screenshot, close and the error lists):
  Firefox ESR through its built-in WebDriver BiDi (no separate driver),
  WebKitGTK's MiniBrowser through WebKitWebDriver (WebDriver classic).
Both open real windows, so they run under an X server: an Xvfb of their
own unless DISPLAY names one. Windows are desktop ones clicked with a
mouse; these drivers emulate no phone screen."""
import base64
import json
import os
import shutil
import socket
import subprocess
import tempfile
import threading
import time
import urllib.error
import urllib.request

import websocket

FIREFOX = os.environ.get("BRINDLE_FIREFOX", "/usr/bin/firefox-esr")
WEBKIT_DRIVER = os.environ.get("BRINDLE_WEBKIT_DRIVER", "/usr/bin/WebKitWebDriver")
MINIBROWSER = os.environ.get("BRINDLE_MINIBROWSER", "/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser")


class Unavailable(Exception):
    """The engine cannot run here; the message says why (a test skips with it)."""


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class XServer:
    """DISPLAY if it is set, otherwise an Xvfb started for the duration."""

    def __init__(self):
        self.proc = None
        self.display = os.environ.get("DISPLAY")
        if self.display:
            return
        if not shutil.which("Xvfb"):
            raise Unavailable("no DISPLAY and no Xvfb (Debian package xvfb)")
        read, write = os.pipe()
        self.proc = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", "1280x1024x24",
                                      "-nolisten", "tcp"], pass_fds=(write,),
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write)
        with os.fdopen(read) as f:
            number = f.readline().strip()
        if not number:
            self.close()
            raise Unavailable("Xvfb did not start")
        self.display = ":" + number

    def close(self):
        if self.proc and self.proc.poll() is None:
            self.proc.terminate()
            self.proc.wait(10)


# Collects what the page reports about itself from before its first script
# (the suite's server puts it into the page): console errors, uncaught
# exceptions and rejected promises. Every engine gets it; it is how WebKit,
# whose driver reports no log, is checked at all.
PAGE_ERRORS = """
(() => {
  const errors = window.brindleErrors = [];
  const error = console.error;
  console.error = function () { errors.push(Array.from(arguments).map(String).join(' ')); return error.apply(console, arguments); };
  window.addEventListener('error', (e) => errors.push('uncaught: ' + (e.message || (e.target && e.target.src) || 'error')), true);
  window.addEventListener('unhandledrejection', (e) => errors.push('unhandled rejection: ' + String(e.reason)));
})();
"""


class _Driven:
    """What both drivers share: waiting, evaluating through JSON and the error lists."""

    engine = ""
    # Whether the driver reports failed requests (WebDriver classic cannot).
    reports_failed_requests = True

    def __init__(self):
        self.exceptions = []
        self.console_errors = []
        self.failed_requests = []

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def js(self, expression):
        """The expression's value (a promise is awaited), through JSON."""
        text = self._evaluate(f"Promise.resolve(({expression})).then((v) => JSON.stringify(v === undefined ? null : v))")
        return json.loads(text) if isinstance(text, str) else None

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

    def click_actions(self, x, y):
        return [{"type": "pointer", "id": "mouse", "parameters": {"pointerType": "mouse"},
                 "actions": [{"type": "pointerMove", "x": int(round(x)), "y": int(round(y)), "origin": "viewport"},
                             {"type": "pointerDown", "button": 0}, {"type": "pause", "duration": 30},
                             {"type": "pointerUp", "button": 0}]}]


# WebDriver's code points for the keys the cases press.
WEBDRIVER_KEYS = {"ArrowDown": "\ue015", "ArrowUp": "\ue013", "ArrowLeft": "\ue012", "ArrowRight": "\ue014",
                  "Enter": "\ue007", "Escape": "\ue00c"}


class FirefoxBrowser(_Driven):
    engine = "firefox"

    def __init__(self, width=540, height=960, languages=None):
        super().__init__()
        if not os.access(FIREFOX, os.X_OK):
            raise Unavailable(f"{FIREFOX} is missing (Debian package firefox-esr)")
        self.x = XServer()
        self.profile = tempfile.mkdtemp(prefix="brindle-firefox-")
        with open(os.path.join(self.profile, "user.js"), "w") as f:
            for name, value in {
                "browser.shell.checkDefaultBrowser": False, "browser.startup.homepage_override.mstone": "ignore",
                "datareporting.policy.dataSubmissionEnabled": False, "toolkit.telemetry.reportingpolicy.firstRun": False,
                "app.update.auto": False, "network.captive-portal-service.enabled": False,
                "network.connectivity-service.enabled": False, "browser.safebrowsing.update.enabled": False,
                "extensions.update.enabled": False, "media.autoplay.default": 0,
                **({"intl.accept_languages": languages} if languages else {}),
            }.items():
                f.write(f"user_pref({json.dumps(name)}, {json.dumps(value)});\n")
        port = free_port()
        self.proc = subprocess.Popen(
            [FIREFOX, "--remote-debugging-port", str(port), "--remote-allow-system-access", "--profile", self.profile,
             "--no-remote",
             "--new-instance", f"--width={width}", f"--height={height}", "about:blank"],
            env=dict(os.environ, DISPLAY=self.x.display), stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        self.ws = None
        self.next_id = 0
        try:
            self._connect(port)
            self.send("session.new", capabilities={})
            self.context = self.send("browsingContext.getTree")["contexts"][0]["context"]
            self.send("session.subscribe", events=["log.entryAdded", "network.fetchError"])
            self.send("browsingContext.setViewport", context=self.context,
                      viewport={"width": width, "height": height}, devicePixelRatio=1)
        except Exception:
            self.close()
            raise

    def _connect(self, port):
        deadline = time.time() + 60
        while time.time() < deadline:
            line = self.proc.stderr.readline()
            if not line and self.proc.poll() is not None:
                raise RuntimeError("firefox exited before it listened")
            if "WebDriver BiDi listening" in line:
                break
        threading.Thread(target=self._drain, daemon=True).start()
        self.ws = websocket.create_connection(f"ws://127.0.0.1:{port}/session", timeout=60, suppress_origin=True)

    def _drain(self):
        try:
            for _ in self.proc.stderr:
                pass
        except (ValueError, OSError):
            pass

    def close(self):
        try:
            if self.ws:
                try:
                    self.send("browser.close")
                except Exception:
                    pass
                self.ws.close()
        finally:
            if self.proc.poll() is None:
                self.proc.terminate()
                try:
                    self.proc.wait(15)
                except subprocess.TimeoutExpired:
                    self.proc.kill()
                    self.proc.wait()
            self.proc.stderr.close()
            shutil.rmtree(self.profile, ignore_errors=True)
            self.x.close()

    def _take(self, message):
        method, params = message.get("method"), message.get("params", {})
        if method == "log.entryAdded" and params.get("level") == "error":
            text = params.get("text", "")
            if params.get("type") == "javascript":
                self.exceptions.append(text)
            else:
                self.console_errors.append(text)
        elif method == "network.fetchError":
            self.failed_requests.append(f"{params['request']['url']}: {params.get('errorText', '')}")

    def send(self, method, **params):
        self.next_id += 1
        my_id = self.next_id
        self.ws.send(json.dumps({"id": my_id, "method": method, "params": params}))
        while True:
            message = json.loads(self.ws.recv())
            if message.get("id") == my_id:
                if message.get("type") == "error":
                    raise RuntimeError(f"{method}: {message.get('error')}: {message.get('message')}")
                return message.get("result", {})
            if message.get("type") == "event":
                self._take(message)

    def pump(self, seconds):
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
            if message.get("type") == "event":
                self._take(message)

    def _evaluate(self, expression):
        r = self.send("script.evaluate", expression=expression, target={"context": self.context},
                      awaitPromise=True, resultOwnership="none")
        if r.get("type") == "exception":
            raise RuntimeError(f"{expression}: {r['exceptionDetails'].get('text')}")
        return r["result"].get("value")

    def open(self, url, timeout=60):
        self.send("browsingContext.navigate", context=self.context, url=url, wait="complete")

    def reload(self, timeout=60):
        self.send("browsingContext.reload", context=self.context, wait="complete")

    def tap(self, x, y):
        self.send("input.performActions", context=self.context, actions=self.click_actions(x, y))

    def screenshot(self):
        return base64.b64decode(self.send("browsingContext.captureScreenshot", context=self.context)["data"])

    def key(self, key, code, key_code):
        value = WEBDRIVER_KEYS.get(key, key)
        self.send("input.performActions", context=self.context, actions=[
            {"type": "key", "id": "keyboard", "actions": [{"type": "keyDown", "value": value},
                                                          {"type": "keyUp", "value": value}]}])

    def zoom(self, factor):
        """The browser's own page zoom (View, Zoom In), as a player sets it, from the browser window's script."""
        window = next(c["context"] for c in self.send("browsingContext.getTree", **{"moz:scope": "chrome"})["contexts"]
                      if c["url"] == "chrome://browser/content/browser.xhtml")
        r = self.send("script.evaluate", target={"context": window}, awaitPromise=True,
                      expression=f"FullZoom.setZoom({factor}, gBrowser.selectedBrowser);"
                                 " ZoomManager.getZoomForBrowser(gBrowser.selectedBrowser)")
        if r.get("type") != "success":
            raise RuntimeError(f"zoom: {r}")


class WebKitBrowser(_Driven):
    """MiniBrowser in automation mode. WebDriver classic reports neither the
    console nor the network, and runs no script before the page's own: the
    suite's server puts PAGE_ERRORS into the page for it."""
    engine = "webkit"
    reports_failed_requests = False

    def __init__(self, width=540, height=960, languages=None):
        super().__init__()
        if languages:
            raise Unavailable("MiniBrowser has no language setting (it takes the process's locale)")
        for path, package in ((WEBKIT_DRIVER, "webkit2gtk-driver"), (MINIBROWSER, "libwebkit2gtk-4.1-0")):
            if not os.access(path, os.X_OK):
                raise Unavailable(f"{path} is missing (Debian package {package})")
        self.x = XServer()
        self.port = free_port()
        self.proc = subprocess.Popen([WEBKIT_DRIVER, f"--port={self.port}"], env=dict(os.environ, DISPLAY=self.x.display),
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.session = None
        try:
            caps = {"capabilities": {"alwaysMatch": {
                "browserName": "MiniBrowser",
                "webkitgtk:browserOptions": {"binary": MINIBROWSER, "args": ["--automation"]}}}}
            deadline = time.time() + 30
            while True:
                try:
                    self.session = self.call("POST", "/session", caps, in_session=False)["sessionId"]
                    break
                except (ConnectionError, urllib.error.URLError):
                    if time.time() > deadline:
                        raise
                    time.sleep(0.2)
            # The window is sized so that its page is; the rest is the window's frame.
            self.call("POST", "/window/rect", {"width": width, "height": height})
            inner = self.js("[innerWidth, innerHeight]")
            self.call("POST", "/window/rect", {"width": 2 * width - inner[0], "height": 2 * height - inner[1]})
        except Exception:
            self.close()
            raise

    def call(self, method, path, body=None, in_session=True, timeout=120):
        url = f"http://127.0.0.1:{self.port}" + (f"/session/{self.session}" if in_session else "") + path
        data = json.dumps(body).encode() if body is not None else None
        request = urllib.request.Request(url, method=method, data=data, headers={"Content-Type": "application/json"})
        try:
            with urllib.request.urlopen(request, timeout=timeout) as r:
                return json.load(r).get("value")
        except urllib.error.HTTPError as e:
            value = json.load(e).get("value", {})
            raise RuntimeError(f"{method} {path}: {value.get('error')}: {value.get('message')}")

    def close(self):
        try:
            if self.session:
                try:
                    self.call("DELETE", "", timeout=30)
                except Exception:
                    pass
        finally:
            if self.proc.poll() is None:
                self.proc.terminate()
                try:
                    self.proc.wait(15)
                except subprocess.TimeoutExpired:
                    self.proc.kill()
                    self.proc.wait()
            self.x.close()

    def _evaluate(self, expression):
        script = ("const done = arguments[arguments.length - 1];"
                  f"Promise.resolve().then(() => {expression}).then(done, (e) => done({{brindleError: String(e)}}));")
        value = self.call("POST", "/execute/async", {"script": script, "args": []})
        if isinstance(value, dict) and "brindleError" in value:
            raise RuntimeError(f"{expression}: {value['brindleError']}")
        return value

    def pump(self, seconds):
        time.sleep(seconds)

    def open(self, url, timeout=60):
        self.call("POST", "/url", {"url": url})

    def reload(self, timeout=60):
        self.call("POST", "/refresh", {})

    def tap(self, x, y):
        self.call("POST", "/actions", {"actions": self.click_actions(x, y)})
        self.call("DELETE", "/actions")

    def screenshot(self):
        return base64.b64decode(self.call("GET", "/screenshot"))


ENGINES = {"firefox": FirefoxBrowser, "webkit": WebKitBrowser}
