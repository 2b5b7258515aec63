#!/usr/bin/env python3
"""The browser build's figures, each against a baseline measured in the same
run (bench/web_run builds both and starts the X server):
  site size    what a phone downloads, gzip -9, against the packed assets alone;
  first frame  page load from loopback to the first drawn frame in headless
               Chromium, against the desktop program's start to its first
               frame (and exit) under Xvfb; medians of five cold runs each;
  frames       a whole menu frame and a whole Order frame in Chromium
               (SwiftShader), each finished by the GPU, against 16.7 ms;
  idle         the page's main-thread busy time per wall second on an Order
               board waiting for a tap, against the animated menu."""
import gzip
import os
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "tests", "browser"))
from chromium import Browser  # noqa: E402
from game import Game  # noqa: E402
from site_server import SiteServer  # noqa: E402

site, desktop = sys.argv[1], sys.argv[2]
RUNS = 5
BUDGET_MS = 1000.0 / 60.0
DOWNLOADED = ["index.html", "loader.js", "assets_loader.js", "game.js", "game.wasm", "assets.data",
              "manifest.webmanifest", "sw.js", "icon-192.png"]


def gz(name):
    with open(os.path.join(site, name), "rb") as f:
        return len(gzip.compress(f.read(), 9))


def raw(name):
    return os.path.getsize(os.path.join(site, name))


def busy_share(browser, seconds=3.0):
    """The page's main-thread task time per wall second over a few seconds."""
    def task_seconds():
        metrics = browser.send("Performance.getMetrics")["metrics"]
        return next(m["value"] for m in metrics if m["name"] == "TaskDuration")
    t0, busy0 = time.perf_counter(), task_seconds()
    browser.pump(seconds)
    return (task_seconds() - busy0) / (time.perf_counter() - t0)


rows = []
site_gz = sum(gz(n) for n in DOWNLOADED)
assets_gz = gz("assets.data")
rows.append(("site, gzip (KB)", site_gz / 1024, "packed assets, gzip", assets_gz / 1024, site_gz / assets_gz))
rows.append(("site, raw (KB)", sum(raw(n) for n in DOWNLOADED) / 1024, "packed assets, raw",
             raw("assets.data") / 1024, sum(raw(n) for n in DOWNLOADED) / raw("assets.data")))
rows.append(("program: wasm + JS, gzip (KB)", (gz("game.wasm") + gz("game.js")) / 1024, "packed assets, gzip",
             assets_gz / 1024, (gz("game.wasm") + gz("game.js")) / assets_gz))

server = SiteServer(site)
try:
    page_ms = []
    for _ in range(RUNS):
        with Browser(width=390, height=844, scale=3, mobile=True) as b:
            b.open(server.url("/?seed=1"))
            page_ms.append(b.wait_for("window.brindleFirstFrameMs", 60))
    desktop_ms = []
    with tempfile.TemporaryDirectory() as data:
        env = dict(os.environ, SDL_VIDEODRIVER="x11", SDL_AUDIODRIVER="dummy", BRINDLECAP_EXIT_AFTER_FRAMES="1")
        for _ in range(RUNS):
            t0 = time.perf_counter()
            subprocess.run([desktop, "--data-dir", data, "--feed-url", "http://127.0.0.1:9/feed.json"], env=env,
                           check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            desktop_ms.append((time.perf_counter() - t0) * 1000)
    page, native = statistics.median(page_ms), statistics.median(desktop_ms)
    rows.append(("page load to first frame (ms)", page, "desktop start to first frame", native, page / native))

    with Browser(width=390, height=844, scale=3, mobile=True) as b:
        g = Game(b)
        b.open(server.url("/?seed=1&feed=" + server.url("/feed/notjson")))
        g.wait_ready()
        g.wait_until(lambda s: s["screen"] == "MainMenu" and "Follow\nthe path" in s["texts"], 30, "menu")
        b.pump(3)
        timing = "Module.ccall('brindle_time_whole_frames', 'number', ['number'], [60])"
        menu = statistics.median(b.js(timing) for _ in range(3))
        b.send("Performance.enable")
        menu_busy = busy_share(b)
        g.open_screen("btn_order.png", "PlayOrder")
        g.wait_until(lambda s: s.get("gameState") == 1, 30, "the Order board")
        order = statistics.median(b.js(timing) for _ in range(3))
        b.pump(1)
        idle_busy = busy_share(b)
        w, h = b.js("[document.getElementById('canvas').width, document.getElementById('canvas').height]")
    backing = f"{w} x {h} px"
    rows.append((f"menu frame, {backing} (ms)", menu, "frame budget", BUDGET_MS, menu / BUDGET_MS))
    rows.append((f"Order frame, {backing} (ms)", order, "frame budget", BUDGET_MS, order / BUDGET_MS))
    rows.append(("waiting Order board, busy ms per s", idle_busy * 1000, "animated menu, busy ms per s",
                 menu_busy * 1000, idle_busy / menu_busy))
finally:
    server.close()

print(f"{'figure':38} {'value':>10}  {'baseline':32} {'value':>10}  {'ratio':>7}")
for name, value, base, base_value, ratio in rows:
    print(f"{name:38} {value:10.1f}  {base:32} {base_value:10.1f}  {ratio:7.2f}")
