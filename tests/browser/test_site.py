"""The built site in headless Chromium, at a desktop size and as a phone
(390 x 844 CSS pixels, device scale factor 3, touch): what a player sees
and stores, driven by taps at game coordinates through the canvas."""
import json
import os
import re
import subprocess
import tempfile
import time
import unittest

from chromium import Browser
from game import Game
from site_server import SiteServer, good_feed, site_dir

DESKTOP = dict(width=540, height=960, scale=1, mobile=False)
PHONE = dict(width=390, height=844, scale=3, mobile=True)
PROFILES = {"desktop": DESKTOP, "phone": PHONE}

ICON = os.path.join(os.path.dirname(__file__), "..", "..", "assets", "btn_matrix.png")

# Counts the page's WebGL draw and clear calls, whoever makes them.
COUNT_GL_CALLS = """
(() => {
  window.brindleGlCalls = 0;
  const wrap = (proto) => ['drawElements', 'drawArrays', 'clear'].forEach((name) => {
    const original = proto[name];
    proto[name] = function () { window.brindleGlCalls++; return original.apply(this, arguments); };
  });
  wrap(WebGLRenderingContext.prototype);
})();
"""

# A standard-mapping gamepad behind navigator.getGamepads, plugged in and
# pressed by the test; and a count of the page's animation frames.
STUB_GAMEPAD = """
(() => {
  const pad = {index: 0, id: 'Test pad (STANDARD GAMEPAD)', connected: false, mapping: 'standard',
               timestamp: 0, axes: [0, 0, 0, 0],
               buttons: Array.from({length: 17}, () => ({pressed: false, touched: false, value: 0}))};
  const test = window.brindlePad = {reads: 0, frames: 0};
  navigator.getGamepads = () => { test.reads++; return [pad.connected ? pad : null, null, null, null]; };
  test.plug = (on) => {
    pad.connected = on;
    const e = new Event(on ? 'gamepadconnected' : 'gamepaddisconnected');
    e.gamepad = pad;
    window.dispatchEvent(e);
  };
  test.button = (k, on) => { pad.buttons[k] = {pressed: on, touched: on, value: on ? 1 : 0}; pad.timestamp++; };
  test.stick = (x, y) => { pad.axes[0] = x; pad.axes[1] = y; pad.timestamp++; };
  const request = window.requestAnimationFrame.bind(window);
  window.requestAnimationFrame = (fn) => { test.frames++; return request(fn); };
})();
"""
# The standard mapping's buttons.
PAD_BUTTONS = {"A": 0, "B": 1, "S": 9, "U": 12, "D": 13, "L": 14, "R": 15}
STICK = {"U": (0, -1), "D": (0, 1), "L": (-1, 0), "R": (1, 0)}


class SiteTest(unittest.TestCase):
    """A fresh server, browser and profile per test; the feed points at the
    server's good feed unless a test says otherwise."""
    profile = PHONE

    def setUp(self):
        self.server = SiteServer(site_dir(), ICON)
        self.addCleanup(self.server.close)
        self.browser = Browser(**self.profile)
        self.addCleanup(self.browser.close)
        self.game = Game(self.browser)

    def page(self, query="seed=1", feed="/feed/good"):
        url = self.server.url("/?" + query)
        if feed:
            url += "&feed=" + self.server.url(feed)
        return url

    def load(self, **kw):
        self.browser.open(self.page(**kw))
        self.game.wait_ready()

    # Failed requests a test expects, as regular expressions over
    # "address: browser's text"; any other fails the test.
    expected_failures = ()

    def tearDown(self):
        # Whatever a test did, the page threw nothing, logged no error and
        # no request failed that the test did not expect.
        self.browser.pump(0.2)
        self.assertEqual(self.browser.exceptions, [])
        self.assertEqual(self.browser.console_errors, [])
        unexpected = [f for f in self.browser.failed_requests
                      if not any(re.search(p, f) for p in self.expected_failures)]
        self.assertEqual(unexpected, [])

    def stored(self, key):
        return self.browser.js(f"localStorage.getItem({json.dumps(key)})")

    def play_order(self, levels_to_clear):
        """Clears that many levels by tapping each path back, then taps a
        wrong cell; returns the result screen's state."""
        g = self.game
        g.open_screen("btn_order.png", "PlayOrder")
        for _ in range(levels_to_clear):
            s = g.wait_until(lambda s: s.get("gameState") == 1, 30, "the Order board to take taps")
            for cell in s["order"]:
                g.tap_point(s["cells"][cell])
                self.browser.pump(0.12)
        s = g.wait_until(lambda s: s.get("gameState") == 1, 30, "the Order board to take taps")
        g.tap_point(s["cells"][15 if s["order"][0] != 15 else 0])
        return g.wait_until(lambda s: (b := g.button(s, "btn_play.png")) and b["opacity"] == 255, 30,
                            "the result screen's buttons")


