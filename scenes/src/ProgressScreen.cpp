// The progress screen's construction: the backdrop, one tab per game mode,
// the range choice, the plot panel with its scale and legend, the best and
// the count, the calendar with the streaks, and the back button.
#include "scenes/ProgressScreen.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <new>

#include "engine/director.h"
#include "engine/focus.h"
#include "scenes/MainMenu.h"
#include "util/LocalizedString.h"
#include "util/SaveData.h"
#include "util/UtilitiesFunc.h"
#include "util/UtilitiesView.h"

namespace {

// Builds the progress screen once and then refreshes only its plot. init loads the runs and
// today's day first, because every view reads them; with no runs it shows an invitation instead of
// tabs, plot and calendar. Pushing a tab or a range button stores the choice in modeIndex or range
// and calls refreshPlot, which filters the runs, computes the lines over the mode's whole history,
// scales what falls in the range and rewrites the labels. The calendar and streaks cover all modes
// and do not change with either choice.
const engine::Color3 kPanelColor{220, 233, 236};
const engine::Color4 kWhite{255, 255, 255, 255};
const engine::Color3 kPlayedColor{247, 163, 192};
const engine::Color3 kUnplayedColor{122, 138, 204};
const char* const kButtonSound = "se_button.mp3";
// Sunday has to come first: the position here is the row in the calendar, which is filled by the
// remainder of seven.
const char* const kDayNameKeys[7] = {"OptionWeekSun", "OptionWeekMon", "OptionWeekTue", "OptionWeekWed",
                                     "OptionWeekThu", "OptionWeekFri", "OptionWeekSat"};
const char* const kRangeKeys[3] = {"ProgressRangeMonth", "ProgressRangeYear", "ProgressRangeAll"};
// Runs parallel to kRangeKeys and to rangeButtons: the same index gives a button its word, its
// range and its highlight, so all three must keep one order.
const ProgressRules::Range kRanges[3] = {ProgressRules::Range::LastMonth, ProgressRules::Range::LastYear,
                                         ProgressRules::Range::Everything};
// Where the plot's inner area sits, as design units from the screen's top.
const float kPanelTop = 510, kPanelHeight = 520, kPanelWidth = 1000;
const float kPlotWidth = 800, kPlotHeight = 360;

// The function is held in a local static, made on first use, so setProgressDownload can be called
// at any point of the program's start.
std::function<void()>& downloadHook() {
    static std::function<void()> hook;
    return hook;
}

std::string dateText(int64_t day) {
    const ProgressRules::Date d = ProgressRules::date(day);
    return LocalizedFormat("ProgressDate", "ProgressDate", "iii", d.year, d.month, d.day);
}

// Used for the ends of the scale, which need not be the result of a run and so have no recorded
// text. Times get two decimals, other values are rounded to a whole number.
std::string valueText(const GameMode& mode, double value) {
    char text[32];
    if (mode.result == ResultKind::Time) {
        std::snprintf(text, sizeof text, "%.2f", value);
        return LocalizedFormat("ProgressTimeShown", "ProgressTimeShown", "s", text);
    }
    std::snprintf(text, sizeof text, "%.0f", value);
    return text;
}

}  // namespace

// Set this before the screen is built: setRangeView looks for it once and leaves the button out if
// it is empty.
void setProgressDownload(std::function<void()> download) { downloadHook() = std::move(download); }

engine::Scene* ProgressScreen::createScene() {
    auto* scene = engine::Scene::create();
    if (auto* layer = create()) scene->addChild(layer);
    return scene;
}

ProgressScreen* ProgressScreen::create() { return engine::initAutoreleased(new (std::nothrow) ProgressScreen()); }

// The scale comes from the width alone, and heights go through it too, so shapes keep their
// proportions on a taller screen.
float ProgressScreen::fit(float n) const { return UtilitiesView::getFitDisplaySize(n, visibleSize.width); }

