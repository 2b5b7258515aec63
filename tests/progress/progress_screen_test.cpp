// The progress screen on the real program: reached from the menu by pointer
// and keys and left again, the empty and the filled screen, every registered
// mode with its own tab (the test-only mode included), the plot as its node
// draws it for a small fixture history, the ranges, the calendar across
// midnight, daylight-saving and time-zone changes, ten years of daily runs,
// the summary a screen reader gets, and the download hook.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "../modes/one_cell_mode.h"
#include "app/GameApp.h"
#include "engine/focus.h"
#include "engine/run_history.h"
#include "engine/services.h"
#include "harness.h"
#include "scenes/MainMenu.h"
#include "scenes/ProgressScreen.h"
#include "util/LocalizedString.h"
#include "util/UtilitiesView.h"

namespace {

// 2024-01-31 10:00 UTC, the harness's first moment: a Wednesday.
constexpr int64_t kToday = 19753;
// Noon keeps a run in the middle of its day, so subtracting whole days always lands on the day
// meant, and its dot sits half a day into that day's share of the plot.
constexpr int64_t kNoon = kToday * 86400 + 43200;

// Builds a record as a mode would leave it. "%g" drops trailing zeros, so 3 is shown as "3" and
// 30.5 as "30.5", which the expected texts below rely on. Without an offset the run ended in UTC.
engine::RunRecord run(const std::string& mode, double value, int64_t endedAt, int32_t offset = 0) {
    engine::RunRecord r;
    r.mode = mode;
    r.value = value;
    char shown[32];
    std::snprintf(shown, sizeof shown, "%g", value);
    r.shown = shown;
    r.endedAt = endedAt;
    r.utcOffset = offset;
    return r;
}

// Returns a reference into gameModes() itself, which indexOf needs because it compares addresses.
// ASSERT_ macros cannot be used in a function that returns a value, so a missing kind is recorded
// as a failure and the first mode stands in.
const GameMode& modeOf(ResultKind kind) {
    for (const GameMode& m : gameModes())
        if (m.result == kind) return m;
    ADD_FAILURE() << "no registered mode of this kind";
    return gameModes().front();
}

// Each test gets its own harness, built as a member before SetUp runs. The run history, the
// download hook and the keyboard focus are shared by the whole process, so the tests set them here
// and TearDown takes them back. The usual order is useHistory, then open, then the checks.
class ProgressScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        modes_test::registerOneCellMode();
        // The expected days and dates are written for UTC, whatever the machine's zone. tzset
        // makes the C library take up the changed variable.
        setenv("TZ", "UTC", 1);
        tzset();
    }
    // Without these resets a later test in the same process would start with this one's history or
    // hook, and the download test expects no button before it sets its own hook. The harness still
    // exists here, as members are destroyed after TearDown.
    void TearDown() override {
        engine::setRunHistory(nullptr);
        setProgressDownload(nullptr);
        keyboardFocus().clear();
    }
    // The history the screen reads, holding these runs.
    void useHistory(const std::vector<engine::RunRecord>& runs) {
        // The runs are appended in the order given, and the new history replaces the earlier one
        // whole. A test that changes the history opens the screen again afterwards.
        auto history = engine::makeMemoryRunHistory();
        for (const auto& r : runs) history->append(r);
        engine::setRunHistory(history);
    }
    // The half second lets the new scene take over before it is searched. The pointer returned
    // belongs to that scene, so a later open() calls for a fresh one.
    ProgressScreen* open() {
        engine::Director::instance().replaceScene(ProgressScreen::createScene());
        h->advance(0.5);
        return h->find<ProgressScreen>();
    }
    // Compares addresses, not ids, so the argument has to be a reference into gameModes(). A copy
    // would match nothing and give 0.
    static size_t indexOf(const GameMode& mode) {
        for (size_t i = 0; i < gameModes().size(); ++i)
            if (&gameModes()[i] == &mode) return i;
        return 0;
    }
    std::unique_ptr<harness::Harness> h = std::make_unique<harness::Harness>(harness::smallScreen());
};