class MenuTest(SiteTest):
    def test_menu_draws_letterboxed_at_each_size(self):
        for name, profile in PROFILES.items():
            with self.subTest(name):
                self.browser.screen(**profile)
                self.load()
                self.game.wait_until(lambda s: s["screen"] == "MainMenu" and "Follow\nthe path" in s["texts"], 20,
                                     "the menu's buttons and texts")
                left, top, width, height = self.game.canvas_box()
                self.assertAlmostEqual(width / height, 9 / 16, delta=0.01)
                self.assertTrue(width <= profile["width"] and height <= profile["height"])
                self.assertTrue(width == profile["width"] or height == profile["height"], "fills one side")
                backing = self.browser.js("[document.getElementById('canvas').width,"
                                          " document.getElementById('canvas').height]")
                self.assertAlmostEqual(backing[0], width * profile["scale"], delta=1)
                # The menu's buttons are drawn: the picture is not one colour.
                shot = self.browser.js(
                    "new Promise((done) => requestAnimationFrame(() => {"
                    " const c = document.createElement('canvas'); c.width = 64; c.height = 114;"
                    " const x = c.getContext('2d'); x.drawImage(document.getElementById('canvas'), 0, 0, 64, 114);"
                    " done(Array.from(x.getImageData(0, 0, 64, 114).data.filter((v, i) => i % 4 == 0))); }))")
                self.assertGreater(len(set(shot)), 20)

    def test_every_picture_of_the_menu_is_shown_from_its_file(self):
        # The first asset pack is listed by hand; a picture the menu is built
        # with that is not in it leaves its sprite without one for good.
        self.load()
        s = self.game.wait_until(
            lambda s: s["screen"] == "MainMenu" and "icon_background_star.png" in s["shownPictures"]
            and "bg_menu_hint_base.png" in s["shownPictures"], 20, "the stars and the hint plates")
        # Music and effects are on in a new browser: their "on" buttons show.
        self.assertTrue({"btn_order.png", "btn_position.png", "btn_matrix.png", "btn_notification.png",
                         "btn_bgm_on.png", "btn_se_on.png"} <= set(s["shownPictures"]), s["shownPictures"])

    def test_rotation_lays_the_canvas_out_again(self):
        self.load()
        self.game.wait_until(lambda s: s["screen"] == "MainMenu", 20, "menu")
        self.browser.screen(844, 390, 3, True)
        self.browser.wait_for("document.getElementById('canvas').getBoundingClientRect().height === 390", 10)
        left, top, width, height = self.game.canvas_box()
        self.assertAlmostEqual(width / height, 9 / 16, delta=0.01)
        self.assertAlmostEqual(left, (844 - width) / 2, delta=1)
        # Taps still land through the new letterbox.
        self.game.open_screen("btn_order.png", "PlayOrder")

    def test_escape_and_backspace_are_the_back_key(self):
        self.load()
        for key, code, number in (("Escape", "Escape", 27), ("Backspace", "Backspace", 8)):
            with self.subTest(key):
                self.game.open_screen("btn_order.png", "PlayOrder")
                self.browser.key(key, code, number)
                self.game.wait_until(lambda s: s["screen"] == "MainMenu" and not s["transitioning"], 10, "menu")
        # Backspace did not take the page back.
        self.assertIn("seed=1", self.browser.js("location.search"))
        # On the menu the back key would close the app: a page stays on its menu.
        self.browser.key("Escape", "Escape", 27)
        self.browser.pump(0.5)
        self.assertEqual(self.game.state()["screen"], "MainMenu")


def strings(lang):
    """The game's string file for a language, as a dict."""
    path = os.path.join(os.path.dirname(__file__), "..", "..", "assets", lang + ".lproj", "Localizable.strings")
    with open(path, encoding="utf-8") as f:
        return dict(re.findall(r'"([^"]+)"\s*=\s*"([^"]*)"\s*;', f.read()))


NOTICE = "Array.from(document.querySelectorAll('#notice:not([hidden]) p')).map((p) => p.textContent)"


