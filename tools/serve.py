#!/usr/bin/env python3
"""Serves the built site as a real host should: text, the program and the
packed assets gzip-compressed for browsers that take it (each file is
compressed once, then kept while it is unchanged), the right types
(application/wasm, so the program compiles while it downloads), and
revalidation for every file (the service worker keeps the site offline).
  python3 tools/serve.py [SITE_DIR] [--port N] [--bind ADDRESS]
SITE_DIR defaults to build-web/site; port 8000 on 127.0.0.1."""
import argparse
import gzip
import http.server
import io
import os
import threading

# Already compressed formats gain nothing from gzip.
COMPRESSED = {".png", ".jpg", ".jpeg", ".webp", ".mp3", ".ogg", ".gz", ".br"}
TYPES = {".wasm": "application/wasm", ".webmanifest": "application/manifest+json",
         ".data": "application/octet-stream", ".js": "text/javascript"}
# Below this a compressed body is not worth its header.
SMALLEST = 256


class Handler(http.server.SimpleHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    # Headers and body are separate writes: with Nagle's algorithm on, every
    # response after a kept-alive connection's first would wait for the
    # browser's delayed acknowledgement (about 40 ms each).
    disable_nagle_algorithm = True
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map, **TYPES}
    cache = {}  # path -> (mtime, size, gzip bytes)
    lock = threading.Lock()

    def log_message(self, *args):
        pass

    def end_headers(self):
        self.send_header("Cache-Control", "no-cache")
        super().end_headers()

    def gzipped(self, path):
        stat = os.stat(path)
        with self.lock:
            hit = self.cache.get(path)
            if hit and hit[:2] == (stat.st_mtime_ns, stat.st_size):
                return hit[2]
        with open(path, "rb") as f:
            body = gzip.compress(f.read(), 9)
        with self.lock:
            self.cache[path] = (stat.st_mtime_ns, stat.st_size, body)
        return body

    def send_head(self):
        path = self.translate_path(self.path)
        if os.path.isdir(path):
            path = os.path.join(path, "index.html")
        accepts = "gzip" in self.headers.get("Accept-Encoding", "")
        if (not accepts or not os.path.isfile(path) or os.path.splitext(path)[1] in COMPRESSED
                or os.path.getsize(path) < SMALLEST or self.headers.get("Range")):
            return super().send_head()
        body = self.gzipped(path)
        self.send_response(200)
        self.send_header("Content-Type", self.guess_type(path))
        self.send_header("Content-Encoding", "gzip")
        self.send_header("Vary", "Accept-Encoding")
        self.send_header("Content-Length", str(len(body)))
        self.send_header("Last-Modified", self.date_time_string(int(os.path.getmtime(path))))
        self.end_headers()
        return io.BytesIO(body)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("site", nargs="?", default="build-web/site")
    parser.add_argument("--port", type=int, default=8000)
    parser.add_argument("--bind", default="127.0.0.1")
    args = parser.parse_args()
    if not os.path.isfile(os.path.join(args.site, "index.html")):
        parser.error(f"{args.site} holds no index.html (build it with: bash tools/web.sh build-web)")
    server = http.server.ThreadingHTTPServer(
        (args.bind, args.port), lambda *a, **k: Handler(*a, directory=args.site, **k))
    print(f"serving {args.site} at http://{args.bind}:{server.server_address[1]}/ (gzip; Ctrl-C stops)", flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
