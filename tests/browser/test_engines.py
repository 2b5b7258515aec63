"""The browser suite's main cases in each engine phones run: Blink
(Chromium, over the DevTools protocol), Gecko (Firefox ESR, WebDriver BiDi)
and WebKit (WebKitGTK's MiniBrowser, WebDriver classic). BRINDLE_ENGINE
picks one. A desktop-sized window clicked with a mouse: the phone cases
(touch, device pixel ratio 3) are Chromium's, in test_site."""
import json
import os
import shutil
import tempfile
import unittest

from chromium import Browser as ChromiumBrowser
from game import Game
from site_server import SiteServer, site_dir
from test_history import SUMMARY, summary_line
from test_page import HOLD_REST, MARKERS, deploy, make_build
from test_site import NOTICE, strings
from webdriver import ENGINES, PAGE_ERRORS, Unavailable, free_port

ENGINE = os.environ.get("BRINDLE_ENGINE", "chromium")
WIDTH, HEIGHT = 540, 960
# What PAGE_ERRORS collected, taken once.
TAKE_PAGE_ERRORS = "(window.brindleErrors || []).splice(0)"


def open_browser(languages=None):
    """The engine's browser; `languages` is what it says the player reads (Accept-Language)."""
    if ENGINE == "chromium":
        browser = ChromiumBrowser(width=WIDTH, height=HEIGHT)
        if languages:
            browser.send("Network.setUserAgentOverride", userAgent="Mozilla/5.0 Brindle test", acceptLanguage=languages)
        return browser
    return ENGINES[ENGINE](width=WIDTH, height=HEIGHT, languages=languages)