class NoStorageTest(SiteTest):
    def test_the_game_plays_with_storage_refused(self):
        # As in a private window that refuses storage: every read and write throws.
        self.browser.send("Page.addScriptToEvaluateOnNewDocument", source="""
          Object.defineProperty(window, 'localStorage', {get() { throw new DOMException('denied', 'SecurityError'); }});""")
        self.load()
        # The page says once, outside the canvas and in the game's language,
        # that records are not kept, and why.
        self.assertEqual(self.browser.wait_for(f"{NOTICE}.length > 0 && {NOTICE}", 10),
                         [strings("en")["WebRecordsRefused"]])
        s = self.play_order(levels_to_clear=1)
        self.assertIn("I reached level 2!", "\n".join(s["texts"]))
        self.game.tap_button("btn_back.png")
        self.game.wait_until(lambda s: s["screen"] == "MainMenu", 10, "the menu")
        self.assertEqual(self.browser.js(NOTICE), [strings("en")["WebRecordsRefused"]])
        # It is beside the canvas's picture, not drawn into it, and named for assistive technology.
        self.assertEqual(self.browser.js("document.getElementById('notice').getAttribute('role')"), "status")

    def test_full_storage_is_said_in_the_games_language(self):
        # Reads work, every write is over the quota.
        self.browser.send("Page.addScriptToEvaluateOnNewDocument", source="""
          Storage.prototype.setItem = function () { throw new DOMException('full', 'QuotaExceededError'); };""")
        self.load(query="seed=1&lang=ja")
        self.assertEqual(self.browser.wait_for(f"{NOTICE}.length > 0 && {NOTICE}", 10),
                         [strings("ja")["WebRecordsFull"]])
        self.play_order(levels_to_clear=0)
        self.assertEqual(self.browser.js(NOTICE), [strings("ja")["WebRecordsFull"]])
        self.assertEqual(self.browser.js("document.documentElement.lang"), "ja")

    def test_storage_that_keeps_says_nothing(self):
        self.load()
        self.play_order(levels_to_clear=0)
        self.assertEqual(self.browser.js(NOTICE), [])


class LoadTest(SiteTest):
    """The first screen needs only the program and the first pack; the rest
    comes after the first frame, and nothing moves when the game starts."""

    def test_the_menu_plays_before_the_other_assets_and_a_tap_waits_for_them(self):
        self.server.hold("/assets.data")
        self.load()
        s = self.game.wait_until(lambda s: s["screen"] == "MainMenu" and not s["transitioning"] and
                                 {"btn_order.png", "btn_position.png", "btn_matrix.png", "btn_notification.png"}
                                 <= {b["image"] for b in s["buttons"] if b["opacity"] == 255}, 20, "the whole menu")
        self.assertIn("Follow\nthe path", s["texts"])
        fetched = self.browser.js("performance.getEntriesByType('resource').map((e) => e.name.split('/').pop())")
        self.assertIn("menu.data", fetched)
        self.assertFalse(self.browser.js("Module.brindleRestLoaded"))
        # A tap on Order now waits: the board needs the other pack.
        self.game.tap_point(self.game.button(s, "btn_order.png")["at"])
        self.browser.pump(0.5)
        self.assertEqual(self.game.state()["screen"], "MainMenu")
        self.server.release("/assets.data")
        self.game.wait_until(lambda s: s["screen"] == "PlayOrder" and not s["transitioning"], 20, "the Order board")
        self.game.wait_until(lambda s: s.get("gameState") == 1, 30, "the Order board to take taps")
        # The service worker is registered once everything is in, and keeps it all.
        self.browser.wait_for("navigator.serviceWorker.controller !== null", 30)

    def test_nothing_shifts_when_the_game_starts(self):
        self.browser.send("Page.addScriptToEvaluateOnNewDocument", source="""
          window.brindleShift = 0;
          new PerformanceObserver((list) => list.getEntries().forEach((e) => { window.brindleShift += e.value; }))
            .observe({type: 'layout-shift', buffered: true});""")
        self.load()
        self.game.wait_until(lambda s: s["screen"] == "MainMenu", 20, "menu")
        self.browser.pump(0.5)
        self.assertEqual(self.browser.js("window.brindleShift"), 0)


class AudioTest(SiteTest):
    def test_music_waits_for_the_first_tap(self):
        self.load()
        self.game.wait_until(lambda s: s["screen"] == "MainMenu", 20, "menu")
        self.browser.pump(0.5)
        audio = "Module.brindleAudio"
        # No context, so no audio device held, until a gesture could let it sound.
        self.assertIsNone(self.browser.js(f"{audio}.ctx"))
        self.assertEqual(self.browser.js(f"{audio}.musicWanted"), "/assets/bgm_bk.mp3")
        # A tap on an empty part of the canvas is the page's first gesture.
        self.game.tap_point((540, 1800))
        self.browser.wait_for(f"{audio}.musicCtx.state === 'running' && {audio}.music !== null", 10)

    def test_one_context_serves_both_where_an_engine_takes_no_options(self):
        self.server.inject("""(() => { const A = window.AudioContext;
          window.AudioContext = function(options) {
            if (options !== undefined) throw new TypeError('no options');
            return new A(); };
          window.AudioContext.prototype = A.prototype; })()""")
        self.load()
        audio = "Module.brindleAudio"
        self.game.tap_button("btn_order.png")
        self.browser.wait_for(f"{audio}.music !== null && {audio}.ctx.state === 'running'", 20)
        self.assertTrue(self.browser.js(f"{audio}.musicCtx === {audio}.ctx"))
        # The button's sound has ended; the music still needs the one context.
        self.browser.wait_for(f"{audio}.sounding === 0", 20)
        self.browser.pump(1.5)
        self.assertEqual(self.browser.js(f"{audio}.ctx.state"), "running")

    def test_a_page_that_can_make_no_audio_plays_on_silently(self):
        self.server.inject("window.AudioContext = function() { throw new DOMException('no device', 'NotSupportedError'); };"
                           "window.webkitAudioContext = undefined;")
        self.load()
        self.game.open_screen("btn_order.png", "PlayOrder")
        self.game.wait_until(lambda s: s.get("gameState") == 1, 30, "the Order board to take taps")
        self.assertIsNone(self.browser.js("Module.brindleAudio.ctx"))