// A menu item's centre comes from its rectangle in world coordinates, so items under different
// parents can be compared. Other nodes give their own position.
engine::Vec2 centre(const engine::Node* node) {
    auto* n = dynamic_cast<const engine::MenuItem*>(node);
    if (!n) return node->getPosition();
    const engine::Rect r = n->worldRect();
    return {r.minX() + r.size.width / 2, r.minY() + r.size.height / 2};
}

bool near(const engine::Vec2& a, const engine::Vec2& b) { return std::abs(a.x - b.x) < 0.01f && std::abs(a.y - b.y) < 0.01f; }

// No scene is set here: the harness starts on the menu, and three seconds pass before its buttons
// are looked up.
TEST_F(ProgressScreenTest, TheMenuButtonOpensItAndBackOrTheKeyLeaves) {
    useHistory({});
    h->advance(3.0);
    auto* button = h->button("btn_progress.png");
    ASSERT_NE(button, nullptr) << "the option row has no progress button";
    // After the reminder button, in the same row.
    auto* bell = h->button("btn_notification.png");
    ASSERT_NE(bell, nullptr);
    // The tolerance lets the two buttons touch without a rounding error counting as an overlap.
    EXPECT_GE(button->worldRect().minX(), bell->worldRect().maxX() - 0.01f);
    EXPECT_FLOAT_EQ(button->worldRect().minY(), bell->worldRect().minY());

    ASSERT_TRUE(h->tap(button));
    // The wait after each tap gives the change of scene time to finish. Searching at once could
    // still find the screen being left.
    h->advance(0.6);
    ASSERT_NE(h->find<ProgressScreen>(), nullptr);
    ASSERT_TRUE(h->tap(h->button("btn_back.png")));
    h->advance(0.6);
    EXPECT_NE(h->find<MainMenu>(), nullptr);

    // The first key leaves the screen, so it is opened anew for the second.
    for (int key : {engine::kKeyBack, engine::kKeyBackspace}) {
        ASSERT_NE(open(), nullptr);
        h->pressKey(key);
        h->advance(0.6);
        EXPECT_NE(h->find<MainMenu>(), nullptr) << "key " << key;
    }
}

// Walks the focus towards the button as a player would, by looking at where it is and pressing the
// arrow that closes the larger gap. The exact path is left open, so a moved menu item does not
// break the test as long as the button can be reached within 20 presses.
TEST_F(ProgressScreenTest, ArrowKeysReachTheButtonAndEnterOpensIt) {
    useHistory({});
    h->advance(3.0);
    auto* target = h->button("btn_progress.png");
    ASSERT_NE(target, nullptr);
    auto focused = [] { return keyboardFocus().focused(engine::Director::instance().getRunningScene()); };
    for (int step = 0; step < 20 && focused() != target; ++step) {
        engine::Node* at = focused();
        // With nothing focused yet there is no direction to work out, and Down is pressed to get a
        // first item.
        int key = engine::kKeyDown;
        if (at) {
            const engine::Vec2 d = centre(target) - centre(at);
            // The y axis points up, so a positive difference means Up. A difference of (120, -30)
            // gives Right and (10, -80) gives Down.
            key = std::abs(d.x) > std::abs(d.y) ? (d.x > 0 ? engine::kKeyRight : engine::kKeyLeft)
                                                : (d.y > 0 ? engine::kKeyUp : engine::kKeyDown);
        }
        h->pressKey(key);
    }
    ASSERT_EQ(focused(), target);
    h->pressKey(engine::kKeyEnter);
    h->advance(0.6);
    EXPECT_NE(h->find<ProgressScreen>(), nullptr);
}

// This is the case of no run in any mode, where the plot itself is absent. A mode without runs
// beside others that have some still gets a plot, with no dots on it, as the range test checks.
TEST_F(ProgressScreenTest, AnEmptyHistoryInvitesAPlayerInsteadOfEmptyAxes) {
    useHistory({});
    auto* screen = open();
    ASSERT_NE(screen, nullptr);
    EXPECT_TRUE(screen->isEmptyHistory());
    EXPECT_EQ(screen->getPlot(), nullptr);
    EXPECT_TRUE(screen->getModeTabs().empty());
    EXPECT_TRUE(screen->getCalendarCells().empty());
    const auto texts = h->visibleTexts();
    EXPECT_NE(std::find(texts.begin(), texts.end(), LocalizedString("ProgressEmpty", "?")), texts.end());
    EXPECT_EQ(std::find(texts.begin(), texts.end(), LocalizedString("ProgressLegendBest", "?")), texts.end());
}