class EngineTest(unittest.TestCase):
    def setUp(self):
        self.server = SiteServer(site_dir())
        self.addCleanup(self.server.close)
        self.server.inject(PAGE_ERRORS)
        try:
            self.browser = open_browser()
        except Unavailable as e:
            self.skipTest(f"{ENGINE} unavailable: {e}")
        self.addCleanup(self.browser.close)
        self.game = Game(self.browser)

    def load(self, query="seed=1"):
        self.browser.open(self.server.url("/?" + query))
        self.game.wait_ready()

    def tearDown(self):
        # Nothing went wrong that the engine or the page itself saw.
        if not hasattr(self, "browser"):
            return
        self.browser.pump(0.2)
        self.assertEqual(self.browser.js(TAKE_PAGE_ERRORS), [])
        self.assertEqual(self.browser.exceptions, [])
        self.assertEqual(self.browser.console_errors, [])
        self.assertEqual(self.browser.failed_requests, [])

    def test_the_menu_draws_letterboxed(self):
        self.load()
        self.game.wait_until(lambda s: s["screen"] == "MainMenu" and "Follow\nthe path" in s["texts"], 30,
                             "the menu's buttons and texts")
        left, top, width, height = self.game.canvas_box()
        self.assertAlmostEqual(width / height, 9 / 16, delta=0.01)
        self.assertTrue(abs(width - WIDTH) < 1 or abs(height - HEIGHT) < 1, (width, height))
        # The picture is the game's, not one colour, read in the frame that drew it.
        colours = self.browser.js(
            "new Promise((done) => requestAnimationFrame(() => {"
            " const c = document.createElement('canvas'); c.width = 64; c.height = 114;"
            " const x = c.getContext('2d'); x.drawImage(document.getElementById('canvas'), 0, 0, 64, 114);"
            " done(new Set(Array.from(x.getImageData(0, 0, 64, 114).data.filter((v, i) => i % 4 == 0))).size); }))")
        self.assertGreater(colours, 20)

    def test_an_order_run_by_clicks_reaches_its_result_and_is_kept(self):
        self.load()
        g = self.game
        g.open_screen("btn_order.png", "PlayOrder", 30)
        s = g.wait_until(lambda s: s.get("gameState") == 1, 30, "the Order board to take taps")
        for cell in s["order"]:
            g.tap_point(s["cells"][cell])
            self.browser.pump(0.12)
        s = g.wait_until(lambda s: s.get("gameState") == 1, 30, "the next level")
        g.tap_point(s["cells"][15 if s["order"][0] != 15 else 0])
        s = g.wait_until(lambda s: (b := g.button(s, "btn_play.png")) and b["opacity"] == 255, 30, "the result")
        self.assertIn("I reached level 2!", "\n".join(s["texts"]))
        self.assertEqual(self.browser.js("localStorage.getItem('UDKEY_O_BEST_LEVEL')"), "int:2")
        # The run itself, under a key of its own, and said for a screen reader.
        runs = "Object.keys(localStorage).filter((k) => k.startsWith('brindlecap-run:'))"
        self.assertEqual(len(self.browser.js(runs)), 1)
        said = summary_line("MenuHintOrder", "2", "2", 1)
        self.browser.wait_for(f"{SUMMARY}.startsWith({json.dumps(said)})", 10)
        self.browser.reload()
        self.game.wait_ready()
        self.assertEqual(self.browser.js("localStorage.getItem('UDKEY_O_BEST_LEVEL')"), "int:2")
        self.assertEqual(len(self.browser.js(runs)), 1)
        self.browser.wait_for(f"{SUMMARY}.startsWith({json.dumps(said)})", 10)

    def test_the_first_click_starts_the_music(self):
        self.load()
        self.game.wait_until(lambda s: s["screen"] == "MainMenu", 30, "the menu")
        audio = "Module.brindleAudio"
        self.assertIsNone(self.browser.js(f"{audio}.ctx"))
        # An empty part of the canvas: the click is only the page's first gesture.
        self.game.tap_point((540, 1800))
        # Started, not necessarily sounding: headless Firefox here has no audio
        # device, and its context stays suspended with or without a gesture.
        self.browser.wait_for(f"{audio}.ctx !== null && {audio}.music !== null", 20)
        if ENGINE != "firefox":
            # Each context must be let start by that one click: a later tap could not start the music's.
            self.browser.wait_for(f"{audio}.ctx.state === 'running' && {audio}.musicCtx.state === 'running'", 20)

    def test_the_language_comes_from_the_address(self):
        self.load("seed=1&lang=ja")
        self.game.wait_until(lambda s: any("\u9806\u756a\u3092" in t for t in s["texts"]), 30, "the Japanese menu")
        self.assertEqual(self.browser.js("document.documentElement.lang"), "ja")

    def test_refused_storage_is_said_once_and_the_game_plays_on(self):
        self.server.inject("Object.defineProperty(window, 'localStorage', "
                           "{get() { throw new DOMException('denied', 'SecurityError'); }});")
        self.load()
        self.assertEqual(self.browser.wait_for(f"{NOTICE}.length > 0 && {NOTICE}", 15),
                         [strings("en")["WebRecordsRefused"]])
        self.game.open_screen("btn_order.png", "PlayOrder", 30)
        self.game.wait_until(lambda s: s.get("gameState") == 1, 30, "the Order board to take taps")

    def test_the_engine_reports_failed_requests(self):
        # The check every case ends with sees a failed request, where the driver can.
        if not getattr(self.browser, "reports_failed_requests", True):
            self.skipTest(f"{ENGINE}: WebDriver classic reports no network events")
        self.load()
        closed = f"127.0.0.1:{free_port()}"  # nothing listens there
        self.browser.js(f"new Promise((done) => {{ const i = new Image(); i.onerror = i.onload = () => done(1);"
                        f" i.src = 'http://{closed}/unreachable.png'; }})")
        self.browser.pump(0.5)
        self.assertTrue(any(closed in f for f in self.browser.failed_requests), self.browser.failed_requests)
        self.browser.failed_requests.clear()
        self.browser.js(TAKE_PAGE_ERRORS)


    def test_a_page_gets_the_second_pack_of_its_own_build_after_a_new_one_is_deployed(self):
        # The server's site is build A until the page has drawn; then B.
        work = tempfile.mkdtemp(prefix="brindle-builds-")
        self.addCleanup(shutil.rmtree, work, True)
        for b in "AB":
            make_build(site_dir(), os.path.join(work, b), b, work)
        live = os.path.join(work, "live")
        os.makedirs(live)
        deploy(os.path.join(work, "A"), live)
        server = SiteServer(live)
        self.addCleanup(server.close)
        server.inject(PAGE_ERRORS + HOLD_REST)
        self.browser.open(server.url("/?seed=1"))
        self.game.wait_ready()
        self.browser.wait_for("window.brindleRestAsked === true", 30)
        deploy(os.path.join(work, "B"), live)
        self.browser.js("window.brindleReleaseRest()")
        self.browser.wait_for("window.Module && Module.brindleRestLoaded === true", 60)
        markers = self.browser.js(MARKERS)
        self.assertEqual(len(markers["first"]), 1, markers)
        self.assertEqual(markers["rest"], markers["first"])

    def test_the_first_frame_is_a_user_timing_and_loading_is_in_the_pages_language(self):
        self.server.hold("/game.wasm")
        self.browser.open(self.server.url("/?seed=1&lang=ja"))
        self.assertTrue(self.browser.js("document.getElementById('status').textContent").startswith("読み込み中…"))
        self.server.release("/game.wasm")
        self.game.wait_ready()
        self.assertEqual(self.browser.js("performance.getEntriesByName('brindlecap-start-to-first-frame').length"), 1)
        self.assertAlmostEqual(self.browser.js("performance.getEntriesByName('brindlecap-first-frame')[0].startTime"),
                               self.browser.js("window.brindleFirstFrameMs"), delta=5)


    def test_the_loading_line_follows_the_browsers_language(self):
        self.browser.close()
        try:
            self.browser = open_browser(languages="ja-JP,ja")
        except Unavailable as e:
            del self.browser
            self.skipTest(f"{ENGINE}: {e}")
        self.addCleanup(self.browser.close)
        self.game = Game(self.browser)
        self.server.hold("/game.wasm")
        self.browser.open(self.server.url("/?seed=1"))
        self.assertTrue(self.browser.js("document.getElementById('status').textContent").startswith("読み込み中…"))
        self.server.release("/game.wasm")
        self.game.wait_ready()
        self.assertEqual(self.browser.js("document.documentElement.lang"), "ja")

    def test_a_context_that_stays_lost_is_said_in_the_games_language(self):
        self.load("seed=1&lang=ja")
        self.game.wait_until(lambda s: s["screen"] == "MainMenu", 30, "the menu")
        if not self.browser.js("!!document.getElementById('canvas').getContext('webgl').getExtension('WEBGL_lose_context')"):
            self.skipTest(f"{ENGINE} cannot lose a context on request")
        self.browser.js("(window.brindleKeep = document.getElementById('canvas').getContext('webgl')"
                        ".getExtension('WEBGL_lose_context')).loseContext(), true")
        notice = self.browser.wait_for("(() => { const b = document.getElementById('brindle-paused');"
                                       " return b && !b.hidden && b.textContent; })()", 20)
        self.assertEqual(notice, strings("ja")["WebPicturePaused"])

    def test_a_browser_without_webgl_says_so_in_the_games_language(self):
        self.server.inject("HTMLCanvasElement.prototype.getContext = function () { return null; };")
        self.browser.open(self.server.url("/?seed=1&lang=zh-Hans"))
        line = self.browser.wait_for("(() => { const t = document.getElementById('status').textContent;"
                                     " return t.includes('WebGL') && t; })()", 60)
        self.assertEqual(line, strings("zh-Hans")["WebNoWebGL"])
        # Said as an error, once, and nothing else.
        self.browser.pump(0.5)
        self.assertEqual(self.browser.js(TAKE_PAGE_ERRORS), [line])
        self.assertIn(self.browser.console_errors, ([], [line]))
        self.browser.console_errors.clear()

    def test_on_a_zoomed_page_the_focus_stays_and_a_click_turns_the_card_under_the_pointer(self):
        if not hasattr(self.browser, "zoom"):
            self.skipTest(f"{ENGINE}: its driver cannot zoom the page (Chromium's pinch zoom is test_page.ZoomTest's)")
        self.load()
        g = self.game
        g.open_screen("btn_position.png", "PlayPosition", 30)
        s = g.wait_until(lambda s: len(s.get("pictures", [])) == 16, 30, "the cards")
        self.browser.key("ArrowDown", "ArrowDown", 40)
        g.wait_until(lambda s: s.get("focused") and s["focused"]["ring"], 10, "the ring")
        self.browser.pump(0.5)  # every key read
        before = g.state()["focused"]
        box = g.canvas_box()
        self.browser.zoom(2)
        # The page is laid out again in the zoomed page's pixels: half as many.
        self.browser.wait_for(f"innerWidth < {WIDTH * 0.6}", 10)
        self.browser.wait_for(f"Math.abs(document.getElementById('canvas').getBoundingClientRect().height"
                              f" - {box[3] / 2}) < 2", 10)
        self.assertEqual(g.state()["focused"], before)
        card = 5  # off the page's centre, so a mapping that ignores the zoom misses it
        g.tap_point(s["cells"][card])
        s = g.wait_until(lambda s: any(v != 0 for v in s["cardStates"]), 10, "a card to turn")
        self.assertEqual([c for c, v in enumerate(s["cardStates"]) if v != 0], [card])


if __name__ == "__main__":
    unittest.main()