class OfflineTest(SiteTest):
    def test_the_game_plays_offline_after_the_first_visit(self):
        self.load()
        self.browser.wait_for("navigator.serviceWorker.controller !== null", 30)
        caches = self.browser.js("caches.keys()")
        self.assertEqual(len([c for c in caches if c.startswith("brindlecap-")]), 1)
        self.server.close()
        self.browser.reload()
        self.game.wait_ready()
        self.game.open_screen("btn_order.png", "PlayOrder")


class LanguageTest(SiteTest):
    def test_lang_picks_the_string_file(self):
        for lang, text in (("ja", "\u9806\u756a\u3092"), ("en", "Follow")):
            with self.subTest(lang):
                self.load(query="seed=1&lang=" + lang)
                self.game.wait_until(lambda s: any(text in t for t in s["texts"]), 20, f"{lang} menu texts")


class OrderTest(SiteTest):
    def test_seeded_run_by_taps_reaches_the_result(self):
        self.load()
        s = self.play_order(levels_to_clear=3)
        self.assertEqual(s["screen"], "PlayOrder")
        self.assertIn("I reached level 4!", "\n".join(s["texts"]))
        self.assertEqual(self.stored("UDKEY_O_BEST_LEVEL"), "int:4")
        # Sharing hands the message and the screenshot to the page.
        self.game.tap_button("bg_result_share.png")
        shared = self.browser.wait_for("Module.brindleLastShare", 10)
        self.assertIn("I reached level 4!", shared["text"])
        self.assertRegex(shared["file"], r"^brindlecap-\d{8}-\d{6}\.jpg$")

    def test_the_share_sheet_gets_the_text_and_the_screenshot(self):
        # A browser with the Web Share API (Chromium on Linux has none).
        self.browser.send("Page.addScriptToEvaluateOnNewDocument", source="""
          navigator.canShare = (data) => Array.isArray(data.files);
          navigator.share = (data) => {
            window.brindleSheet = {text: data.text, files: data.files.map((f) => [f.name, f.type, f.size])};
            return Promise.resolve();
          };""")
        self.load()
        self.play_order(levels_to_clear=0)
        self.game.tap_button("bg_result_share.png")
        sheet = self.browser.wait_for("window.brindleSheet", 10)
        self.assertIn("I reached level 1!", sheet["text"])
        [(name, kind, size)] = sheet["files"]
        self.assertTrue(name.endswith(".jpg") and kind == "image/jpeg" and size > 10000, sheet["files"])

    def test_rating_opens_the_store_page_in_a_new_tab(self):
        self.browser.send("Page.addScriptToEvaluateOnNewDocument", source="""
          window.open = (url, target, features) => { window.brindleOpened = [url, target, features]; return null; };""")
        self.load()
        # The version the page reports is the build's.
        self.game.wait_until(lambda s: s["screen"] == "MainMenu", 20, "menu")
        self.assertEqual(self.stored("UDKEY_THIS_VERSION"), "string:" + os.environ["BRINDLE_VERSION"])
        self.play_order(levels_to_clear=0)
        self.game.tap_button("btn_rate.png")
        url, target, features = self.browser.wait_for("window.brindleOpened", 10)
        self.assertRegex(url, r"^https://play\.google\.com/store/apps/details\?id=")
        self.assertEqual((target, features), ("_blank", "noopener"))

    def test_best_level_survives_a_reload(self):
        self.load()
        self.play_order(levels_to_clear=2)
        self.assertEqual(self.stored("UDKEY_O_BEST_LEVEL"), "int:3")
        self.browser.reload()
        self.game.wait_ready()
        self.assertEqual(self.stored("UDKEY_O_BEST_LEVEL"), "int:3")
        # A lower score after the reload leaves the best as it was: the
        # game read it back rather than starting from nothing.
        self.play_order(levels_to_clear=0)
        self.assertEqual(self.stored("UDKEY_O_BEST_LEVEL"), "int:3")

    def test_an_idle_waiting_board_issues_no_draw_calls(self):
        self.browser.send("Page.addScriptToEvaluateOnNewDocument", source=COUNT_GL_CALLS)
        self.load()
        self.game.open_screen("btn_order.png", "PlayOrder")
        self.game.wait_until(lambda s: s.get("gameState") == 1, 30, "taps")
        self.browser.pump(1.0)
        before = self.browser.js("window.brindleGlCalls")
        frames = self.game.state()["frames"]
        self.browser.pump(2.0)
        self.assertEqual(self.browser.js("window.brindleGlCalls"), before)
        # The page did keep running: a tap draws again at once.
        s = self.game.state()
        self.game.tap_point(s["cells"][s["order"][0]])
        self.browser.wait_for(f"window.brindleGlCalls > {before}", 5)
        self.assertGreaterEqual(self.game.state()["frames"], frames)