TEST_F(ProgressScreenTest, EveryRegisteredModeHasATabShowingItsOwnRuns) {
    // Each mode i gets i + 1 runs on as many days, values rising.
    std::vector<engine::RunRecord> runs;
    // Every mode has a different number of runs, so a tab that showed another mode's runs would
    // fail. The runs go back one day each from today and have to fit the 30 days the screen opens
    // with, which holds for up to 30 modes.
    for (size_t i = 0; i < gameModes().size(); ++i)
        for (size_t k = 0; k <= i; ++k) runs.push_back(run(gameModes()[i].id, double(k + 1), kNoon - int64_t(k) * 86400));
    useHistory(runs);
    auto* screen = open();
    ASSERT_NE(screen, nullptr);
    ASSERT_EQ(screen->getModeTabs().size(), gameModes().size());
    // Proves that the loop really met the test-only mode. Without this the test would also pass if
    // that mode had never been registered.
    bool oneCellShown = false;
    for (size_t i = 0; i < gameModes().size(); ++i) {
        // The tab is fetched on each pass and not kept across taps, so the test holds even if a
        // tap builds the tabs again.
        auto* tab = screen->getModeTabs()[i];
        EXPECT_EQ(tab->getName(), ProgressScreen::modeTabName(gameModes()[i]));
        ASSERT_TRUE(h->tap(tab)) << gameModes()[i].id;
        h->advance(0.2);
        EXPECT_EQ(screen->getModeIndex(), i);
        EXPECT_EQ(screen->getPlot()->dots().size(), i + 1) << gameModes()[i].id;
        const auto texts = h->visibleTexts();
        EXPECT_NE(std::find(texts.begin(), texts.end(), "Runs: " + std::to_string(i + 1)), texts.end());
        oneCellShown = oneCellShown || gameModes()[i].id == modes_test::kOneCellId;
    }
    EXPECT_TRUE(oneCellShown);
}

// A count: 3, then 1, then 5, at noon on the last three days. The range is
// 30 days, so noon of day k before today sits at (29.5 - k) / 30 across;
// the values span 1 ... 5 over the plot's height.
TEST_F(ProgressScreenTest, ThePlotDrawsTheRunsTheBestSoFarAndTheMedian) {
    const GameMode& count = modeOf(ResultKind::Count);
    useHistory({run(count.id, 3, kNoon - 2 * 86400), run(count.id, 1, kNoon - 86400), run(count.id, 5, kNoon)});
    auto* screen = open();
    ASSERT_NE(screen, nullptr);
    screen->showMode(indexOf(count));
    const ProgressPlot* plot = screen->getPlot();
    const float w = plot->getContentSize().width, hgt = plot->getContentSize().height;
    const float x[3] = {w * 27.5f / 30, w * 28.5f / 30, w * 29.5f / 30};
    // Heights are (value - 1) / (5 - 1) of the plot: 3 lies halfway, 1 at the bottom and 5 at the
    // top.
    const std::vector<engine::Vec2> dots = {{x[0], hgt / 2}, {x[1], 0}, {x[2], hgt}};
    // More is better for a count, so the best goes 3, 3, 5 and the lower second run leaves the
    // line level.
    const std::vector<engine::Vec2> best = {{x[0], hgt / 2}, {x[1], hgt / 2}, {x[2], hgt}};
    // The medians are 3, then 2 as the mean of 3 and 1, then 3 again. The 2 lies a quarter of the
    // way up.
    const std::vector<engine::Vec2> median = {{x[0], hgt / 2}, {x[1], hgt / 4}, {x[2], hgt / 2}};
    // The sizes are compared first because the loop uses one index for both lists.
    auto same = [](const std::vector<engine::Vec2>& got, const std::vector<engine::Vec2>& want) {
        if (got.size() != want.size()) return false;
        for (size_t i = 0; i < got.size(); ++i)
            if (!near(got[i], want[i])) return false;
        return true;
    };
    EXPECT_TRUE(same(plot->dots(), dots));
    EXPECT_TRUE(same(plot->bestLine(), best));
    EXPECT_TRUE(same(plot->medianLine(), median));
    const auto texts = h->visibleTexts();
    // The single numbers are the ends of the value scale, and 2024-01-02 is the first day of the
    // range, 29 days before today.
    for (const char* text : {"Best 5 on 2024-01-31", "Runs: 3", "5", "1", "2024-01-02"})
        EXPECT_NE(std::find(texts.begin(), texts.end(), text), texts.end()) << text;
}