bool ProgressScreen::init() {
    if (!engine::Layer::init()) return false;
    seEnabled = SaveData::loadBool(kKeyPlaySe);
    runs = engine::runHistory().runs();
    // The day is fixed when the screen opens, so the plot, the calendar and the streaks agree even
    // if midnight passes meanwhile.
    today = progressToday();

    auto& director = engine::Director::instance();
    visibleSize = director.getVisibleSize();
    visibleOrigin = director.getVisibleOrigin();
    addChild(UtilitiesView::getBackgroundSprite(visibleSize.width, visibleSize.height), zBackground);
    addLabel(LocalizedString("ProgressTitle", ""), fit(72), visibleSize.width / 2, visibleSize.height - fit(90), kWhite);

    if (runs.empty()) {
        setEmptyView();
    } else {
        setTabsView();
        setRangeView();
        setPlotView();
        setCalendarView();
        // This comes after all the views because it dims the tabs and range buttons and fills in
        // labels that they create.
        showMode(0);
    }
    setCloseView();
    setKeyReleasedHandler([this](int keyCode) {
        // Both keys leave as the back button does. pushClose ignores its argument, so any node
        // will do.
        if (keyCode == engine::kKeyBack || keyCode == engine::kKeyBackspace) pushClose(this);
    });
    return true;
}

engine::Label* ProgressScreen::addLabel(const std::string& text, float size, float x, float y,
                                        const engine::Color4& color) {
    auto* label = engine::Label::createWithTTF(text, UtilitiesView::getCustomFont(), size);
    label->setPosition(x, y);
    label->setTextColor(color);
    addChild(label, zContent);
    return label;
}

engine::MenuItemSprite* ProgressScreen::addButton(const std::string& image, float w, float h, float x, float y,
                                                  std::function<void()> push) {
    auto* normal = UtilitiesView::createResizeSprite(image, w, h);
    // The item takes a node for each look, so the image is made twice and only the second gets the
    // pressed style.
    auto* pressed = UtilitiesView::createResizeSprite(image, w, h);
    UtilitiesView::setButtonPress(pressed);
    auto* item = engine::MenuItemSprite::create(normal, pressed, [push = std::move(push)](engine::Node*) { push(); });
    item->setPosition(x, y);
    auto* menu = engine::Menu::create(item);
    menu->setPosition(0, 0);
    addChild(menu, zContent);
    return item;
}

void ProgressScreen::setEmptyView() {
    const float W = visibleSize.width, H = visibleSize.height;
    addChild(UtilitiesView::createResizeSprite("btn_matrix5_rabbit.png", fit(360), fit(360), W / 2, H * 0.58f),
             zContent);
    // The text gets a box of fixed size, centred both ways, so that a long translation can wrap.
    auto* invite = engine::Label::createWithTTF(LocalizedString("ProgressEmpty", ""), UtilitiesView::getCustomFont(),
                                                fit(60), engine::Size(fit(900), fit(400)), engine::TextHAlign::Center,
                                                engine::TextVAlign::Center);
    invite->setPosition(W / 2, H * 0.58f - fit(420));
    invite->setTextColor(kWhite);
    addChild(invite, zContent);
}

void ProgressScreen::setTabsView() {
    const float W = visibleSize.width, y = visibleSize.height - fit(250), side = fit(150);
    const auto& modes = gameModes();
    for (size_t i = 0; i < modes.size(); ++i) {
        // Each tab stands in the middle of its equal share of the width: with five modes on 1000
        // units, at 100, 300, 500, 700 and 900.
        const float x = W * (float(i) + 0.5f) / float(modes.size());
        // The index is captured by value because the callback runs long after the loop has ended.
        auto* tab = addButton(modes[i].buttonImage, side, side, x, y, [this, i] {
            UtilitiesFunc::playSe(kButtonSound, seEnabled);
            showMode(i);
        });
        tab->setName(modeTabName(modes[i]));
        // Tabs are kept in the order of gameModes(), since showMode takes one index for both.
        modeTabs.push_back(tab);
        const int count = int(std::count_if(runs.begin(), runs.end(),
                                            [&](const engine::RunRecord& r) { return r.mode == modes[i].id; }));
        addLabel(LocalizedFormat("ProgressRuns", "ProgressRuns", "i", count), fit(40), x, y - fit(105), kWhite);
    }
}