class GamepadTest(SiteTest):
    """A gamepad plays as the desktop's controllers do: the same inputs
    through the page's Gamepad API."""
    profile = DESKTOP

    def setUp(self):
        super().setUp()
        self.browser.send("Page.addScriptToEvaluateOnNewDocument", source=STUB_GAMEPAD + COUNT_GL_CALLS)

    def inputs(self, script):
        """D-pad "U D L R", stick "sU sD sL sR", buttons "A B S": each held
        longer than a poll, shorter than the repeat's delay."""
        for what in script.split():
            if what[0] == "s" and len(what) == 2:
                self.browser.js("brindlePad.stick(%d, %d)" % STICK[what[1]])
                self.browser.pump(0.15)
                self.browser.js("brindlePad.stick(0, 0)")
            else:
                self.browser.js(f"brindlePad.button({PAD_BUTTONS[what]}, true)")
                self.browser.pump(0.15)
                self.browser.js(f"brindlePad.button({PAD_BUTTONS[what]}, false)")
            self.browser.pump(0.2)

    def focused(self, s):
        """The focused control as the desktop suite names it."""
        f = s.get("focused")
        if not f:
            return "nothing"
        if f.get("name", "").startswith("mode:"):
            return f["name"]
        if f["image"] != "btn_alpha.png" or "cells" not in s:
            return f["image"]
        xs = sorted({round(c[0]) for c in s["cells"]})
        ys = sorted({round(c[1]) for c in s["cells"]}, reverse=True)
        nearest = min(s["cells"], key=lambda c: (c[0] - f["at"][0]) ** 2 + (c[1] - f["at"][1]) ** 2)
        return f"cell r{ys.index(round(nearest[1]))}c{xs.index(round(nearest[0]))}"

    def settled(self, screen):
        """The screen, with the menu's buttons fully faded in (before that they take no focus)."""
        g = self.game
        return g.wait_until(lambda s: s["screen"] == screen and not s["transitioning"] and
                            (screen != "MainMenu" or ((b := g.button(s, "mode:order")) and b["opacity"] == 255)),
                            30, screen)

    def test_inputs_move_and_tap_as_on_the_desktop(self):
        self.load()
        self.browser.js("brindlePad.plug(true)")
        g = self.game
        # Each row starts on a screen just opened, where nothing is focused.
        rows = [
            # The first arrow lands on the first mode's button.
            ("MainMenu", "D", "mode:order", "MainMenu"),
            ("MainMenu", "A", None, "PlayOrder"),
            ("PlayOrder", "D sD R", "cell r1c1", "PlayOrder"),
            ("PlayOrder", "B", None, "MainMenu"),
            ("MainMenu", "sD S", None, "PlayOrder"),  # Start taps the focused control
            ("PlayOrder", "R sR R sR", "cell r0c3", "PlayOrder"),
            ("PlayOrder", "B", None, "MainMenu"),
            # On the menu the back key would close the app: a page stays.
            ("MainMenu", "B", None, "MainMenu"),
        ]
        for screen, script, focused, after in rows:
            with self.subTest(screen=screen, inputs=script):
                self.settled(screen)
                self.inputs(script)
                s = self.settled(after)
                if focused:
                    self.assertEqual(self.focused(s), focused)
                    self.assertTrue(s["focused"]["ring"])

    def test_result_screen_after_taps_and_the_ring(self):
        self.load()
        self.browser.js("brindlePad.plug(true)")
        s = self.play_order(levels_to_clear=0)
        # Taps played the run: no ring until the pad's first input.
        self.assertFalse(s["focused"] and s["focused"]["ring"])
        self.inputs("sD sD sR")
        s = self.game.state()
        self.assertEqual(self.focused(s), "bg_result_share.png")
        self.assertTrue(s["focused"]["ring"])
        self.inputs("L")
        self.assertEqual(self.focused(self.game.state()), "btn_play.png")
        # A tap hides it again.
        self.game.tap_point((540, 1500))
        self.browser.pump(0.2)
        self.assertFalse(self.game.state()["focused"]["ring"])
        self.inputs("B")
        self.settled("MainMenu")

    def test_a_held_direction_repeats_then_stops(self):
        self.load()
        self.browser.js("brindlePad.plug(true)")
        self.game.open_screen("btn_order.png", "PlayOrder")
        self.browser.js("brindlePad.button(15, true)")  # right, held past the repeat's delay
        self.game.wait_until(lambda s: self.focused(s) == "cell r0c3", 10, "the ring to reach the end of the row")
        self.browser.js("brindlePad.button(15, false); brindlePad.button(13, true)")
        self.game.wait_until(lambda s: self.focused(s) == "cell r3c3", 10, "the ring to reach the bottom")
        self.browser.js("brindlePad.button(13, false); brindlePad.button(14, true)")
        # Unplugged with left held, just after its first step: it goes no further.
        self.game.wait_until(lambda s: self.focused(s) == "cell r3c2", 10, "a step left")
        self.browser.js("brindlePad.plug(false)")
        self.browser.pump(1.5)
        self.assertIn(self.focused(self.game.state()), ("cell r3c2", "cell r3c1"))

    def test_an_idle_page_with_a_pad_sleeps_as_one_without(self):
        self.load()
        self.game.open_screen("btn_order.png", "PlayOrder")
        self.game.wait_until(lambda s: s.get("gameState") == 1, 30, "taps")
        self.browser.pump(1.0)

        def idle(seconds=2.0):
            before = self.browser.js("[brindlePad.frames, brindlePad.reads, window.brindleGlCalls]")
            steps = self.game.state()["frames"]
            self.browser.pump(seconds)
            after = self.browser.js("[brindlePad.frames, brindlePad.reads, window.brindleGlCalls]")
            return [a - b for a, b in zip(after, before)] + [self.game.state()["frames"] - steps]

        frames, reads, draws, steps = idle()
        self.assertEqual((reads, draws, steps), (0, 0, 0), "no pad: nothing is read, drawn or stepped")
        self.assertLessEqual(frames, 2)
        self.browser.js("brindlePad.plug(true)")
        self.browser.pump(0.5)
        frames, reads, draws, steps = idle()
        # Polled at its rate (30 a second), and nothing else: no step, no draw.
        self.assertEqual((draws, steps), (0, 0))
        self.assertGreater(reads, 20)
        self.assertLessEqual(reads, 2.0 * 30 * 1.5)
        self.assertLessEqual(frames, reads + 2)
        # Unplugged: no more reads.
        self.browser.js("brindlePad.plug(false)")
        self.browser.pump(0.5)
        frames, reads, draws, steps = idle()
        self.assertEqual((reads, draws, steps), (0, 0, 0))
        self.assertLessEqual(frames, 2)