TEST_F(ProgressScreenTest, ATimesBetterRunIsHigherAndOneRunStandsAlone) {
    const GameMode& time = modeOf(ResultKind::Time);
    useHistory({run(time.id, 30.5, kNoon - 86400)});
    auto* screen = open();
    ASSERT_NE(screen, nullptr);
    screen->showMode(indexOf(time));
    const ProgressPlot* plot = screen->getPlot();
    ASSERT_EQ(plot->dots().size(), 1u);
    // One value: the span is that value and one either side, so it sits halfway.
    EXPECT_FLOAT_EQ(plot->dots()[0].y, plot->getContentSize().height / 2);
    // One vertex makes no line, so an empty list and a list of one are both accepted.
    EXPECT_TRUE(plot->bestLine().size() <= 1 && plot->medianLine().size() <= 1);
    auto texts = h->visibleTexts();
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Best 30.5 s on 2024-01-30"), texts.end());

    // The second run is faster. The screen is opened again to show it, and the plot is then asked
    // of the new screen, since the earlier pointer belongs to the scene just replaced.
    useHistory({run(time.id, 30.5, kNoon - 86400), run(time.id, 20.25, kNoon)});
    screen = open();
    screen->showMode(indexOf(time));
    const auto& dots = screen->getPlot()->dots();
    ASSERT_EQ(dots.size(), 2u);
    // For a time the scale is turned over: the span is 20.25 to 30.5, with the lower value at the
    // top.
    EXPECT_FLOAT_EQ(dots[1].y, screen->getPlot()->getContentSize().height);  // the faster, on top
    EXPECT_FLOAT_EQ(dots[0].y, 0);
    texts = h->visibleTexts();
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Best 20.25 s on 2024-01-31"), texts.end());
}

// The runs 29 and 30 days back stand on either side of the month's edge: the first is the oldest
// day shown and the second is just outside. The month therefore has 2 runs, the year adds those 30
// and 100 days back, and only the full range reaches 400. The month comes again at the end to show
// that a wide range can be narrowed.
TEST_F(ProgressScreenTest, EachRangeShowsTheRunsOfItsDays) {
    const GameMode& count = modeOf(ResultKind::Count);
    useHistory({run(count.id, 1, kNoon - 400 * 86400), run(count.id, 2, kNoon - 100 * 86400),
                run(count.id, 3, kNoon - 29 * 86400), run(count.id, 4, kNoon - 30 * 86400), run(count.id, 5, kNoon)});
    auto* screen = open();
    ASSERT_NE(screen, nullptr);
    screen->showMode(indexOf(count));
    struct Case { size_t button; ProgressRules::Range range; size_t dots; };
    const Case cases[] = {{0, ProgressRules::Range::LastMonth, 2},
                          {1, ProgressRules::Range::LastYear, 4},
                          {2, ProgressRules::Range::Everything, 5},
                          {0, ProgressRules::Range::LastMonth, 2}};
    for (const Case& c : cases) {
        ASSERT_TRUE(h->tap(screen->getRangeButtons().at(c.button)));
        h->advance(0.2);
        EXPECT_EQ(screen->getRange(), c.range);
        EXPECT_EQ(screen->getPlot()->dots().size(), c.dots) << "range button " << c.button;
        // Every dot lies on the plot.
        for (const auto& d : screen->getPlot()->dots()) {
            EXPECT_GE(d.x, 0);
            EXPECT_LE(d.x, screen->getPlot()->getContentSize().width);
        }
    }
    // A mode without runs says so instead of drawing.
    const GameMode& other = gameModes()[indexOf(count) == 0 ? 1 : 0];
    screen->showMode(indexOf(other));
    EXPECT_TRUE(screen->getPlot()->dots().empty());
    const auto texts = h->visibleTexts();
    EXPECT_NE(std::find(texts.begin(), texts.end(), LocalizedString("ProgressNotPlayed", "?")), texts.end());
}

