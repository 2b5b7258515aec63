"""tools/serve.py, the host the README names for a real test: what it
compresses comes back as the file's bytes, what is compressed already goes
as it is, and the game loads and plays through it."""
import gzip
import os
import socket
import subprocess
import sys
import time
import unittest
import urllib.request

from chromium import Browser
from game import Game
from site_server import site_dir

SERVE = os.path.join(os.path.dirname(__file__), "..", "..", "tools", "serve.py")


class ServeTest(unittest.TestCase):
    def setUp(self):
        with socket.socket() as s:
            s.bind(("127.0.0.1", 0))
            self.port = s.getsockname()[1]
        self.proc = subprocess.Popen([sys.executable, SERVE, site_dir(), "--port", str(self.port)],
                                     stdout=subprocess.PIPE, text=True)
        self.addCleanup(self.proc.wait, 10)
        self.addCleanup(self.proc.terminate)
        self.assertIn("serving", self.proc.stdout.readline())

    def get(self, name, encoding="gzip"):
        request = urllib.request.Request(f"http://127.0.0.1:{self.port}/{name}", headers={"Accept-Encoding": encoding})
        with urllib.request.urlopen(request, timeout=30) as r:
            return r.headers, r.read()

    def test_text_and_program_are_compressed_and_pictures_are_not(self):
        cases = [("", "index.html", "gzip"), ("game.wasm", "game.wasm", "gzip"), ("game.js", "game.js", "gzip"),
                 ("assets.data", "assets.data", "gzip"), ("icon-192.png", "icon-192.png", None)]
        for path, name, expected in cases:
            with self.subTest(name):
                with open(os.path.join(site_dir(), name), "rb") as f:
                    original = f.read()
                headers, body = self.get(path)
                self.assertEqual(headers.get("Content-Encoding"), expected)
                self.assertEqual(gzip.decompress(body) if expected else body, original)
                if expected:
                    self.assertLess(len(body), len(original))
                    self.assertEqual(headers.get("Vary"), "Accept-Encoding")
        self.assertEqual(self.get("game.wasm")[0].get("Content-Type"), "application/wasm")
        # A client that does not take gzip gets the file itself.
        headers, body = self.get("game.wasm", encoding="identity")
        self.assertIsNone(headers.get("Content-Encoding"))
        self.assertEqual(len(body), os.path.getsize(os.path.join(site_dir(), "game.wasm")))

    def test_the_game_plays_through_it(self):
        with Browser(width=390, height=844, scale=3, mobile=True) as b:
            b.open(f"http://127.0.0.1:{self.port}/?seed=1")
            game = Game(b)
            game.wait_ready()
            game.open_screen("btn_order.png", "PlayOrder")
            self.assertEqual(b.exceptions + b.console_errors + b.failed_requests, [])


if __name__ == "__main__":
    unittest.main()