class PositionTest(SiteTest):
    def tap_until(self, cell, done, what):
        """Taps a card until it answers (the deal must settle first)."""
        for _ in range(20):
            self.game.tap_point(self.game.state()["cells"][cell])
            try:
                return self.game.wait_until(done, 0.5, what)
            except TimeoutError:
                pass
        self.fail(f"no answer from card {cell}: {what}")

    def test_a_pair_found_by_taps_stays_up(self):
        self.load()
        s = self.game.open_screen("btn_position.png", "PlayPosition")
        s = self.game.wait_until(lambda s: len(s.get("pictures", [])) == 16, 10, "the cards")
        first = 0
        partner = next(c for c in range(1, 16) if s["pictures"][c] == s["pictures"][first])
        self.tap_until(first, lambda s: s["cardStates"][first] == 1, "the first card turned up")
        s = self.tap_until(partner, lambda s: s["cardStates"][partner] == 2, "the pair found")
        self.assertEqual([c for c, v in enumerate(s["cardStates"]) if v == 2], sorted([first, partner]))


SITE_FILES = {"", "index.html", "loader.js", "menu_loader.js", "menu.data", "assets_loader.js", "assets.data",
              "game.js", "game.wasm",
              "manifest.webmanifest", "sw.js", "icon-192.png", "icon-512.png"}


