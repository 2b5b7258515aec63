"""The history of runs in the page: each run kept in the site's storage
under a key of its own, read back after a reload and by every window of the
site, said for a screen reader, and handed out as CSV."""
import json
import os
import unittest

from chromium import Browser
from game import Game
from test_site import NOTICE, PHONE, SiteTest, strings

VERSION = os.environ.get("BRINDLE_VERSION", "")
RUN_KEYS = "Object.keys(localStorage).filter((k) => k.startsWith('brindlecap-run:')).sort()"
SUMMARY = "document.getElementById('summary').textContent"
EN = strings("en")


def summary_line(mode_hint, best, last, count):
    name = EN[mode_hint].replace("\n", " ")
    return EN["ProgressSummaryMode"].replace("%s", name, 1).replace("%s", best, 1).replace("%s", last, 1) \
        .replace("%d", str(count))


def not_played(mode_hint):
    return EN["ProgressSummaryNone"].replace("%s", EN[mode_hint].replace("\n", " "))


def streak(current, longest):
    return EN["ProgressStreak"].replace("%d", str(current), 1).replace("%d", str(longest), 1)


def order_to_last_tap(game, browser):
    """Opens Order, clears its first level and waits on the second's board:
    the next tap on a wrong cell ends the run at level 2."""
    game.open_screen("btn_order.png", "PlayOrder")
    s = game.wait_until(lambda s: s.get("gameState") == 1, 30, "the Order board to take taps")
    for cell in s["order"]:
        game.tap_point(s["cells"][cell])
        browser.pump(0.12)
    s = game.wait_until(lambda s: s.get("gameState") == 1, 30, "the next level")
    return s["cells"][15 if s["order"][0] != 15 else 0]


def result_shown(game):
    return game.wait_until(lambda s: (b := game.button(s, "btn_play.png")) and b["opacity"] == 255, 30,
                           "the result screen's buttons")


class HistoryTest(SiteTest):
    def summary(self):
        return self.browser.js(SUMMARY).split("\n")

    def test_a_run_is_kept_said_and_still_there_after_a_reload(self):
        self.load()
        # A first visit: every game not played, no streak; the region is one a screen reader announces.
        self.assertEqual(self.summary(), [not_played("MenuHintOrder"), not_played("MenuHintPosition"),
                                          not_played("MenuHintMatrix"), streak(0, 0)])
        self.assertEqual(self.browser.js("document.getElementById('summary').getAttribute('aria-live')"), "polite")
        self.assertEqual(self.browser.js("document.getElementById('summary').getAttribute('role')"), "status")
        wrong = order_to_last_tap(self.game, self.browser)
        self.game.tap_point(wrong)
        result_shown(self.game)
        keys = self.browser.js(RUN_KEYS)
        self.assertEqual(len(keys), 1)
        fields = self.stored(keys[0]).split("\t")
        # The format, the mode, the level reached, as shown; stamped seeded (?seed=1) and with this build's version.
        self.assertEqual(fields[:4], ["1", "order", "2", "2"])
        self.assertEqual(fields[7:], ["1", VERSION])
        expected = [summary_line("MenuHintOrder", "2", "2", 1), not_played("MenuHintPosition"),
                    not_played("MenuHintMatrix"), streak(1, 1)]
        self.browser.wait_for(f"{SUMMARY}.startsWith({json.dumps(expected[0])})", 10)
        self.assertEqual(self.summary(), expected)
        self.browser.reload()
        self.game.wait_ready()
        self.assertEqual(self.browser.js(RUN_KEYS), keys)
        self.assertEqual(self.summary(), expected)

    def test_the_download_is_every_run_as_csv(self):
        # One run played here, and one a hand put in: a comma and a quote in what it shows.
        self.load()
        self.browser.js("localStorage.setItem('brindlecap-run:001700000000-0000000000aa',"
                        " '1\\tmatrix\\t4\\t4, \"four\"\\t1700000000\\t-18000\\t31.5\\t0\\t0.9')")
        wrong = order_to_last_tap(self.game, self.browser)
        self.game.tap_point(wrong)
        result_shown(self.game)
        self.game.tap_button("btn_back.png")
        self.game.wait_until(lambda s: s["screen"] == "MainMenu" and not s["transitioning"], 20, "the menu")
        self.game.tap_button("btn_progress.png")
        self.game.tap_button("progress:download")
        download = self.browser.wait_for("Module.brindleLastDownload", 10)
        self.assertEqual(download["name"], "brindlecap-history.csv")
        # The same columns and lines as `brindlecap --history`.
        lines = download["text"].split("\r\n")
        self.assertEqual(lines[0], "mode,value,shown,ended,duration,seeded,version")
        self.assertEqual(lines[1], 'matrix,4,"4, ""four""",2023-11-14T17:13:20-05:00,31.5,false,0.9')
        self.assertRegex(lines[2], r"^order,2,2,\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d[+-]\d\d:\d\d,[0-9.]+,true,"
                         + VERSION.replace(".", r"\.") + "$")
        self.assertEqual(lines[3:], [""])

    def test_ten_years_of_daily_play_of_every_game_is_read_back(self):
        # One run a day of each game for ten years, as the page stores them,
        # next to what one real run takes.
        self.load()
        wrong = order_to_last_tap(self.game, self.browser)
        self.game.tap_point(wrong)
        result_shown(self.game)
        measured = self.browser.js("""(() => {
          const key = Object.keys(localStorage).find((k) => k.startsWith('brindlecap-run:'));
          const real = localStorage.getItem(key).split('\\t');
          let chars = 0;
          const day0 = 1500000000;
          for (const mode of ['order', 'position', 'matrix']) {
            for (let d = 0; d < 3650; ++d) {
              const at = day0 + d * 86400;
              const k = 'brindlecap-run:' + String(at).padStart(12, '0') + '-' + mode.padEnd(12, '0').slice(0, 12);
              const shown = mode === 'order' ? String(d % 13) : (20 + d % 40) + '.25';
              const v = ['1', mode, shown, shown, String(at), '3600', '83.125', '0', real[8]].join('\\t');
              localStorage.setItem(k, v);
              chars += k.length + v.length;
            }
          }
          return {one: key.length + localStorage.getItem(key).length, all: chars};
        })()""")
        # localStorage holds UTF-16: two bytes a character.
        print(f"\nhistory: one real run {measured['one'] * 2} bytes; ten years of daily runs of three games "
              f"(10950 runs) {measured['all'] * 2} bytes", flush=True)
        self.assertEqual(self.browser.js(NOTICE), [])
        self.browser.reload()
        self.game.wait_ready()
        lines = self.browser.js(SUMMARY).split("\n")
        self.assertTrue(lines[0].endswith(" 3651."), lines[0])
        self.assertTrue(lines[1].endswith(" 3650.") and lines[2].endswith(" 3650."), lines)
        # What is left: more runs of the same size until the browser says it is full.
        more = self.browser.js("""(() => {
          const v = localStorage.getItem(Object.keys(localStorage).find((k) => k.startsWith('brindlecap-run:')));
          let n = 0;
          try {
            for (;; ++n) localStorage.setItem('brindlecap-run:999999999999-' + String(n).padStart(12, '0'), v);
          } catch (e) {
            if (e.name !== 'QuotaExceededError') throw e;
          }
          for (let i = 0; i < n; ++i) localStorage.removeItem('brindlecap-run:999999999999-' + String(i).padStart(12, '0'));
          return n;
        })()""")
        print(f"history: room for {more} more such runs after them ({(10951 + more) // 3650} years of "
              f"one run a day of each game)", flush=True)