// Played days, each given as where a run ended and under what UTC offset.
TEST_F(ProgressScreenTest, TheCalendarAndStreaksCountLocalDays) {
    const int32_t tokyo = 9 * 3600, newYork = -5 * 3600, newYorkSummer = -4 * 3600;
    struct Played { int64_t at; int32_t offset; };
    struct Case {
        const char* what;
        std::vector<Played> runs;
        std::vector<int64_t> days;  // days back from today, as the calendar marks them
        const char* streak;
    };
    const int64_t midnight = kToday * 86400;
    const Case cases[] = {
        {"a minute before and after midnight are two days", {{midnight - 60, 0}, {midnight + 60, 0}}, {1, 0},
         "Days in a row: 2 (longest 2)"},
        {"00:30 in Tokyo is 15:30 UTC the day before", {{midnight + 1800 - tokyo, tokyo}}, {0},
         "Days in a row: 1 (longest 1)"},
        {"23:30 in New York is already tomorrow in UTC", {{midnight - 86400 + 23 * 3600 + 1800 - newYork, newYork}}, {1},
         "Days in a row: 1 (longest 1)"},
        {"across the spring change: 23:30 EST, then 00:30 EDT the next day",
         {{midnight - 3 * 86400 + 23 * 3600 + 1800 - newYork, newYork},
          {midnight - 2 * 86400 + 1800 - newYorkSummer, newYorkSummer}},
         {3, 2}, "Days in a row: 0 (longest 2)"},
        {"a flight from Tokyo to New York between two runs", {{midnight - 86400 + 22 * 3600 - tokyo, tokyo},
                                                              {midnight - 86400 + 22 * 3600 - newYork, newYork}},
         {1}, "Days in a row: 1 (longest 1)"},
        {"today unplayed keeps yesterday's streak", {{midnight - 2 * 86400 + 100, 0}, {midnight - 86400 + 100, 0}},
         {2, 1}, "Days in a row: 2 (longest 2)"},
        {"eight weeks back is off the calendar, not the streak", {{midnight - 60 * 86400, 0}, {midnight, 0}}, {0},
         "Days in a row: 1 (longest 1)"},
    };
    const std::string mode = gameModes().front().id;
    for (const Case& c : cases) {
        std::vector<engine::RunRecord> runs;
        for (const Played& p : c.runs) runs.push_back(run(mode, 1, p.at, p.offset));
        useHistory(runs);
        auto* screen = open();
        ASSERT_NE(screen, nullptr) << c.what;
        const auto& cells = screen->getCalendarCells();
        // The screen hands out the marked cells only, oldest first, so they pair up with the
        // case's days by index. Two runs on one local day share a cell.
        ASSERT_EQ(cells.size(), c.days.size()) << c.what;
        // Columns are weeks, this one last, and rows weekdays, Sunday on top.
        const float step = UtilitiesView::getFitDisplaySize(ProgressScreen::calendarStep,
                                                            engine::Director::instance().getVisibleSize().width);
        // Takes the last marked cell and goes up one step for each weekday since Sunday, which
        // gives the top of that cell's column. From a Wednesday this is three steps.
        const engine::Vec2 thisSunday = {cells.back()->getPosition().x,
                                         cells.back()->getPosition().y + step * float(ProgressRules::weekday(kToday - c.days.back()))};
        // The day number of this week's Sunday: today is weekday 3, so it is 19753 - 3 = 19750.
        const int64_t sunday = kToday - ProgressRules::weekday(kToday);
        const int64_t lastWeek = kToday - c.days.back() - ProgressRules::weekday(kToday - c.days.back());
        for (size_t i = 0; i < cells.size(); ++i) {
            const int64_t day = kToday - c.days[i];
            // Both days are taken back to their Sundays before dividing, so the difference is a
            // whole number of weeks. Thursday day 19747 belongs to Sunday 19743, and (19750 -
            // 19743) / 7 = 1.
            const int64_t weeksBack = (sunday - (day - ProgressRules::weekday(day))) / 7;
            const engine::Vec2 p = cells[i]->getPosition();
            // The column measured from is that of the last marked cell, so that cell's own
            // distance from this week is taken off first.
            EXPECT_NEAR(thisSunday.x - p.x, float(weeksBack - (sunday - lastWeek) / 7) * step, 0.5f) << c.what << " " << i;
            EXPECT_NEAR(thisSunday.y - p.y, float(ProgressRules::weekday(day)) * step, 0.5f) << c.what << " " << i;
        }
        // The last cell marked is this week's when today or yesterday is.
        if (c.days.back() <= 1) EXPECT_EQ(lastWeek, sunday - (c.days.back() == 1 && ProgressRules::weekday(kToday) == 0 ? 7 : 0));
        const auto texts = h->visibleTexts();
        EXPECT_NE(std::find(texts.begin(), texts.end(), c.streak), texts.end()) << c.what;
    }
}