class NoFeedTest(SiteTest):
    """A build with no feed address of its own (the default)."""

    def show_promotion(self, query="seed=1"):
        # The promotion takes the rate button's place once this version has been rated.
        self.browser.open(self.page(query=query, feed=None))
        self.game.wait_ready()
        self.browser.js("localStorage.setItem('UDKEY_RATE_VERSION', localStorage.getItem('UDKEY_THIS_VERSION'))")
        self.browser.reload()
        self.game.wait_ready()
        self.play_order(levels_to_clear=0)
        return self.game.wait_until(lambda s: s.get("promotion"), 20, "the promotion button")["promotion"]

    def test_no_feed_makes_no_request_and_shows_the_store_page_button(self):
        self.assertIn("btn_app2devloper.png", self.show_promotion())
        site = self.server.url("/")
        others = [u for u in self.browser.requests
                  if not (u.startswith(site) and u[len(site):].split("?")[0] in SITE_FILES)]
        self.assertEqual(others, [])

    def test_a_load_and_a_run_log_no_error_at_all(self):
        self.load(feed=None)
        self.game.wait_until(lambda s: s["screen"] == "MainMenu", 20, "menu")
        self.play_order(levels_to_clear=1)
        # tearDown: no console error, no exception, no failed request.

    def test_the_site_can_name_its_own_feed_on_its_origin(self):
        with open(os.path.join(site_dir(), "index.html"), encoding="utf-8") as f:
            page = f.read()
        page = page.replace('<meta name="brindlecap-feed" content="">', '<meta name="brindlecap-feed" content="feed/good">')
        self.server.add("/", "text/html", page.encode())
        promotion = self.show_promotion()
        self.assertTrue(any("alpha" in p for p in promotion), promotion)
        self.assertIn(self.server.url("/feed/good"), self.browser.requests)


class FeedTest(SiteTest):
    def test_each_feed_ends_in_the_right_button(self):
        cases = {
            "/feed/good": "icon",
            "/feed/stall": "store page",
            "/feed/oversized": "store page",
            "/feed/notjson": "store page",
        }
        for feed, expected in cases.items():
            with self.subTest(feed):
                # The promotion takes the rate button's place once this
                # version has been rated.
                self.browser.open(self.page(feed=feed))
                self.game.wait_ready()
                self.browser.js("localStorage.setItem('UDKEY_RATE_VERSION', localStorage.getItem('UDKEY_THIS_VERSION'))")
                self.browser.reload()
                self.game.wait_ready()
                s = self.play_order(levels_to_clear=0)
                s = self.game.wait_until(lambda s: s.get("promotion"), 20, "the promotion button")
                shown = "store page" if "btn_app2devloper.png" in s["promotion"] else \
                        "icon" if any("alpha" in p for p in s["promotion"]) else str(s["promotion"])
                self.assertEqual(shown, expected)
                self.browser.js("localStorage.clear()")


class BadgeTest(SiteTest):
    """A badge from the feed in characters the shipped font subset lacks
    (Hangul here): the browser's own fonts draw them, so two different
    characters look different; the subset's missing-glyph box would make
    them the same picture."""

    def badge_picture(self, text, name):
        feed = json.loads(good_feed(self.server.url("")))
        feed["app_info"][0]["badge_title"] = text
        self.server.add(f"/feed/{name}", "application/json", json.dumps(feed).encode())
        self.browser.open(self.page(feed=f"/feed/{name}"))
        self.game.wait_ready()
        # The last feed and the app it promoted are forgotten, so this feed is asked for and its app shown.
        self.browser.js("['UDKEY_APP2APP_JSON', 'UDKEY_APP2APP_TIME', 'UDKEY_APP2APP_LAST']"
                        ".forEach((k) => localStorage.removeItem(k));"
                        "localStorage.setItem('UDKEY_RATE_VERSION', localStorage.getItem('UDKEY_THIS_VERSION'))")
        self.browser.reload()
        self.game.wait_ready()
        self.play_order(levels_to_clear=0)
        s = self.game.wait_until(lambda s: any("alpha" in p for p in s.get("promotion", [])) and
                                 "badge.png" in s["promotion"], 20, "the promotion icon and its badge")
        self.assertIn(text, s["texts"])
        self.browser.pump(1.5)  # the badge's pop-up animation
        button = self.game.button(self.game.state(), "btn_app2app.png")["at"]
        # The badge sits up and right of the button's centre, 64 points wide.
        centre = (button[0] + 57.6, button[1] + 57.6)
        left, top = self.game.to_css((centre[0] - 40, centre[1] + 40))
        right, bottom = self.game.to_css((centre[0] + 40, centre[1] - 40))
        return self.browser.screenshot(clip=dict(x=left, y=top, width=right - left, height=bottom - top))

    def test_characters_outside_the_font_subset_are_drawn_by_the_browser(self):
        first = self.badge_picture("\uc0c8", "badge-a")
        again = self.badge_picture("\uc0c8", "badge-a2")
        other = self.badge_picture("\uc950", "badge-b")
        # Compared as booleans: the pictures' bytes would flood the report.
        self.assertTrue(first == again, "the badge's picture is stable")
        self.assertTrue(first != other, "two characters outside the subset drew the same box")