class RefusedHistoryTest(SiteTest):
    def test_a_run_the_storage_refuses_is_said_and_shown_for_the_visit(self):
        # The settings are kept; only the runs' writes are over the quota.
        self.browser.send("Page.addScriptToEvaluateOnNewDocument", source="""
          const setItem = Storage.prototype.setItem;
          Storage.prototype.setItem = function (k, v) {
            if (String(k).startsWith('brindlecap-run:')) throw new DOMException('full', 'QuotaExceededError');
            return setItem.call(this, k, v);
          };""")
        self.load()
        self.assertEqual(self.browser.js(NOTICE), [])
        wrong = order_to_last_tap(self.game, self.browser)
        self.game.tap_point(wrong)
        result_shown(self.game)
        self.assertEqual(self.browser.wait_for(f"{NOTICE}.length > 0 && {NOTICE}", 10), [EN["WebRecordsFull"]])
        self.assertEqual(self.browser.js(RUN_KEYS), [])
        # The visit still shows the run it played.
        self.assertEqual(self.browser.js(SUMMARY).split("\n")[0], summary_line("MenuHintOrder", "2", "2", 1))


class TwoPagesTest(SiteTest):
    """Two windows of the game on one site, each with the history read
    before either run ends, finishing runs at about the same time."""

    def test_both_runs_are_kept(self):
        self.load()
        other = self.browser.another_page()
        self.addCleanup(other.close)
        other.open(self.page())
        other_game = Game(other)
        other_game.wait_ready()
        here = order_to_last_tap(self.game, self.browser)
        there = order_to_last_tap(other_game, other)
        self.game.tap_point(here)
        other_game.tap_point(there)
        result_shown(self.game)
        result_shown(other_game)
        self.assertEqual(len(self.browser.js(RUN_KEYS)), 2)
        # Each window says both runs, whichever ended first.
        both = summary_line("MenuHintOrder", "2", "2", 2)
        for page in (self.browser, other):
            page.wait_for(f"{SUMMARY}.startsWith({json.dumps(both)})", 10)
        # Each window's next read has both.
        self.browser.reload()
        self.game.wait_ready()
        self.assertEqual(self.browser.js(SUMMARY).split("\n")[0], summary_line("MenuHintOrder", "2", "2", 2))
        self.assertEqual(other.exceptions + other.console_errors, [])


if __name__ == "__main__":
    unittest.main()
