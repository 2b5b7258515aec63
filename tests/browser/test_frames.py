"""The page's drawing and frame loop in headless Chromium: it sleeps while
nothing can change and wakes at once, repaints only what moved with the
pixels of a whole redraw, survives a lost WebGL context, and reads no
pixels back on its own."""
import os
import tempfile
import unittest

from test_site import DESKTOP, PHONE, SiteTest

# Counts the page's animation-frame requests, and marks those made while an
# input, visibility or fetch-completion event was being handled (the wake
# came at once, not on some later poll).
WATCH_FRAMES = """
(() => {
  window.brindleFrames = {asked: 0, woken: {}};
  window.brindleHandling = null;
  const original = window.requestAnimationFrame.bind(window);
  window.requestAnimationFrame = (fn) => {
    window.brindleFrames.asked++;
    const why = window.brindleHandling;
    if (why) window.brindleFrames.woken[why] = (window.brindleFrames.woken[why] || 0) + 1;
    return original(fn);
  };
  const bracket = (type, why) => {
    window.addEventListener(type, () => { window.brindleHandling = why; }, true);
    window.addEventListener(type, () => { window.brindleHandling = null; }, false);
  };
  ['touchstart', 'touchend', 'mousedown', 'mouseup', 'keyup'].forEach((t) => bracket(t, 'input'));
  bracket('visibilitychange', 'visibility');
})();
"""

# Brackets the page's own completion calls once the program is loaded.
WATCH_COMPLETIONS = """
(() => {
  const wrap = (name, why) => {
    const original = Module[name];
    Module[name] = function () {
      const was = window.brindleHandling;
      window.brindleHandling = why;
      try { return original.apply(this, arguments); } finally { window.brindleHandling = was; }
    };
  };
  wrap('_brindle_fetch_done', 'fetch');
  wrap('_brindle_wake_loop', 'sound');
})();
"""

# Holds the promotion feed's answer back until the test lets it go.
HOLD_FEED = """
(() => {
  const original = window.fetch.bind(window);
  window.brindleHeld = [];
  window.fetch = (...args) => String(args[0]).includes('/feed/') ? new Promise((ok, no) => {
    window.brindleHeld.push(() => original(...args).then(ok, no));
  }) : original(...args);
})();
"""

# Counts pixel read-backs, whoever asks.
COUNT_READ_BACKS = """
(() => {
  window.brindleReadBacks = 0;
  const proto = WebGLRenderingContext.prototype;
  ['readPixels', 'copyTexImage2D', 'copyTexSubImage2D'].forEach((name) => {
    const original = proto[name];
    proto[name] = function () { window.brindleReadBacks++; return original.apply(this, arguments); };
  });
})();
"""

LOSE = "document.getElementById('canvas').getContext('webgl').getExtension('WEBGL_lose_context')"

# The share of differing pixels as in the menu's comparison with the
# desktop picture: mean absolute difference per channel, share of pixels
# with a channel more than 64 apart.
COMPARE = """
(async () => {
  const load = (src) => new Promise((ok, no) => { const i = new Image(); i.onload = () => ok(i); i.onerror = no; i.src = src; });
  const pixels = (img) => { const c = document.createElement('canvas'); c.width = img.width; c.height = img.height;
    const x = c.getContext('2d'); x.drawImage(img, 0, 0); return x.getImageData(0, 0, img.width, img.height).data; };
  const a = pixels(await load('/reference/before-%d.png')), b = pixels(await load('/reference/after-%d.png'));
  if (a.length !== b.length) return [255, 1];
  let sum = 0, far = 0;
  for (let i = 0; i < a.length; i += 4) {
    let most = 0;
    for (let k = 0; k < 3; k++) { const d = Math.abs(a[i + k] - b[i + k]); sum += d; most = Math.max(most, d); }
    if (most > 64) far++;
  }
  return [sum / (a.length / 4 * 3), far / (a.length / 4)];
})()"""


