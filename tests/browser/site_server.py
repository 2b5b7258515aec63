"""Serves the built site from loopback, with the promotion feeds the browser
tests need beside it (same origin, so no cross-origin rules get in the
way): a good feed and its icon, one that stalls, one too large, one that is
not JSON. Every request loop is bounded; the server stops with the test."""
import http.server
import json
import os
import re
import threading
import time

# The desktop client's cap on a feed body (App2AppLayer's kFeedMaxBytes).
FEED_CAP = 1 << 20
STALL_SECONDS = 30


def good_feed(base):
    return json.dumps({
        "enable": 1, "update_start": "2024-01-01", "update_end": "2099-12-31",
        "app_icon_domain": base + "/icons/", "app_icon_ext": ".png",
        "app_info": [{"icon_image": "alpha", "app_store": "id1", "google_play": "org.example.alpha",
                      "app_title": "Alpha", "app_desc": "A game", "badge_title": "", "percent": 100}],
    }).encode()


class Handler(http.server.SimpleHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    # Headers and body go out as separate writes; with Nagle's algorithm on,
    # the body of every response after a connection's first waits for the
    # browser's delayed acknowledgement (40 ms on loopback), which no real
    # host makes a page wait.
    disable_nagle_algorithm = True
    icon = b""
    extra = {}  # path -> (content type, bytes): reference pictures and the like
    inject = ""  # a script put first into the page's <head>, before any of its own
    held = {}  # path -> threading.Event: the file is sent once the event is set
    gone = []  # compiled patterns over the path with its query: answered 404, as a host without the file does

    def log_message(self, *args):
        pass

    def end_headers(self):
        # A test build changes between runs; the service worker still caches.
        self.send_header("Cache-Control", "no-cache")
        super().end_headers()

    def reply(self, status, body, kind="application/json", length=True):
        self.send_response(status)
        self.send_header("Content-Type", kind)
        if length:
            self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def do_GET(self):
        path = self.path.split("?")[0]
        if any(p.search(self.path) for p in self.gone):
            return self.reply(404, b"Not Found", "text/plain")
        base = f"http://127.0.0.1:{self.server.server_address[1]}"
        if path == "/feed/good":
            return self.reply(200, good_feed(base))
        if path == "/icons/alpha.png":
            return self.reply(200, self.icon, "image/png")
        if path == "/feed/notjson":
            return self.reply(200, b"<html><body>Service unavailable</body></html>", "text/html")
        if path == "/feed/stall":
            # Headers and a first byte, then nothing until the client gives up.
            self.send_response(200)
            self.send_header("Content-Type", "application/json")
            self.send_header("Content-Length", "100")
            self.end_headers()
            self.wfile.write(b"{")
            self.wfile.flush()
            end = time.time() + STALL_SECONDS
            while time.time() < end and not self.server.stopping:
                time.sleep(0.1)
            return
        if path == "/feed/oversized":
            # No length announced: only counting the bytes can stop it.
            self.send_response(200)
            self.send_header("Content-Type", "application/json")
            self.send_header("Transfer-Encoding", "chunked")
            self.end_headers()
            piece = b"[" + b" " * 65534 + b"\n"
            try:
                for _ in range(2 * FEED_CAP // len(piece) + 2):
                    self.wfile.write(b"%x\r\n%s\r\n" % (len(piece), piece))
                self.wfile.write(b"0\r\n\r\n")
            except (BrokenPipeError, ConnectionResetError):
                pass
            return
        if path in self.held:
            end = time.time() + STALL_SECONDS
            while not self.held[path].wait(0.1) and time.time() < end and not self.server.stopping:
                pass
        if path in self.extra:
            kind, body = self.extra[path]
            return self.reply(200, body, kind)
        if self.inject and path in ("/", "/index.html"):
            with open(os.path.join(self.directory, "index.html"), encoding="utf-8") as f:
                page = f.read().replace("<head>", f"<head>\n<script>{self.inject}</script>", 1)
            return self.reply(200, page.encode(), "text/html; charset=utf-8")
        return super().do_GET()


class SiteServer:
    def __init__(self, site, icon_path=None):
        handler = type("SiteHandler", (Handler,), {"extra": {}, "held": {}, "gone": []})
        if icon_path:
            with open(icon_path, "rb") as f:
                handler.icon = f.read()
        self.handler = handler
        self.httpd = http.server.ThreadingHTTPServer(
            ("127.0.0.1", 0), lambda *a, **k: handler(*a, directory=site, **k))
        self.httpd.daemon_threads = True
        self.httpd.stopping = False
        self.port = self.httpd.server_address[1]
        self.thread = threading.Thread(target=self.httpd.serve_forever, daemon=True)
        self.thread.start()

    def url(self, path=""):
        return f"http://127.0.0.1:{self.port}{path}"

    def add(self, path, kind, body):
        self.handler.extra[path] = (kind, body)

    def hold(self, path):
        """Sends nothing for that path until release(path)."""
        self.handler.held[path] = threading.Event()

    def release(self, path):
        self.handler.held[path].set()

    def remove(self, pattern):
        """Answers 404 from now on for every request whose path and query match the regular expression."""
        self.handler.gone.append(re.compile(pattern))

    def inject(self, script):
        """Puts a script first into the page, for browsers whose driver cannot run one before the page's own."""
        self.handler.inject += script

    def close(self):
        self.httpd.stopping = True
        self.httpd.shutdown()
        self.httpd.server_close()


def site_dir():
    site = os.environ.get("BRINDLE_SITE")
    if not site or not os.path.exists(os.path.join(site, "index.html")):
        raise RuntimeError("BRINDLE_SITE must name a built site (bash tools/web.sh BUILD_DIR)")
    return site
