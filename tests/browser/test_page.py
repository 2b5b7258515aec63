"""The page around the game in headless Chromium: a new build deployed while
a page is open, a zoomed page, the first frame as the page's own user
timing, and the page's lines in the game's language."""
import json
import os
import re
import shutil
import subprocess
import tempfile
import time
import unittest

from chromium import Browser
from game import Game
from site_server import SiteServer, site_dir
from test_site import PHONE, SiteTest, strings

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
PACKER = "/usr/share/emscripten/tools/file_packager.py"
LOADER_TEMPLATE = os.path.join(ROOT, "app", "web", "site", "loader.js.in")
LOADER_SCRIPT = os.path.join(ROOT, "app", "web", "site_loader.cmake")

# Keeps the page's second pack back (asked for by a script element or a
# fetch, whichever the page uses) until the test lets it go; only on the
# first page load of the tab, so a page that starts again runs freely.
HOLD_REST = """
(() => {
  if (sessionStorage.getItem('brindle-test-held')) return;
  sessionStorage.setItem('brindle-test-held', '1');
  const held = [];
  window.brindleRestAsked = false;
  window.brindleReleaseRest = () => { held.splice(0).forEach((go) => go()); window.brindleReleaseRest = () => {}; };
  const rest = (url) => /assets_loader\\.js|assets\\.data/.test(String(url));
  const fetch = window.fetch.bind(window);
  window.fetch = (what, ...more) => rest(what && what.url || what)
    ? new Promise((ok, no) => { window.brindleRestAsked = true; held.push(() => fetch(what, ...more).then(ok, no)); })
    : fetch(what, ...more);
  const append = Node.prototype.appendChild;
  Node.prototype.appendChild = function (node) {
    if (node instanceof HTMLScriptElement && rest(node.src) && window.brindleReleaseRest.length === 0) {
      window.brindleRestAsked = true;
      held.push(() => append.call(this, node));
      return node;
    }
    return append.call(this, node);
  };
  navigator.serviceWorker && navigator.serviceWorker.addEventListener('controllerchange',
    () => { window.brindleControllerChanged = true; });
})();
"""

# Which build's marker files each pack put in the game's files: unlinking
# one is the only way the page's exports can tell whether it is there.
MARKERS = """
(() => {
  const has = (p) => { try { Module.FS_unlink(p); return true; } catch (e) { return false; } };
  return {first: ['A', 'B', 'C'].filter((b) => has('/assets/first-pack-' + b)),
          rest: ['A', 'B', 'C'].filter((b) => has('/assets/rest-pack-' + b))};
})()
"""


def pack_files(loader_js, data_path):
    """A pack's files, {name under /assets: bytes}, from its loader and data."""
    with open(loader_js, encoding="utf-8") as f:
        meta = re.search(r"loadPackage\((\{.*\})\);", f.read()).group(1)
    with open(data_path, "rb") as f:
        data = f.read()
    return {e["filename"]: data[e["start"]:e["end"]] for e in json.loads(meta)["files"]}


def repack(files, marker, data_path, loader_js, work, marker_size=0):
    """Packs files plus a marker file as the build's packer does."""
    tree = tempfile.mkdtemp(dir=work)
    args = []
    for name, body in sorted(dict(files, **{f"/assets/{marker}": b"." * marker_size}).items()):
        path = os.path.join(tree, name.lstrip("/"))
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(body)
        args += ["--preload", f"{path}@{name}"]
    subprocess.run(["python3", PACKER, data_path, *args, f"--js-output={loader_js}", "--no-node"],
                   check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, cwd=work)