class FrameTest(SiteTest):
    def still_board(self):
        """The Order board waiting for a tap, the page asleep."""
        self.load()
        self.game.open_screen("btn_order.png", "PlayOrder")
        s = self.game.wait_until(lambda s: s.get("gameState") == 1, 30, "the Order board to take taps")
        self.wait_asleep()
        return s

    def frames(self):
        return self.browser.js("window.brindleFrames")

    def wait_asleep(self, timeout=20):
        """Until a whole second passes without an animation frame."""
        for _ in range(int(timeout)):
            before = self.frames()["asked"]
            self.browser.pump(1.0)
            if self.frames()["asked"] == before:
                return
        self.fail("the page never stopped asking for animation frames")


class SleepTest(FrameTest):
    def setUp(self):
        super().setUp()
        self.browser.send("Page.addScriptToEvaluateOnNewDocument", source=WATCH_FRAMES)

    def test_a_still_board_asks_for_nothing_and_a_tap_wakes_it_at_once(self):
        s = self.still_board()
        before, steps = self.frames()["asked"], self.game.state()["frames"]
        self.browser.pump(2.0)
        self.assertEqual(self.frames()["asked"], before, "animation frames while nothing could change")
        self.assertEqual(self.game.state()["frames"], steps)
        # The tap itself asks for the frame that steps it; the path goes on.
        first = s["order"][0]
        self.game.tap_point(s["cells"][first])
        self.assertGreater(self.frames()["woken"].get("input", 0), 0)
        for cell in s["order"][1:]:
            self.browser.pump(0.12)
            self.game.tap_point(s["cells"][cell])
        self.game.wait_until(lambda t: t.get("order") != s["order"] or t.get("gameState") != 1, 30,
                             "the cleared path to start the next level")

    def test_hiding_and_showing_the_page_wakes_it_at_once_and_stops_game_time_meanwhile(self):
        self.still_board()
        hide = """(h) => { Object.defineProperty(document, 'hidden', {configurable: true, get: () => h});
                   Object.defineProperty(document, 'visibilityState', {configurable: true, get: () => h ? 'hidden' : 'visible'});
                   document.dispatchEvent(new Event('visibilitychange', {bubbles: true})); }"""
        self.browser.js(f"({hide})(true)")
        steps = self.game.state()["frames"]
        self.browser.pump(1.0)
        self.assertEqual(self.game.state()["frames"], steps, "steps while hidden")
        self.browser.js(f"({hide})(false)")
        self.assertGreater(self.frames()["woken"].get("visibility", 0), 0)
        self.game.wait_until(lambda t: t["frames"] > steps, 10, "a step once shown")

    def test_a_finished_fetch_wakes_a_sleeping_page_at_once(self):
        # The result screen asks for the feed; its end comes while the page sleeps.
        self.browser.send("Page.addScriptToEvaluateOnNewDocument", source=HOLD_FEED)
        self.load()
        self.browser.js("localStorage.setItem('UDKEY_RATE_VERSION', localStorage.getItem('UDKEY_THIS_VERSION'))")
        self.browser.reload()
        self.game.wait_ready()
        self.browser.js(WATCH_COMPLETIONS)
        self.play_order(levels_to_clear=0)
        self.browser.wait_for("window.brindleHeld.length > 0", 20)
        self.wait_asleep()
        self.browser.js("window.brindleHeld.splice(0).forEach((go) => go())")
        self.browser.wait_for("(window.brindleFrames.woken.fetch || 0) > 0", 20)
        # The answer, or the time limit that ran out while it was held, is on the screen.
        self.game.wait_until(lambda s: s.get("promotion"), 20, "the promotion button")

    def test_a_sound_that_ends_wakes_a_sleeping_page_at_once(self):
        s = self.still_board()
        self.browser.js(WATCH_COMPLETIONS)
        # A wrong cell ends the run with a sound; the tap also lets audio start.
        self.game.tap_point(s["cells"][15 if s["order"][0] != 15 else 0])
        self.browser.wait_for("Module.brindleAudio.ctx.state === 'running'", 10)
        self.game.wait_until(lambda s: (b := self.game.button(s, "btn_play.png")) and b["opacity"] == 255, 30,
                             "the result screen's buttons")
        self.wait_asleep()
        # A short sound of the page's own, ended while the page sleeps.
        self.browser.js("""(() => { const a = Module.brindleAudio, s = a.ctx.createBufferSource();
          s.buffer = a.ctx.createBuffer(1, 441, 44100); s.connect(a.effectGain); s.onended = a.ended;
          a.play(); s.start(); })()""")
        self.browser.wait_for("(window.brindleFrames.woken.sound || 0) > 0", 20)

    def test_a_quiet_page_suspends_its_audio_and_a_sound_resumes_it(self):
        self.load()
        audio = "Module.brindleAudio"
        # Music off: once the button's own sound has ended, nothing sounds.
        self.game.tap_button("btn_bgm_on.png")
        self.browser.wait_for(f"{audio}.unlocked && {audio}.musicWanted === null", 10)
        self.browser.wait_for(f"{audio}.ctx.state === 'suspended' && {audio}.musicCtx.state === 'suspended'", 20)
        self.game.tap_button("btn_order.png")
        self.browser.wait_for(f"{audio}.ctx.state === 'running'", 10)
        self.browser.wait_for(f"{audio}.ctx.state === 'suspended'", 20)
        self.assertEqual(self.browser.js(f"{audio}.musicCtx.state"), "suspended")

    def test_music_plays_on_while_the_effects_context_rests(self):
        self.load()
        audio = "Module.brindleAudio"
        self.game.tap_button("btn_order.png")
        self.browser.wait_for(f"{audio}.music !== null && {audio}.musicCtx.state === 'running'", 20)
        # The button's sound has ended: the quick context rests, the music's plays on.
        self.browser.wait_for(f"{audio}.sounding === 0 && {audio}.ctx.state === 'suspended'", 20)
        self.browser.pump(1.5)
        self.assertEqual(self.browser.js(f"[{audio}.musicCtx.state, {audio}.music.context === {audio}.musicCtx]"),
                         ["running", True])
        # Music asks for longer buffers than effects, which must answer a tap at once.
        self.assertTrue(self.browser.js(f"{audio}.musicCtx.baseLatency > {audio}.ctx.baseLatency"))


