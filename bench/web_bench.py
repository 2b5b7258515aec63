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
               board waiting for a tap, against the animated menu;
  CPU          CPU seconds per wall second summed over every thread of every
               browser process, from each thread's schedstat in nanoseconds
               over 6-s windows (phone profile, medians of three); a ratio
               whose baseline is below what the counting can tell from
               nothing says so instead: the waiting Order board,
               with its music and with the music off, against a blank page,
               and with its music against a blank page looping the same music
               through Web Audio (what music costs any page), and the
               animated menu against a minimal
               WebGL page that draws one full-screen textured quad per
               animation frame at the game's backing size (what redrawing
               everything costs); beside it the same minimal page keeping its
               drawing buffer and repainting a small scissored square per
               frame (what a preserved buffer costs). Targets: the board
               with the music off against a blank page that listens for
               gamepads (Chromium polls them for any such page), and the
               menu against the kept-buffer page writing as many pixels a
               frame as the menu repaints (at most 1.25x).
  first screen what a phone downloads before the first frame, compressed as
               tools/serve.py serves it, against the whole site so served;
  pictures     the PNGs as optipng leaves them against as rendered, and as
               lossless WebP (cwebp) against optipng's;
  Lighthouse   12.2.3 (bench/lighthouse, npm ci) against the site behind
               tools/serve.py, mobile and desktop presets, medians of three.
               An outside judge: its scores are printed as they are."""
import glob
import gzip
import json
import os
import shutil
import socket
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
DOWNLOADED = ["index.html", "loader.js", "menu_loader.js", "menu.data", "assets_loader.js", "game.js", "game.wasm",
              "assets.data", "manifest.webmanifest", "sw.js", "icon-192.png"]
ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
LIGHTHOUSE = os.path.join(ROOT, "bench", "lighthouse")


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


def descendants(pid):
    """pid and every process below it."""
    children = {}
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                with open(f"/proc/{entry}/stat") as f:
                    parent = int(f.read().rsplit(")", 1)[1].split()[1])
            except (OSError, IndexError, ValueError):
                continue
            children.setdefault(parent, []).append(int(entry))
    found, todo = [], [pid]
    while todo:
        p = todo.pop()
        found.append(p)
        todo.extend(children.get(p, []))
    return found


def thread_cpu(pid):
    """{(pid, tid): CPU nanoseconds} for every thread of pid and below, from
    each thread's schedstat (nanoseconds on the CPU), or None where the
    kernel keeps no schedstat."""
    found = {}
    for p in descendants(pid):
        try:
            tids = os.listdir(f"/proc/{p}/task")
        except OSError:
            continue
        for tid in tids:
            try:
                with open(f"/proc/{p}/task/{tid}/schedstat") as f:
                    found[(p, tid)] = int(f.read().split()[0])
            except FileNotFoundError:
                if not os.path.exists(f"/proc/{p}/task/{tid}"):
                    continue  # the thread ended meanwhile
                return None
            except (OSError, IndexError, ValueError):
                continue
    return found


def ticks_cpu(pid):
    """CPU seconds of pid and below in clock ticks, where there is no schedstat."""
    total = 0
    for p in descendants(pid):
        try:
            with open(f"/proc/{p}/stat") as f:
                fields = f.read().rsplit(")", 1)[1].split()
            total += int(fields[11]) + int(fields[12])  # utime, stime
        except (OSError, IndexError, ValueError):
            pass
    return total / os.sysconf("SC_CLK_TCK")


# Still pages cost a few milliseconds a second: each window is long enough
# for the threads' nanosecond counts to mean something.
CPU_WINDOW_S = 6.0


class Cpu:
    """CPU seconds per wall second of the whole browser, and the smallest
    share the counting can tell from nothing."""

    def __init__(self, share, floor):
        self.share, self.floor = share, floor

    def measurable(self):
        return self.share > self.floor


def cpu_share(browser, seconds=CPU_WINDOW_S, runs=3):
    """Median over runs; a thread that starts or ends in a window counts
    what it ran inside it (a new one from zero, an ended one not at all)."""
    shares, floor = [], 0.0
    for _ in range(runs):
        before, t0 = thread_cpu(browser.proc.pid), time.perf_counter()
        ticks0 = ticks_cpu(browser.proc.pid) if before is None else 0
        browser.pump(seconds)
        after, wall = thread_cpu(browser.proc.pid), time.perf_counter() - t0
        if before is not None and after is not None:
            used = sum(ns - before.get(key, 0) for key, ns in after.items() if ns >= before.get(key, 0)) / 1e9
            floor = max(floor, 1e-6 * len(after) / wall)  # a microsecond a thread
        else:
            used = ticks_cpu(browser.proc.pid) - ticks0
            floor = max(floor, 1.0 / os.sysconf("SC_CLK_TCK") / wall)  # one tick
        shares.append(used / wall)
    return Cpu(statistics.median(shares), floor)


def ratio(value, base):
    """value / base, or None when the baseline is below what can be measured."""
    if isinstance(base, Cpu):
        if not base.measurable():
            return None
        base = base.share
    if isinstance(value, Cpu):
        value = value.share
    return value / base if base > 0 else None


def share(x):
    return x.share if isinstance(x, Cpu) else x


BLANK_PAGE = b"<!doctype html><html lang=en><title>blank</title><body></body></html>"
# A blank page that listens for gamepads, as the game does: Chromium polls
# the gamepads for any such page (every gamepad page's cost).
PAD_PAGE = (b"<!doctype html><html lang=en><title>pads</title><body><script>"
            b"addEventListener('gamepadconnected', () => {}); addEventListener('gamepaddisconnected', () => {});"
            b"</script></body></html>")
# Counts the canvas pixels the game repaints (its scissored areas, or the
# whole buffer for an unscissored draw) and its animation frames.
COUNT_CHANGED = """
(() => {
  window.brindleChanged = {frames: 0, pixels: 0};
  const proto = WebGLRenderingContext.prototype;
  const scissor = proto.scissor;
  let box = null;
  proto.scissor = function (x, y, w, h) { box = w * h; return scissor.apply(this, arguments); };
  for (const name of ['drawElements', 'drawArrays', 'clear']) {
    const draw = proto[name];
    proto[name] = function () {
      if (!this.isEnabled(this.SCISSOR_TEST)) window.brindleChanged.pixels += this.drawingBufferWidth * this.drawingBufferHeight;
      else if (box !== null) window.brindleChanged.pixels += box;
      box = null;
      return draw.apply(this, arguments);
    };
  }
  const request = window.requestAnimationFrame.bind(window);
  window.requestAnimationFrame = (fn) => request((t) => { window.brindleChanged.frames++; fn(t); });
})();
"""

# One textured quad over the whole canvas per animation frame, the canvas
# laid out as the game lays out its own (letterboxed 9:16, backing store
# CSS size times the device pixel ratio), the texture at the game's
# 1080 x 1920 points; `keep` keeps the drawing buffer and repaints only a
# square, scissored, per frame: 64 pixels a side, or keep=N.
QUAD_PAGE = """<!doctype html><html lang=en><title>quad</title>
<meta name=viewport content="width=device-width, initial-scale=1">
<style>html,body{margin:0;height:100%;background:#000;overflow:hidden}
body{display:flex;align-items:center;justify-content:center}canvas{display:block}</style>
<canvas id=c></canvas><script>
// Headless Chromium loses a context made in the first moments after a
// load (the game makes its own later): start after a second.
setTimeout(() => {
const keep = location.search.includes('keep');
const side = Number((/keep=(\\d+)/.exec(location.search) || [0, 64])[1]);
const c = document.getElementById('c');
let w = innerWidth, h = w * 16 / 9; if (h > innerHeight) { h = innerHeight; w = h * 9 / 16; }
w = Math.floor(w); h = Math.floor(h);
c.style.width = w + 'px'; c.style.height = h + 'px';
c.width = Math.round(w * devicePixelRatio); c.height = Math.round(h * devicePixelRatio);
const gl = c.getContext('webgl', {alpha: false, depth: false, stencil: false, antialias: false,
                                  premultipliedAlpha: false, preserveDrawingBuffer: keep});
const sh = (k, src) => { const s = gl.createShader(k); gl.shaderSource(s, src); gl.compileShader(s); return s; };
const p = gl.createProgram();
gl.attachShader(p, sh(gl.VERTEX_SHADER, 'attribute vec2 a; varying vec2 v; void main(){ v = a * 0.5 + 0.5; gl_Position = vec4(a, 0.0, 1.0); }'));
gl.attachShader(p, sh(gl.FRAGMENT_SHADER, 'precision mediump float; uniform sampler2D t; varying vec2 v; void main(){ gl_FragColor = texture2D(t, v); }'));
gl.linkProgram(p); gl.useProgram(p);
gl.bindBuffer(gl.ARRAY_BUFFER, gl.createBuffer());
gl.bufferData(gl.ARRAY_BUFFER, new Float32Array([-1, -1, 1, -1, -1, 1, 1, 1]), gl.STATIC_DRAW);
gl.enableVertexAttribArray(0); gl.vertexAttribPointer(0, 2, gl.FLOAT, false, 0, 0);
const tw = 1080, th = 1920, px = new Uint8Array(tw * th * 4);
for (let i = 0; i < px.length; i += 4) { px[i] = (i >> 2) % tw & 255; px[i + 1] = (i >> 2) / tw & 255; px[i + 2] = 128; px[i + 3] = 255; }
gl.bindTexture(gl.TEXTURE_2D, gl.createTexture());
gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MIN_FILTER, gl.LINEAR);
gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_S, gl.CLAMP_TO_EDGE);
gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_T, gl.CLAMP_TO_EDGE);
gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, tw, th, 0, gl.RGBA, gl.UNSIGNED_BYTE, px);
gl.viewport(0, 0, c.width, c.height);
let n = 0;
const frame = () => {
  if (keep && n > 0) { gl.enable(gl.SCISSOR_TEST); gl.scissor((n * 37) % Math.max(1, c.width - side), (n * 53) % Math.max(1, c.height - side), side, side); }
  gl.drawArrays(gl.TRIANGLE_STRIP, 0, 4);
  n++;
  window.brindleQuad = [n, gl.isContextLost(), c.width, c.height];
  requestAnimationFrame(frame);
};
requestAnimationFrame(frame);
}, 1000);
</script></html>""".encode()

PHONE = dict(width=390, height=844, scale=3, mobile=True)
# A blank page that loops the game's music as the game does (one Web Audio
# context, a gain node), started by a tap: what playing music costs a page.
MUSIC_PAGE = b"""<!doctype html><html lang=en><title>music</title><body style="margin:0;height:100vh"><script>
const start = () => {
  if (window.brindleMusic) return;
  const ctx = new AudioContext(), gain = ctx.createGain();
  gain.connect(ctx.destination);
  window.brindleMusic = {ctx: ctx, playing: false};
  fetch('/bench/music.mp3').then((r) => r.arrayBuffer()).then((bytes) => ctx.decodeAudioData(bytes)).then((buffer) => {
    const source = ctx.createBufferSource();
    source.buffer = buffer; source.loop = true; source.connect(gain); source.start();
    window.brindleMusic.playing = true;
  });
};
addEventListener('touchend', start); addEventListener('mousedown', start);
</script></body></html>"""


rows = []
site_gz = sum(gz(n) for n in DOWNLOADED)
assets_gz = gz("assets.data") + gz("menu.data")
rows.append(("site, gzip (KB)", site_gz / 1024, "packed assets, gzip", assets_gz / 1024, ratio(site_gz, assets_gz)))
packed_raw = raw("assets.data") + raw("menu.data")
rows.append(("site, raw (KB)", sum(raw(n) for n in DOWNLOADED) / 1024, "packed assets, raw",
             packed_raw / 1024, ratio(sum(raw(n) for n in DOWNLOADED), packed_raw)))
rows.append(("program: wasm + JS, gzip (KB)", (gz("game.wasm") + gz("game.js")) / 1024, "packed assets, gzip",
             assets_gz / 1024, ratio(gz("game.wasm") + gz("game.js"), assets_gz)))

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
    rows.append(("page load to first frame (ms)", page, "desktop start to first frame", native, ratio(page, native)))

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
    # What the animated menu repaints a frame, for the kept-buffer page that writes as much.
    with Browser(**PHONE) as b:
        g = Game(b)
        b.send("Page.addScriptToEvaluateOnNewDocument", source=COUNT_CHANGED)
        b.open(server.url("/?seed=1&feed=" + server.url("/feed/notjson")))
        g.wait_ready()
        g.wait_until(lambda s: s["screen"] == "MainMenu" and "Follow\nthe path" in s["texts"], 30, "menu")
        b.pump(3)
        f0, p0 = b.js("[brindleChanged.frames, brindleChanged.pixels]")
        b.pump(5)
        f1, p1 = b.js("[brindleChanged.frames, brindleChanged.pixels]")
        menu_side = max(1, round(((p1 - p0) / max(1, f1 - f0)) ** 0.5))
    # CPU of the whole browser, each page in a browser of its own.
    server.add("/bench/blank.html", "text/html", BLANK_PAGE)
    server.add("/bench/pads.html", "text/html", PAD_PAGE)
    server.add("/bench/quad.html", "text/html", QUAD_PAGE)
    with Browser(**PHONE) as b:
        b.open(server.url("/bench/blank.html"))
        b.pump(2)
        blank_cpu = cpu_share(b)
    with Browser(**PHONE) as b:
        b.open(server.url("/bench/pads.html"))
        b.pump(2)
        pads_cpu = cpu_share(b)
    with open(os.path.join(os.path.dirname(os.path.abspath(site)), "assets", "bgm_bk.mp3"), "rb") as f:
        server.add("/bench/music.mp3", "audio/mpeg", f.read())
    server.add("/bench/music.html", "text/html", MUSIC_PAGE)
    with Browser(**PHONE) as b:
        b.open(server.url("/bench/music.html"))
        b.tap(100, 100)
        b.wait_for("window.brindleMusic && window.brindleMusic.playing && window.brindleMusic.ctx.state === 'running'", 30)
        b.pump(2)
        music_cpu = cpu_share(b)
    with Browser(**PHONE) as b:
        g = Game(b)
        b.open(server.url("/?seed=1&feed=" + server.url("/feed/notjson")))
        g.wait_ready()
        g.wait_until(lambda s: s["screen"] == "MainMenu" and "Follow\nthe path" in s["texts"], 30, "menu")
        b.pump(3)
        menu_cpu = cpu_share(b)
        g.open_screen("btn_order.png", "PlayOrder")
        g.wait_until(lambda s: s.get("gameState") == 1, 30, "the Order board")
        b.pump(2)
        waiting_cpu = cpu_share(b)
    # The same board with the music turned off on the menu: the page's own cost.
    with Browser(**PHONE) as b:
        g = Game(b)
        b.open(server.url("/?seed=1&feed=" + server.url("/feed/notjson")))
        g.wait_ready()
        g.tap_button("btn_bgm_on.png")
        g.open_screen("btn_order.png", "PlayOrder")
        g.wait_until(lambda s: s.get("gameState") == 1, 30, "the Order board")
        b.wait_for("Module.brindleAudio.ctx.state === 'suspended' && Module.brindleAudio.musicCtx.state === 'suspended'", 30)
        b.pump(1)
        quiet_cpu = cpu_share(b)
    quad_cpu = {}
    for mode in ("", "?keep", f"?keep={menu_side}"):
        with Browser(**PHONE) as b:
            b.open(server.url("/bench/quad.html" + mode))
            b.wait_for("window.brindleQuad && window.brindleQuad[0] > 30", 30)
            n0 = b.js("window.brindleQuad[0]")
            quad_cpu[mode] = cpu_share(b)
            n1, lost, quad_w, quad_h = b.js("window.brindleQuad")
            if lost or n1 - n0 < 60:
                raise RuntimeError(f"the quad page{mode} did not draw every frame ({n1 - n0} frames, lost: {lost})")
    backing = f"{w} x {h} px"
    rows.append((f"menu frame, {backing} (ms)", menu, "frame budget", BUDGET_MS, ratio(menu, BUDGET_MS)))
    rows.append((f"Order frame, {backing} (ms)", order, "frame budget", BUDGET_MS, ratio(order, BUDGET_MS)))
    rows.append(("waiting Order board, busy ms per s", idle_busy * 1000, "animated menu, busy ms per s",
                 menu_busy * 1000, ratio(idle_busy, menu_busy)))
    rows.append(("waiting Order board, CPU s per s", waiting_cpu, "blank page, CPU s per s", blank_cpu,
                 ratio(waiting_cpu, blank_cpu)))
    rows.append(("waiting Order board, CPU s per s", waiting_cpu, "blank page looping the music", music_cpu,
                 ratio(waiting_cpu, music_cpu)))
    rows.append(("waiting Order board, music off", quiet_cpu, "blank page, CPU s per s", blank_cpu,
                 ratio(quiet_cpu, blank_cpu)))
    # The still board's target: a blank page that listens for gamepads.
    rows.append(("waiting Order board, music off", quiet_cpu, "blank page listening for pads", pads_cpu,
                 ratio(quiet_cpu, pads_cpu)))
    rows.append(("animated menu, CPU s per s", menu_cpu, f"one quad a frame, {quad_w} x {quad_h}",
                 quad_cpu[""], ratio(menu_cpu, quad_cpu[""])))
    rows.append(("kept buffer, 64 px square a frame", quad_cpu["?keep"], f"one quad a frame, {quad_w} x {quad_h}",
                 quad_cpu[""], ratio(quad_cpu["?keep"], quad_cpu[""])))
    # The animated menu's target (at most 1.25x): a kept buffer writing the menu's changed pixels.
    rows.append(("animated menu, CPU s per s", menu_cpu, f"kept buffer, {menu_side} px square a frame",
                 quad_cpu[f"?keep={menu_side}"], ratio(menu_cpu, quad_cpu[f"?keep={menu_side}"])))
finally:
    server.close()


def serve(directory):
    """tools/serve.py on a free port: (process, base address)."""
    with socket.socket() as sock:
        sock.bind(("127.0.0.1", 0))
        port = sock.getsockname()[1]
    proc = subprocess.Popen([sys.executable, os.path.join(ROOT, "tools", "serve.py"), directory, "--port", str(port)],
                            stdout=subprocess.PIPE, text=True)
    proc.stdout.readline()
    return proc, f"http://127.0.0.1:{port}"


# What arrives before the first frame, as a compressing host sends it.
host, base = serve(site)
try:
    before, whole = [], []
    for _ in range(3):
        with Browser(width=390, height=844, scale=3, mobile=True) as b:
            b.open(base + "/?seed=1")
            first = b.wait_for("window.brindleFirstFrameMs", 60)
            b.wait_for("Module.brindleRestLoaded === true", 60)
            b.pump(1)
            entries = b.js("[performance.getEntriesByType('navigation')[0].transferSize].concat("
                           "performance.getEntriesByType('resource').map((e) => [e.transferSize, e.responseEnd]))")
            before.append(entries[0] + sum(size for size, end in entries[1:] if end <= first))
            whole.append(entries[0] + sum(size for size, end in entries[1:]))
    rows.append(("before the first frame, served (KB)", statistics.median(before) / 1024,
                 "whole page load, served", statistics.median(whole) / 1024,
                 ratio(statistics.median(before), statistics.median(whole))))
finally:
    host.terminate()
    host.wait()

# The pictures: optipng's against as rendered, lossless WebP against optipng's.
assets_src = os.path.join(ROOT, "assets")
built = os.path.join(os.path.dirname(os.path.abspath(site)), "assets")
pngs = sorted(os.path.relpath(p, assets_src) for p in glob.glob(os.path.join(assets_src, "**", "*.png"), recursive=True)
              if not os.path.relpath(p, assets_src).startswith("src" + os.sep))
rendered = sum(os.path.getsize(os.path.join(assets_src, p)) for p in pngs)
optimised = sum(os.path.getsize(os.path.join(built, p)) for p in pngs)
rows.append(("PNGs after optipng (KB)", optimised / 1024, "PNGs as rendered", rendered / 1024, ratio(optimised, rendered)))
if shutil.which("cwebp"):
    with tempfile.TemporaryDirectory() as webp:
        total = 0
        for i, p in enumerate(pngs):
            out = os.path.join(webp, f"{i}.webp")
            subprocess.run(["cwebp", "-quiet", "-lossless", "-exact", "-z", "9", os.path.join(built, p), "-o", out],
                           check=True)
            total += os.path.getsize(out)
    rows.append(("PNGs as lossless WebP (KB)", total / 1024, "PNGs after optipng", optimised / 1024, ratio(total, optimised)))
else:
    print("pictures: no cwebp (Debian package webp), WebP not measured", file=sys.stderr)

def first_frame_timing(report):
    """The page's measure from the navigation to its first frame, in ms, from Lighthouse's user timings."""
    items = report["audits"].get("user-timings", {}).get("details", {}).get("items", [])
    return next((i["duration"] for i in items if i.get("name") == "brindlecap-start-to-first-frame"), float("nan"))


# Lighthouse, pinned in bench/lighthouse; never part of the tests.
scores = {}
if shutil.which("npm") and shutil.which("node"):
    if not os.path.exists(os.path.join(LIGHTHOUSE, "node_modules", ".bin", "lighthouse")):
        subprocess.run(["npm", "ci", "--no-audit", "--no-fund"], cwd=LIGHTHOUSE, check=True,
                       stdout=subprocess.DEVNULL)
    flags = "--headless=new --use-gl=swiftshader --enable-unsafe-swiftshader" + (" --no-sandbox" if os.geteuid() == 0 else "")
    host, base = serve(site)
    try:
        for preset in ("mobile", "desktop"):
            runs = []
            for _ in range(3):
                with tempfile.TemporaryDirectory() as out:
                    report = os.path.join(out, "report.json")
                    subprocess.run([os.path.join(LIGHTHOUSE, "node_modules", ".bin", "lighthouse"), base + "/",
                                    "--quiet", "--output=json", f"--output-path={report}", f"--chrome-flags={flags}"]
                                   + (["--preset=desktop"] if preset == "desktop" else []),
                                   env=dict(os.environ, CHROME_PATH="/usr/bin/chromium"), check=True,
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=300)
                    with open(report) as f:
                        runs.append(json.load(f))
            pick = lambda f: statistics.median(f(r) for r in runs)  # noqa: E731
            scores[preset] = {
                "performance": pick(lambda r: r["categories"]["performance"]["score"] * 100),
                "accessibility": pick(lambda r: r["categories"]["accessibility"]["score"] * 100),
                "best practices": pick(lambda r: r["categories"]["best-practices"]["score"] * 100),
                "SEO": pick(lambda r: r["categories"]["seo"]["score"] * 100),
                "total blocking time (ms)": pick(lambda r: r["audits"]["total-blocking-time"]["numericValue"]),
                "layout shift": pick(lambda r: r["audits"]["cumulative-layout-shift"]["numericValue"]),
                "time to interactive (s)": pick(lambda r: r["audits"]["interactive"]["numericValue"] / 1000),
                "first contentful paint (s)": pick(lambda r: r["audits"]["first-contentful-paint"]["numericValue"] / 1000),
                # The game's own first frame, as the page marks it (a WebGL canvas is no paint candidate).
                "game's first frame, user timing (s)": pick(lambda r: first_frame_timing(r) / 1000),
                "bytes (KB)": pick(lambda r: r["audits"]["total-byte-weight"]["numericValue"] / 1024),
            }
    finally:
        host.terminate()
        host.wait()
else:
    print("Lighthouse: no node/npm, not measured", file=sys.stderr)

print(f"{'figure':38} {'value':>10}  {'baseline':32} {'value':>10}  {'ratio':>7}")
for name, value, base, base_value, r in rows:
    value, base_value = share(value), share(base_value)
    digits = 4 if value < 10 and base_value < 10 else 1
    said = f"{r:7.2f}" if r is not None else "  baseline below what can be measured"
    print(f"{name:38} {value:10.{digits}f}  {base:32} {base_value:10.{digits}f}  {said}")

for preset, values in scores.items():
    print(f"\nLighthouse 12.2.3, {preset} preset, median of three (tools/serve.py):")
    for name, value in values.items():
        print(f"  {name:34} {value:10.3f}" if name == "layout shift" else f"  {name:34} {value:10.1f}")