def make_build(site, out, build, work, loader_names=None, marker_size=0):
    """A copy of the built site whose two packs each carry a marker of
    `build` (marker_size bytes), with its own loader and service worker
    cache name, as a real rebuild of changed assets would make.
    loader_names: the build whose second pack the loader is made for (a
    broken deploy), else its own."""
    shutil.copytree(site, out)
    for pack, marker in (("menu", "first-pack-"), ("assets", "rest-pack-")):
        files = pack_files(os.path.join(site, f"{pack}_loader.js"), os.path.join(site, f"{pack}.data"))
        repack(files, marker + build, os.path.join(out, f"{pack}.data"), os.path.join(out, f"{pack}_loader.js"), work,
               marker_size)
    if os.path.exists(LOADER_TEMPLATE):
        source = out if loader_names is None else loader_names
        subprocess.run(["cmake", f"-DSITE={source}", f"-DTEMPLATE={LOADER_TEMPLATE}", "-P", LOADER_SCRIPT],
                       check=True, stdout=subprocess.DEVNULL)
        if source != out:
            shutil.copy(os.path.join(source, "loader.js"), os.path.join(out, "loader.js"))
    with open(os.path.join(out, "sw.js"), encoding="utf-8") as f:
        worker = f.read()
    with open(os.path.join(out, "sw.js"), "w", encoding="utf-8") as f:
        f.write(re.sub(r"'brindlecap-[0-9a-f]+'", f"'brindlecap-test-build-{build}'", worker, count=1))


_last_deploy = [0.0]


def deploy(build, live):
    """Puts a build's files in place of the live site's, as a host's copy
    does, each deploy dated whole seconds after the one before: the test
    server's Last-Modified counts seconds, and a browser revalidating a file
    changed within the same second would keep the old one."""
    stamp = _last_deploy[0] = max(_last_deploy[0] + 2, time.time())
    for name in os.listdir(build):
        if os.path.isfile(os.path.join(build, name)):
            shutil.copy(os.path.join(build, name), os.path.join(live, name + ".new"))
            os.utime(os.path.join(live, name + ".new"), (stamp, stamp))
            os.replace(os.path.join(live, name + ".new"), os.path.join(live, name))