void ProgressScreen::setRangeView() {
    const float W = visibleSize.width, y = visibleSize.height - fit(430);
    const engine::Color4 text(UtilitiesView::getTextColorB());
    for (int i = 0; i < 3; ++i) {
        // The offsets are -1, 0 and 1 steps, which centres the middle button.
        const float x = W / 2 + float(i - 1) * fit(300);
        rangeButtons.push_back(addButton("option_time.png", fit(270), fit(100), x, y, [this, i] {
            UtilitiesFunc::playSe(kButtonSound, seEnabled);
            showRange(kRanges[i]);
        }));
        addLabel(LocalizedString(kRangeKeys[i], ""), fit(44), x, y, text);
    }
    if (downloadHook()) {
        // Below the calendar, clear of everything else.
        const float downloadY = visibleOrigin.y + fit(62);
        // The hook is looked up again at each push, so a replaced one takes effect and an emptied
        // one does nothing.
        auto* download = addButton("option_time.png", fit(360), fit(80), W / 2, downloadY,
                                   [] { if (downloadHook()) downloadHook()(); });
        download->setName(downloadButtonName);
        addLabel(LocalizedString("ProgressDownload", ""), fit(40), W / 2, downloadY, text);
    }
}

void ProgressScreen::setPlotView() {
    const float W = visibleSize.width, H = visibleSize.height;
    const float centreY = H - fit(kPanelTop + kPanelHeight / 2);
    // Whole pixels: the panel's nine pieces meet without a seam at any scale.
    const float panelW = std::round(fit(kPanelWidth)), panelH = std::round(fit(kPanelHeight));
    auto* panel = UtilitiesView::createRoundSprite(kPanelColor, panelW, panelH, std::round(fit(40)));
    // The left and lower edges are rounded, not the centre. With W = 1080 and a panel 1001 wide,
    // the edge moves from 39.5 to 40 and the centre lands on 540.5.
    panel->setPosition(std::round(W / 2 - panelW / 2) + panelW / 2, std::round(centreY - panelH / 2) + panelH / 2);
    addChild(panel, zPanel);

    // The plot sits right of and below the panel's middle to make room for the scale on its left
    // and the legend above. In design units from the centre it runs from -340 to 460 across and
    // from -200 to 160 upwards, inside a panel of 500 by 260 each way.
    const float left = W / 2 - fit(kPlotWidth) / 2 + fit(60), bottom = centreY - fit(kPlotHeight) / 2 - fit(20);
    plot = ProgressPlot::create(engine::Size(fit(kPlotWidth), fit(kPlotHeight)), fit(9), fit(6));
    plot->setPosition(left, bottom);
    addChild(plot, zContent);

    const engine::Color4 text(UtilitiesView::getTextColorB());
    const float scaleX = left - fit(80), top = bottom + fit(kPlotHeight);
    // These labels start empty and are kept as members because refreshPlot rewrites them at every
    // change of mode or range.
    highLabel = addLabel("", fit(34), scaleX, top, text);
    lowLabel = addLabel("", fit(34), scaleX, bottom, text);
    fromLabel = addLabel("", fit(34), left + fit(90), bottom - fit(36), text);
    toLabel = addLabel("", fit(34), left + fit(kPlotWidth) - fit(90), bottom - fit(36), text);
    plotNote = addLabel("", fit(48), left + fit(kPlotWidth) / 2, bottom + fit(kPlotHeight) / 2, text);

    // The legend, each word in its series' colour.
    const float legendY = centreY + fit(kPanelHeight) / 2 - fit(44);
    const char* const keys[3] = {"ProgressLegendRuns", "ProgressLegendBest", "ProgressLegendMedian"};
    // The colours are read from the plot itself, so the legend cannot drift from what is drawn.
    const engine::Color4 colors[3] = {plot->dotColor, plot->bestColor, plot->medianColor};
    for (int i = 0; i < 3; ++i)
        addLabel(LocalizedString(keys[i], ""), fit(38), W / 2 + float(i - 1) * fit(300), legendY, colors[i]);

    bestLabel = addLabel("", fit(52), W / 2, H - fit(kPanelTop + kPanelHeight + 60), kWhite);
    countLabel = addLabel("", fit(44), W / 2, H - fit(kPanelTop + kPanelHeight + 125), kWhite);
}