class ReminderTest(SiteTest):
    def test_the_commit_lands_in_storage_with_its_reminders(self):
        self.load()
        g = self.game
        s = g.open_screen("btn_notification.png", "NotificationOption")
        days = [b for b in s["buttons"] if b["image"] == "option_week.png"]
        self.assertEqual(len(days), 7)
        week_before = self.stored("UDKEY_NOTIFICATION_WEEK")
        g.tap_point(days[6]["at"])  # Saturday
        self.browser.pump(0.3)
        g.tap_button("btn_back.png")
        g.wait_until(lambda s: s["screen"] == "MainMenu" and not s["pendingCommit"], 10, "the menu")
        week = self.stored("UDKEY_NOTIFICATION_WEEK")
        self.assertNotEqual(week, week_before)
        self.assertEqual(week[len("string:"):][6], "1" if week_before[len("string:"):][6] == "0" else "0")
        self.assertEqual(self.stored("UDKEY_NOTIFICATION_SET"), "bool:1")
        reminders = self.stored("brindlecap-host:reminders") or ""
        self.assertIn("NOTIKEY_", reminders)
        # The stored choice is what the screen shows after a reload.
        self.browser.reload()
        self.game.wait_ready()
        self.assertEqual(self.stored("UDKEY_NOTIFICATION_WEEK"), week)


class SliderTest(SiteTest):
    def test_the_time_slider_takes_a_finger_20_css_px_above_its_thumb(self):
        # A fingertip lands off the thin bar: the slider still follows it.
        self.load()
        g = self.game
        g.open_screen("btn_notification.png", "NotificationOption")
        s = g.wait_until(lambda s: s.get("slider"), 10, "the time slider")
        before = s["slider"]["value"]
        x, y = g.to_css(s["slider"]["thumb"])
        left, top, width, height = g.canvas_box()
        self.assertEqual(width, 390)
        self.browser.drag([(x, y - 20), (x + 40, y - 20), (x + 80, y - 20)])
        s = g.wait_until(lambda s: s["slider"]["value"] > before, 5, "the slider to move")
        # 20 px below as well.
        before = s["slider"]["value"]
        x, y = g.to_css(s["slider"]["thumb"])
        self.browser.drag([(x, y + 20), (x - 40, y + 20), (x - 80, y + 20)])
        g.wait_until(lambda s: s["slider"]["value"] < before, 5, "the slider to move back")


class DesktopPictureTest(SiteTest):
    """The menu frame against the desktop demo's menu picture, both 1080 x
    1920 pixels. Differences allowed: the star field twinkles with time,
    and the two text rasterizers and samplers round differently."""
    profile = dict(width=1080, height=1920, scale=1, mobile=False)
    # Mean absolute difference per channel (0..255), and the share of
    # pixels with any channel more than 64 apart.
    MEAN_LIMIT = 3.0
    FAR_LIMIT = 0.02

    def test_menu_matches_the_desktop_demo(self):
        program = os.environ.get("BRINDLE_DESKTOP_PROGRAM")
        if not program or not os.access(program, os.X_OK):
            self.skipTest("BRINDLE_DESKTOP_PROGRAM names no desktop build")
        with tempfile.TemporaryDirectory() as out:
            subprocess.run([program, "--demo", out, "--seed", "1", "--lang", "en"], check=True,
                           stdout=subprocess.DEVNULL, env=dict(os.environ, SDL_AUDIODRIVER="dummy"), timeout=300)
            with open(os.path.join(out, "01-menu.png"), "rb") as f:
                self.server.add("/reference/menu.png", "image/png", f.read())
        self.load(query="seed=1&lang=en")
        self.game.wait_until(lambda s: s["screen"] == "MainMenu", 20, "menu")
        self.browser.pump(3.0)  # the demo photographs its menu 3 s in
        self.server.add("/reference/web.png", "image/png", self.browser.screenshot())
        mean, far = self.browser.js("""
          (async () => {
            const load = (src) => new Promise((ok, no) => { const i = new Image(); i.onload = () => ok(i); i.onerror = no; i.src = src; });
            const pixels = (img) => { const c = document.createElement('canvas'); c.width = 1080; c.height = 1920;
              const x = c.getContext('2d'); x.drawImage(img, 0, 0, 1080, 1920); return x.getImageData(0, 0, 1080, 1920).data; };
            const a = pixels(await load('/reference/menu.png')), b = pixels(await load('/reference/web.png'));
            let sum = 0, far = 0;
            for (let i = 0; i < a.length; i += 4) {
              let most = 0;
              for (let k = 0; k < 3; k++) { const d = Math.abs(a[i + k] - b[i + k]); sum += d; most = Math.max(most, d); }
              if (most > 64) far++;
            }
            return [sum / (a.length / 4 * 3), far / (a.length / 4)];
          })()""")
        print(f"menu against the desktop demo: mean difference {mean:.2f}, far pixels {far:.4f}")
        self.assertLess(mean, self.MEAN_LIMIT)
        self.assertLess(far, self.FAR_LIMIT)


if __name__ == "__main__":
    unittest.main()