class NewBuildTest(unittest.TestCase):
    """Build A is live when the page opens; B is deployed after its first
    frame and before its second pack."""

    def setUp(self):
        self.work = tempfile.mkdtemp(prefix="brindle-builds-")
        self.addCleanup(shutil.rmtree, self.work, True)
        site = site_dir()
        self.builds = {b: os.path.join(self.work, b) for b in "AB"}
        for b, path in self.builds.items():
            make_build(site, path, b, self.work)
        self.live = os.path.join(self.work, "live")
        os.makedirs(self.live)
        deploy(self.builds["A"], self.live)
        self.server = SiteServer(self.live)
        self.addCleanup(self.server.close)
        self.browser = Browser(**PHONE)
        self.addCleanup(self.browser.close)
        self.game = Game(self.browser)

    def tearDown(self):
        self.browser.pump(0.2)
        self.assertEqual(self.browser.exceptions, [])
        self.assertEqual(self.browser.console_errors, [])
        self.assertEqual(self.browser.failed_requests, [])

    def url(self):
        return self.server.url("/?seed=1&feed=" + self.server.url("/feed/good"))

    def open_held(self):
        """Opens the page with its second pack held; returns once it has drawn and asked."""
        self.browser.send("Page.addScriptToEvaluateOnNewDocument", source=HOLD_REST)
        self.browser.send("Page.navigate", url=self.url())
        self.game.wait_ready()
        self.browser.wait_for("window.brindleRestAsked === true", 30)

    def settled(self):
        """Once the page (or the page it started again as) has both packs: their markers."""
        self.browser.wait_for("window.Module && Module.brindleRestLoaded === true", 60)
        self.game.wait_until(lambda s: s["screen"] == "MainMenu", 30, "the menu")
        return self.browser.js(MARKERS)

    def test_a_first_visit_gets_the_second_pack_of_its_own_build(self):
        self.open_held()
        deploy(self.builds["B"], self.live)
        self.browser.js("window.brindleReleaseRest()")
        markers = self.settled()
        self.assertEqual(len(markers["first"]), 1, markers)
        self.assertEqual(markers["rest"], markers["first"])
        # And it plays on: a board needs the second pack's pictures.
        self.game.open_screen("btn_order.png", "PlayOrder")
        self.game.wait_until(lambda s: s.get("gameState") == 1, 30, "the Order board to take taps")

    def test_a_page_the_new_service_worker_took_over_gets_the_second_pack_of_its_own_build(self):
        self.browser.open(self.url())
        self.browser.wait_for("Module.brindleRestLoaded === true", 60)
        self.browser.wait_for("navigator.serviceWorker.controller !== null", 30)
        self.browser.wait_for("caches.keys().then((k) => k.includes('brindlecap-test-build-A'))", 30)
        deploy(self.builds["B"], self.live)
        # The page starts from build A's cache; the new worker installs
        # behind it, takes over and deletes A's cache before the second pack.
        self.open_held()
        # The browser's own check for a new worker (or another tab's), at once.
        self.browser.js("navigator.serviceWorker.getRegistration().then((r) => r.update()).then(() => true)")
        self.browser.wait_for("window.brindleControllerChanged === true", 30)
        self.browser.wait_for("caches.keys().then((k) => k.length === 1 && k[0] === 'brindlecap-test-build-B')", 30)
        self.browser.js("window.brindleReleaseRest()")
        markers = self.settled()
        self.assertEqual(markers, {"first": ["B"], "rest": ["B"]})

    def test_a_broken_deploy_starts_the_page_again_once_and_then_says_so(self):
        # C's loader names B's second pack, which C does not have; D is A
        # with the data of a pack that is not A's (a copy cut short, or half
        # of a deploy).
        broken = os.path.join(self.work, "C")
        make_build(site_dir(), broken, "C", self.work, loader_names=self.builds["B"])
        torn = os.path.join(self.work, "D")
        make_build(site_dir(), os.path.join(self.work, "E"), "E", self.work, marker_size=4096)
        shutil.copytree(self.builds["A"], torn)
        shutil.copy(os.path.join(self.work, "E", "assets.data"), os.path.join(torn, "assets.data"))
        # Loads: the first; once more for the new build; once for C's own
        # pack, which is not there either (D is A again: no more); no loop.
        for deployed, loads in ((broken, 3), (torn, 2)):
            with self.subTest(deployed=os.path.basename(deployed)):
                deploy(self.builds["A"], self.live)
                # A tab of its own: nothing kept from the row before.
                self.browser.close()
                self.browser = Browser(**PHONE)
                self.addCleanup(self.browser.close)
                self.game = Game(self.browser)
                self.open_held()
                deploy(deployed, self.live)
                self.browser.js("window.brindleReleaseRest()")
                self.browser.wait_for("document.getElementById('status').textContent.includes('new version')", 60)
                self.browser.pump(2.0)
                seen = [p for m, p in self.browser.events if m == "Page.frameNavigated" and not p["frame"].get("parentId")]
                self.assertEqual([p["frame"]["url"] for p in seen], [self.url()] * loads)
                self.assertFalse(self.browser.js("Module.brindleRestLoaded"))
                self.assertEqual(self.browser.js(MARKERS)["rest"], [])


    def test_a_second_pack_the_site_no_longer_has_starts_the_page_again_once(self):
        # A host that names packs by build: A's is gone once B is up, and
        # the page starts again on B; a host that lost the pack altogether
        # gets one more try, then the line. No loop, nothing run.
        with open(os.path.join(self.builds["A"], "loader.js"), encoding="utf-8") as f:
            pack_a = re.search(r"REST_PACK = '([^']+)'", f.read()).group(1)
        rest = r"/(assets_loader\.js|assets\.data)\?"
        for case, gone, deployed, loads, settles_on in (
                ("renamed", rest + "pack=" + re.escape(pack_a), "B", 2, "B"),
                ("lost", rest, None, 2, None)):
            with self.subTest(case=case):
                deploy(self.builds["A"], self.live)
                self.server.handler.gone.clear()
                self.browser.close()
                self.browser = Browser(**PHONE)
                self.addCleanup(self.browser.close)
                self.game = Game(self.browser)
                self.open_held()
                self.server.remove(gone)
                if deployed:
                    deploy(self.builds[deployed], self.live)
                self.browser.js("window.brindleReleaseRest()")
                if settles_on:
                    self.assertEqual(self.settled(), {"first": [settles_on], "rest": [settles_on]})
                    self.game.open_screen("btn_order.png", "PlayOrder")
                else:
                    self.browser.wait_for("document.getElementById('status').textContent.includes('new version')", 60)
                    self.assertFalse(self.browser.js("Module.brindleRestLoaded"))
                self.browser.pump(1.0)
                seen = [p for m, p in self.browser.events if m == "Page.frameNavigated" and not p["frame"].get("parentId")]
                self.assertEqual([p["frame"]["url"] for p in seen], [self.url()] * loads)
                # The browser reports each refused request; only those failed, and nothing else was said.
                self.assertTrue(self.browser.failed_requests)
                for failed in self.browser.failed_requests:
                    self.assertRegex(failed, gone + r".*: .*404")
                self.browser.failed_requests.clear()
                self.assertEqual(self.browser.console_errors, [])
                self.assertEqual(self.browser.exceptions, [])