void ProgressScreen::setCalendarView() {
    const float W = visibleSize.width, H = visibleSize.height;
    std::vector<int64_t> days;
    // Each run counts for the day it was where it was played, by the offset stored with it, not by
    // the device's present one.
    for (const engine::RunRecord& run : runs) days.push_back(ProgressRules::localDay(run.endedAt, run.utcOffset));
    const ProgressRules::Streaks streaks = ProgressRules::streaks(days, today);
    addLabel(LocalizedFormat("ProgressStreak", "ProgressStreak", "ii", streaks.current, streaks.longest), fit(44),
             W / 2, H - fit(1230), kWhite);

    // Weeks are columns, Sunday on top, this week on the right.
    const float step = fit(calendarStep), cell = fit(62), top = H - fit(1320);
    // This is the centre of the first column, hence the half step; the extra shift leaves room for
    // the day names on the left.
    const float left = W / 2 - step * float(calendarWeeks) / 2 + step / 2 + fit(50);
    for (int d = 0; d < 7; ++d)
        addLabel(LocalizedString(kDayNameKeys[d], ""), fit(32), left - fit(110), top - step * float(d), kWhite);
    const auto calendar = ProgressRules::calendar(days, today, calendarWeeks);
    for (size_t i = 0; i < calendar.size(); ++i) {
        // Days of this week still to come get no square, which keeps them apart from days without
        // a run.
        if (calendar[i].future) continue;
        // Whole-number division gives the week and the remainder the weekday: entry 16 is the
        // third column, Tuesday. Dividing as floats would slant the columns.
        const float x = left + step * float(i / 7), y = top - step * float(i % 7);
        auto* square = UtilitiesView::createResizeSprite(calendar[i].played ? kPlayedColor : kUnplayedColor, cell, cell);
        square->setPosition(x, y);
        addChild(square, zPanel);
        // Only played days are collected, so an index into calendarCells is not a day number.
        if (calendar[i].played) calendarCells.push_back(square);
    }
}

void ProgressScreen::setCloseView() {
    addChild(UtilitiesView::createBackMenu(visibleSize, visibleOrigin,
                                           [this](engine::Node* sender) { pushClose(sender); }),
             zClose);
}

void ProgressScreen::showMode(size_t index) {
    // An index without a tab is ignored. This also covers the empty screen, which has no tabs, and
    // keeps modeIndex valid for refreshPlot.
    if (index >= modeTabs.size()) return;
    modeIndex = index;
    for (size_t i = 0; i < modeTabs.size(); ++i) modeTabs[i]->setOpacity(i == index ? 255 : 110);
    refreshPlot();
}

void ProgressScreen::showRange(ProgressRules::Range chosen) {
    range = chosen;
    refreshPlot();
}

void ProgressScreen::pushClose(engine::Node*) {
    UtilitiesFunc::playSe(kButtonSound, seEnabled);
    engine::Director::instance().replaceScene(MainMenu::createScene(), sceneFadeTime, engine::Color3(255, 255, 255));
}