TEST_F(ProgressScreenTest, TenYearsOfDailyRunsDrawWhatThePlotCanShow) {
    std::vector<engine::RunRecord> runs;
    for (const GameMode& mode : gameModes())
        for (int64_t d = 3650; d >= 0; --d) runs.push_back(run(mode.id, double((d * 7919) % 5), kNoon - d * 86400));
    useHistory(runs);
    auto* screen = open();
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(h->tap(screen->getRangeButtons().at(2)));
    h->advance(0.2);
    const ProgressPlot* plot = screen->getPlot();
    const float w = plot->getContentSize().width;
    // Five values: at most one dot a radius across for each, where runs
    // pile up, however many days there are.
    const float r = plot->dotRadius();
    // The upper limit is five rows of w / r dots, with two to spare in each row. With a width of
    // 300 and a radius of 3 that is 510 dots. The lower limit, 100 there, catches thinning that
    // would keep a single dot for a whole column and lose the other values.
    EXPECT_LE(plot->dots().size(), size_t(5 * (w / r + 2)));
    EXPECT_GT(plot->dots().size(), size_t(w / r));
    // The lines may have about one vertex for each unit of width, however many runs lie behind
    // them.
    EXPECT_LE(plot->bestLine().size(), size_t(w) + 2);
    EXPECT_LE(plot->medianLine().size(), size_t(w) + 2);
    // The line still ends on the last run.
    EXPECT_NEAR(plot->medianLine().back().x, w * (3650.5f / 3651), 0.5f);
    // Columns thinned, but the first run's vertex stays.
    EXPECT_NEAR(plot->bestLine().front().x, w * (0.5f / 3651), 0.5f);
    const auto texts = h->visibleTexts();
    // The count in the text is of the runs, not of the dots left after thinning.
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Runs: 3651"), texts.end());
}

// The summary is built from the runs and the day passed in, so no screen is opened. The count's
// best is from yesterday and its last from today, which keeps the two apart.
TEST_F(ProgressScreenTest, TheSummarySaysEachModeAndTheStreak) {
    const GameMode& count = modeOf(ResultKind::Count);
    const GameMode& time = modeOf(ResultKind::Time);
    auto timed = run(time.id, 12.34, kNoon - 86400);
    timed.shown = "12.34";
    // The last run's mode is not registered. It gets no line of its own, and its single day, five
    // back, cannot lengthen the streak of two.
    const std::vector<engine::RunRecord> runs = {run(count.id, 3, kNoon - 86400), run(count.id, 7, kNoon - 86400),
                                                 run(count.id, 4, kNoon), timed, run("a-mode-gone", 1, kNoon - 5 * 86400)};
    const std::string text = progressSummaryText(runs, kToday);
    std::vector<std::string> want;
    for (const GameMode& mode : gameModes()) {
        const std::string name = progressModeName(mode);
        if (&mode == &count) want.push_back(name + ": best 7, last 4, runs played 3.");
        else if (&mode == &time) want.push_back(name + ": best 12.34 s, last 12.34 s, runs played 1.");
        else want.push_back(name + ": not played yet.");
    }
    want.push_back("Days in a row: 2 (longest 2)");
    std::string joined;
    // The line break goes between the lines, with none after the last.
    for (const auto& line : want) joined += (joined.empty() ? "" : "\n") + line;
    EXPECT_EQ(text, joined);
    // A line break inside a name would split one mode's line in two.
    EXPECT_EQ(progressModeName(gameModes().front()).find('\n'), std::string::npos);
}