class ContextLossTest(FrameTest):
    def setUp(self):
        super().setUp()
        self.shots, self.shots_taken = {}, []

    def settle(self, timeout=30):
        """Until the buttons and texts stop moving (the menu's stars go on)."""
        look = lambda s: [s["texts"], s["buttons"], s.get("gameState")]
        last = look(self.game.state())
        for _ in range(int(timeout / 0.5)):
            self.browser.pump(0.5)
            now = look(self.game.state())
            if now == last:
                return
            last = now
        self.fail("the screen never settled")

    def picture(self, name):
        self.settle()
        self.shots[name] = self.browser.screenshot()
        # A name of its own each time: the page keeps the images it loaded.
        self.server.add(f"/reference/{name}-{len(self.shots_taken)}.png", "image/png", self.shots[name])
        self.shots_taken.append(name)

    def lose_and_restore(self):
        drawn = self.game.state()["drawn"]
        # A lost context hands out no extension: the one from before restores it.
        self.browser.js(f"window.brindleKeep = {LOSE}; window.brindleKeep.loseContext()")
        self.browser.wait_for("document.getElementById('canvas').getContext('webgl').isContextLost()", 10)
        self.browser.pump(0.3)
        self.browser.js("window.brindleKeep.restoreContext()")
        self.browser.wait_for("!document.getElementById('canvas').getContext('webgl').isContextLost()", 10)
        self.game.wait_until(lambda s: s["drawn"] > drawn, 10, "a frame drawn after the restore")

    def assert_same_picture(self):
        n = len(self.shots_taken)
        mean, far = self.browser.js(COMPARE % (n - 2, n - 1))
        if mean >= 3.0 or far >= 0.02:
            keep = tempfile.mkdtemp(prefix="brindle-context-loss-")
            for name, png in self.shots.items():
                with open(os.path.join(keep, name + ".png"), "wb") as f:
                    f.write(png)
            self.fail(f"the restored picture differs: mean {mean:.2f}, far {far:.4f}; pictures in {keep}")

    def test_the_picture_comes_back_on_the_menu_and_on_a_board_and_the_game_plays_on(self):
        self.load()
        self.game.wait_until(lambda s: (b := self.game.button(s, "btn_matrix.png")) and b["opacity"] == 255
                             and not s["transitioning"], 20, "the menu's buttons")
        self.picture("before")
        self.lose_and_restore()
        self.picture("after")
        self.assert_same_picture()

        s = self.game.open_screen("btn_order.png", "PlayOrder")
        s = self.game.wait_until(lambda s: s.get("gameState") == 1, 30, "the Order board to take taps")
        self.picture("before")
        self.lose_and_restore()
        self.picture("after")
        self.assert_same_picture()
        for cell in s["order"]:
            self.game.tap_point(s["cells"][cell])
            self.browser.pump(0.12)
        self.game.wait_until(lambda t: t.get("order") != s["order"] or t.get("gameState") != 1, 30,
                             "the cleared path to start the next level")

    def test_a_context_never_restored_leaves_the_game_paused_with_a_message(self):
        self.load()
        self.game.open_screen("btn_order.png", "PlayOrder")
        s = self.game.wait_until(lambda s: s.get("gameState") == 1, 30, "the Order board to take taps")
        self.browser.js(f"window.brindleKeep = {LOSE}; window.brindleKeep.loseContext()")
        notice = self.browser.wait_for(
            "(() => { const b = document.getElementById('brindle-paused');"
            " return b && !b.hidden && b.getBoundingClientRect().height > 0 && b.textContent; })()", 20)
        self.assertIn("paused", notice)
        steps = self.game.state()["frames"]
        # Taps on the unseen board do not count, and game time stands still.
        for cell in s["order"]:
            self.game.tap_point(s["cells"][cell])
            self.browser.pump(0.12)
        self.browser.pump(1.0)
        t = self.game.state()
        self.assertEqual((t["frames"], t["order"], t["gameState"]), (steps, s["order"], 1))