class FirstFrameTimingTest(SiteTest):
    def test_the_first_frame_is_a_user_timing_from_the_navigation(self):
        self.load()
        mark = self.browser.js("performance.getEntriesByName('brindlecap-first-frame', 'mark')"
                               ".map((e) => [e.startTime])")
        measure = self.browser.js("performance.getEntriesByName('brindlecap-start-to-first-frame', 'measure')"
                                  ".map((e) => [e.startTime, e.duration])")
        first = self.browser.js("window.brindleFirstFrameMs")
        self.assertEqual(len(mark), 1)
        self.assertEqual(len(measure), 1)
        self.assertAlmostEqual(mark[0][0], first, delta=5)
        self.assertEqual(measure[0][0], 0)
        self.assertAlmostEqual(measure[0][1], first, delta=5)


# The browser's language, the page's query, and the lines the page shows.
LOADING = {"en": "Loading…", "ja": "読み込み中…", "zh-Hans": "正在加载…", "zh-Hant": "載入中…"}


class PageLanguageTest(SiteTest):
    def test_loading_says_its_line_in_the_language_the_game_picks(self):
        cases = [("en-US", "", "en"), ("ja-JP", "", "ja"), ("zh-TW", "", "zh-Hant"), ("zh-CN", "", "zh-Hans"),
                 ("zh-HK", "", "zh-Hant"), ("zh-Hant", "", "zh-Hant"),
                 ("de-DE", "", "en"), ("en-US", "lang=ja", "ja"), ("ja-JP", "lang=zh-Hant", "zh-Hant"),
                 ("ja-JP", "lang=xx", "ja")]
        # The program is held back, so the page stays on its loading line.
        self.server.hold("/game.wasm")
        for accept, query, lang in cases:
            with self.subTest(accept=accept, query=query):
                self.browser.send("Network.setUserAgentOverride", userAgent="Mozilla/5.0 Brindle test",
                                  acceptLanguage=accept)
                self.browser.open(self.server.url("/?seed=1&" + query))
                # Its download's share may follow the line.
                line = self.browser.js("document.getElementById('status').textContent")
                self.assertEqual(line.split(" ")[0] if lang == "en" else line.split(" ")[0], LOADING[lang].split(" ")[0])
        self.server.release("/game.wasm")
        # The game, once running, is in the same language as the line was.
        self.browser.open(self.server.url("/?seed=1&lang=xx"))
        self.game.wait_ready()
        self.assertEqual(self.browser.js("document.documentElement.lang"), "ja")

    def test_a_context_that_stays_lost_is_said_in_the_games_language(self):
        for lang in ("ja", "zh-Hant"):
            with self.subTest(lang=lang):
                self.load(query=f"seed=1&lang={lang}")
                self.game.wait_until(lambda s: s["screen"] == "MainMenu", 20, "menu")
                self.browser.js("window.brindleKeep = document.getElementById('canvas').getContext('webgl')"
                                ".getExtension('WEBGL_lose_context'); window.brindleKeep.loseContext()")
                notice = self.browser.wait_for(
                    "(() => { const b = document.getElementById('brindle-paused');"
                    " return b && !b.hidden && b.textContent; })()", 20)
                self.assertEqual(notice, strings(lang)["WebPicturePaused"])

    def test_a_browser_without_webgl_says_so_in_the_games_language(self):
        self.browser.send("Page.addScriptToEvaluateOnNewDocument", source="""
          HTMLCanvasElement.prototype.getContext = function () { return null; };""")
        self.browser.open(self.page(query="seed=1&lang=zh-Hans"))
        line = self.browser.wait_for(
            "(() => { const t = document.getElementById('status').textContent;"
            " return t.includes('WebGL') && t; })()", 60)
        self.assertEqual(line, strings("zh-Hans")["WebNoWebGL"])
        # The page says it, as an error, once.
        self.assertEqual(self.browser.console_errors, [line])
        self.browser.console_errors.clear()