TEST_F(ProgressScreenTest, TheDownloadButtonIsThereOnlyWhenAPlatformHandsOverFiles) {
    const GameMode& count = modeOf(ResultKind::Count);
    useHistory({run(count.id, 3, kNoon)});
    // Looks the button up by name on each call, since every open() builds a new screen. The cast
    // gives both returns the same type, which the lambda's deduced return type requires.
    auto download = [&] {
        for (auto* item : h->findAllOf<engine::MenuItemSprite>())
            if (item->getName() == ProgressScreen::downloadButtonName) return item;
        return static_cast<engine::MenuItemSprite*>(nullptr);
    };
    ASSERT_NE(open(), nullptr);
    EXPECT_EQ(download(), nullptr);
    int asked = 0;
    // The hook is set before the screen is opened again. It holds a reference to the local
    // counter, and TearDown removes it so that it is not called once the counter is gone.
    setProgressDownload([&] { ++asked; });
    ASSERT_NE(open(), nullptr);
    ASSERT_NE(download(), nullptr);
    ASSERT_TRUE(h->tap(download()));
    h->advance(0.2);
    EXPECT_EQ(asked, 1);
}

std::optional<engine::Image> readPicture(const std::filesystem::path& file) {
    // Binary mode keeps the bytes unchanged on platforms that would otherwise translate line ends.
    std::ifstream in(file, std::ios::binary);
    std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    return engine::decodeImage(bytes.data(), bytes.size());
}

// The whole screen for a small history against the picture kept beside this
// suite: the layout (places, sizes, colours, texts) is what the player sees.
// After a deliberate change, BRINDLE_WRITE_PROGRESS_PICTURE=1 writes it anew.
TEST_F(ProgressScreenTest, TheScreenLooksAsItsKeptPicture) {
    const GameMode& count = modeOf(ResultKind::Count);
    useHistory({run(count.id, 3, kNoon - 9 * 86400), run(count.id, 6, kNoon - 8 * 86400),
                run(count.id, 2, kNoon - 2 * 86400), run(count.id, 8, kNoon - 86400), run(count.id, 5, kNoon),
                run(modeOf(ResultKind::Time).id, 20.5, kNoon - 3 * 86400)});
    auto* screen = open();
    ASSERT_NE(screen, nullptr);
    screen->showMode(indexOf(count));
    h->advance(0.2);
    const std::filesystem::path kept = std::filesystem::path(BRINDLE_PROGRESS_PICTURE);
    const std::filesystem::path drawn = std::filesystem::path(h->dataDir()) / "progress.png";
    ASSERT_TRUE(h->renderPng(drawn.string()));
    // The new picture is copied before the kept one is read, so a run that writes it compares the
    // picture with itself. Only the variable's presence is tested, so a value of 0 writes too.
    if (std::getenv("BRINDLE_WRITE_PROGRESS_PICTURE")) std::filesystem::copy_file(drawn, kept, std::filesystem::copy_options::overwrite_existing);
    const auto want = readPicture(kept), got = readPicture(drawn);
    ASSERT_TRUE(want && got) << kept;
    // Equal sizes have to be certain before the loop, which reads both pictures at the same
    // offsets.
    ASSERT_EQ(got->width, want->width);
    ASSERT_EQ(got->height, want->height);
    size_t differ = 0;
    // Steps through the pixels, four bytes each, and compares red, green and blue but not alpha. A
    // channel may be up to 8 levels off, and the break counts a pixel once even if several
    // channels differ.
    for (size_t i = 0; i < got->rgba.size(); i += 4)
        for (size_t c = 0; c < 3; ++c)
            if (std::abs(int(got->rgba[i + c]) - int(want->rgba[i + c])) > 8) {
                ++differ;
                break;
            }
    // Edge pixels may round apart between renderers; a moved or resized piece does not.
    EXPECT_LE(differ, got->rgba.size() / 4 / 2000) << "the screen differs from " << kept << " in " << differ << " pixels";
}

}  // namespace