void ProgressScreen::refreshPlot() {
    // There is no plot on the empty screen.
    if (!plot) return;
    for (size_t i = 0; i < rangeButtons.size(); ++i) rangeButtons[i]->setOpacity(kRanges[i] == range ? 255 : 110);
    const GameMode& mode = gameModes()[modeIndex];
    const bool lower = mode.result == ResultKind::Time;
    // mine and values are filled together, so one index means the same run in both, and in the two
    // line arrays computed from values further down.
    std::vector<const engine::RunRecord*> mine;
    std::vector<double> values;
    for (const engine::RunRecord& run : runs)
        if (run.mode == mode.id) {
            mine.push_back(&run);
            values.push_back(run.value);
        }
    countLabel->setString(LocalizedFormat("ProgressRuns", "ProgressRuns", "i", int(mine.size())));
    // A mode without runs must clear every label, or the texts of the mode shown before would
    // remain. It also returns before bestIndex, which needs a value to point at.
    if (mine.empty()) {
        plot->setSeries({});
        for (auto* label : {highLabel, lowLabel, fromLabel, toLabel, bestLabel}) label->setString("");
        plotNote->setString(LocalizedString("ProgressNotPlayed", ""));
        return;
    }
    const long best = ProgressRules::bestIndex(values, lower);
    const engine::RunRecord& bestRun = *mine[size_t(best)];
    bestLabel->setString(LocalizedFormat("ProgressBest", "ProgressBest", "ss", progressShown(mode, bestRun).c_str(),
                                         dateText(ProgressRules::localDay(bestRun.endedAt, bestRun.utcOffset)).c_str()));

    // The lines run over the whole history, so the best so far at the
    // range's start counts what came before it.
    const std::vector<double> bestLine = ProgressRules::bestSoFar(values, lower);
    const std::vector<double> median = ProgressRules::runningMedian(values, medianWindow);
    // Starting from today gives the minimum an upper bound, so a run dated later cannot push the
    // first day past today.
    int64_t firstDay = today;
    for (const auto* run : mine) firstDay = std::min(firstDay, ProgressRules::localDay(run->endedAt, run->utcOffset));
    const int64_t start = ProgressRules::rangeStart(range, today, firstDay);
    // These are indices into mine, not copies, so each run shown can still find its own best and
    // median.
    std::vector<size_t> shown;
    std::vector<double> seen;
    for (size_t i = 0; i < mine.size(); ++i) {
        const int64_t day = ProgressRules::localDay(mine[i]->endedAt, mine[i]->utcOffset);
        if (day < start || day > today) continue;
        shown.push_back(i);
        // The lines count towards the scale as well as the dots: a best set before the range may
        // lie beyond every run within it.
        seen.insert(seen.end(), {values[i], bestLine[i], median[i]});
    }
    const ProgressRules::Span span = ProgressRules::valueSpan(seen);
    const engine::Size size = plot->getContentSize();
    // Better is up for every mode: a time's axis runs downwards.
    auto y = [&](double v) {
        // The span needs its high end above its low end, as their difference divides. For a time
        // of 15 in a span of 10 to 30 the share is 0.25, turned to 0.75, so on a plot 360 high the
        // point sits at 270.
        const double share = (v - span.low) / (span.high - span.low);
        return float((lower ? 1 - share : share) * size.height);
    };
    ProgressPlot::Series series;
    for (size_t i : shown) {
        // The horizontal place follows the calendar from start to today, not the run's number, so
        // a break in playing shows as a gap.
        const float x = float(ProgressRules::timeShare(mine[i]->endedAt, mine[i]->utcOffset, start, today) * size.width);
        series.points.push_back({x, y(values[i])});
        series.best.push_back({x, y(bestLine[i])});
        series.median.push_back({x, y(median[i])});
    }
    plot->setSeries(std::move(series));
    // The note is written both ways, so that a message from an earlier choice goes away once there
    // are runs to show.
    plotNote->setString(shown.empty() ? LocalizedString("ProgressNoneInRange", "") : "");
    // The axis is turned for times, so the top label takes the low end of the span there.
    highLabel->setString(shown.empty() ? "" : valueText(mode, lower ? span.low : span.high));
    lowLabel->setString(shown.empty() ? "" : valueText(mode, lower ? span.high : span.low));
    // The dates are set even when no run falls in the range, so the player can see which days were
    // searched.
    fromLabel->setString(dateText(start));
    toLabel->setString(dateText(today));
}