# Notes the status line each time it changes: its text, whether it shows,
# and whether the game has drawn its first frame.
STATUS_LINES = """
window.brindleLines = [];
document.addEventListener('DOMContentLoaded', () => {
  const line = document.getElementById('status');
  const note = () => brindleLines.push([line.textContent, getComputedStyle(line).display !== 'none',
                                        window.brindleFirstFrameMs !== undefined]);
  note();
  new MutationObserver(note).observe(line, {childList: true, characterData: true, subtree: true});
  new MutationObserver(note).observe(document.documentElement, {attributes: true, attributeFilter: ['class']});
});
"""


class LoadingProgressTest(SiteTest):
    def test_the_loading_line_counts_up_and_is_gone_at_the_first_frame(self):
        for lang in ("en", "ja"):
            with self.subTest(lang=lang):
                # A first visit (nothing of the packs kept), on a slow link, so
                # the first pack's download takes several steps.
                self.browser.close()
                self.browser = Browser(**self.profile)
                self.addCleanup(self.browser.close)
                self.game = Game(self.browser)
                self.browser.send("Page.addScriptToEvaluateOnNewDocument", source=STATUS_LINES)
                self.browser.send("Network.emulateNetworkConditions", offline=False, latency=20,
                                  downloadThroughput=1_500_000, uploadThroughput=-1)
                self.load(query=f"seed=1&lang={lang}")
                self.game.wait_until(lambda s: s["screen"] == "MainMenu", 30, "the menu")
                self.browser.wait_for("Module.brindleRestLoaded === true", 60)
                lines = self.browser.js("brindleLines")
                before = [text for text, shown, drawn in lines if shown and not drawn]
                for text in before:
                    self.assertRegex(text, "^" + re.escape(LOADING[lang]) + r"( \d+%)?$")
                shares = [int(m.group(1)) for m in (re.search(r"(\d+)%$", t) for t in before) if m]
                self.assertGreater(len(set(shares)), 2, lines)
                self.assertTrue(any(0 < p < 100 for p in shares), lines)
                self.assertEqual(shares, sorted(shares), lines)
                # From the first frame on nothing shows, the second pack's download included.
                self.assertEqual([l for l in lines if l[2] and l[1]], [], lines)
                self.assertFalse(self.browser.js("getComputedStyle(document.getElementById('status')).display !== 'none'"))