class PartialFrameTest(FrameTest):
    def test_partial_repaints_give_the_pixels_of_a_whole_redraw(self):
        difference = "Module.ccall('brindle_partial_frame_difference', 'number', [], [])"
        for name, profile in (("phone", PHONE), ("desktop", DESKTOP)):
            with self.subTest(name):
                self.browser.screen(**profile)
                self.load()
                self.game.wait_until(lambda s: s["screen"] == "MainMenu" and not s["transitioning"], 20, "menu")
                checked = 0
                # The menu's stars twinkle: most frames repaint a few of them.
                for _ in range(200):
                    self.browser.pump(0.05)
                    d = self.browser.js(difference)
                    self.assertNotEqual(d, -2, "the canvas could not be read")
                    if d >= 0:
                        self.assertEqual(d, 0, "pixels a partial repaint left unlike a whole redraw")
                        checked += 1
                        if checked == 8:
                            break
                self.assertEqual(checked, 8, "too few partial frames on the animated menu")


class ReadBackTest(SiteTest):
    def test_the_page_reads_no_pixels_back_while_it_loads_and_plays(self):
        self.browser.send("Page.addScriptToEvaluateOnNewDocument", source=COUNT_READ_BACKS)
        self.load()
        self.play_order(levels_to_clear=1)
        self.game.tap_button("btn_back.png")
        self.game.wait_until(lambda s: s["screen"] == "MainMenu" and not s["transitioning"], 10, "the menu")
        self.assertEqual(self.browser.js("window.brindleReadBacks"), 0)


if __name__ == "__main__":
    unittest.main()