class MissingScriptTest(SiteTest):
    # The scripts after the loader arrive side by side; one the site lacks is said by name.
    expected_failures = (r"/(menu_loader|game)\.js: .*404",)

    def test_a_script_the_site_lacks_is_said_by_name(self):
        for script in ("menu_loader.js", "game.js"):
            with self.subTest(script=script):
                self.server.handler.gone.clear()
                self.server.remove("^/" + re.escape(script) + "$")
                self.browser.open(self.page())
                line = self.browser.wait_for("(() => { const s = document.getElementById('status');"
                                             " return !s.hidden && s.textContent.startsWith('Cannot') && s.textContent; })()", 30)
                self.assertEqual(line, f"Cannot load {script}.")
                self.browser.pump(0.5)
                self.assertIsNone(self.browser.js("window.brindleFirstFrameMs"))


class ZoomTest(SiteTest):
    """A phone page pinch-zoomed to twice its size, looking at a part of it:
    a finger lands at screen points, which the zoom maps to page points."""
    ZOOM = 2.0

    def zoom_on(self, point):
        """A pinch zoom centred on the game point; returns where a finger
        goes for it (DevTools places one in CSS pixels from the zoomed
        view's corner, the view panned within the page)."""
        x, y = self.game.to_css(point)
        self.browser.send("Input.synthesizePinchGesture", x=x, y=y, scaleFactor=self.ZOOM, relativeSpeed=400)
        self.browser.wait_for(f"Math.abs(visualViewport.scale - {self.ZOOM}) < 0.05", 10)
        self.browser.pump(0.3)
        left, top = self.browser.js("[visualViewport.pageLeft, visualViewport.pageTop]")
        self.assertGreater(left + top, 0, "the zoom did not pan the view")
        return x - left, y - top

    def test_a_tap_on_a_zoomed_page_turns_the_card_under_the_finger(self):
        self.load()
        self.game.open_screen("btn_position.png", "PlayPosition")
        s = self.game.wait_until(lambda s: len(s.get("pictures", [])) == 16, 10, "the cards")
        box = self.game.canvas_box()
        # A card off the page's centre, so an unzoomed mapping misses it.
        card = 5
        at = self.zoom_on(s["cells"][card])
        self.assertEqual(self.game.canvas_box(), box)
        for _ in range(20):
            self.browser.tap(*at)
            try:
                s = self.game.wait_until(lambda s: any(v != 0 for v in s["cardStates"]), 0.5, "a card to turn")
                break
            except TimeoutError:
                pass
        self.assertEqual([c for c, v in enumerate(s["cardStates"]) if v != 0], [card])

    def test_the_focus_ring_stays_on_its_control_when_the_page_is_zoomed(self):
        self.load()
        self.game.open_screen("btn_order.png", "PlayOrder")
        self.game.wait_until(lambda s: s.get("gameState") == 1, 30, "the Order board to take taps")
        self.browser.key("ArrowDown", "ArrowDown", 40)
        before = self.game.wait_until(lambda s: s.get("focused") and s["focused"]["ring"], 5, "the ring")
        self.browser.pump(0.5)
        box = self.game.canvas_box()
        size = self.browser.js("[document.getElementById('canvas').width, document.getElementById('canvas').height]")
        picture = self.browser.js("document.getElementById('canvas').toDataURL()")
        self.zoom_on(before["focused"]["at"])
        # A resize while zoomed (a rotation and back, a toolbar) lays out by the page, not by what is in view.
        self.browser.js("window.dispatchEvent(new Event('resize'))")
        self.browser.pump(0.5)
        after = self.game.state()
        self.assertEqual(after["focused"], before["focused"])
        self.assertEqual(self.game.canvas_box(), box)
        self.assertEqual(self.browser.js("[document.getElementById('canvas').width, document.getElementById('canvas').height]"), size)
        self.assertEqual(self.browser.js("document.getElementById('canvas').toDataURL()"), picture)


if __name__ == "__main__":
    unittest.main()
