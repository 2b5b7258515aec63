// The progress screen: for each game mode in the registry, its runs as
// points over time with the best-so-far line and a running median, over the
// last 30 days, the last year or everything, with the best, its date and the
// number of runs; across the modes, the calendar of the last weeks and the
// streaks of days played. Reached from the menu, left with the back button.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/label.h"
#include "engine/menu.h"
#include "engine/run_history.h"
#include "engine/sprite.h"
#include "scenes/GameMode.h"
#include "scenes/ProgressRules.h"

// One mode's plot: dots for the runs and two polylines, in the node's own
// coordinates (0 ... content size). Many runs that fall on one spot are
// drawn once, so ten years of daily play costs what the plot's area does.
class ProgressPlot : public engine::Node {
public:
    static ProgressPlot* create(const engine::Size& size, float dotRadius, float lineWidth);
    struct Series {
        std::vector<engine::Vec2> points;
        std::vector<engine::Vec2> best;
        std::vector<engine::Vec2> median;
    };
    // Replaces what the plot holds (points already in node coordinates).
    void setSeries(Series series);
    // As drawn: the dots after merging, and each line's vertices.
    const std::vector<engine::Vec2>& dots() const { return dots_; }
    const std::vector<engine::Vec2>& bestLine() const { return best_; }
    const std::vector<engine::Vec2>& medianLine() const { return median_; }
    float dotRadius() const { return radius_; }
    void draw(engine::Renderer& renderer, const engine::Affine& world, float opacity) override;

    engine::Color4 dotColor{232, 111, 155, 255};
    engine::Color4 bestColor{255, 155, 61, 255};
    engine::Color4 medianColor{91, 108, 181, 255};

private:
    ProgressPlot() = default;
    void addLine(const std::vector<engine::Vec2>& line, const engine::Color4& color, const engine::Affine& world,
                 float opacity);
    void addQuad(const engine::Vec2 (&corners)[4], const engine::Color4& color, float opacity);
    float radius_ = 4, lineWidth_ = 3;
    std::vector<engine::Vec2> dots_, best_, median_;
    std::vector<engine::Vertex> vertices_;  // reused every frame
    std::vector<int> indices_;
};

class ProgressScreen : public engine::Layer {
public:
    static engine::Scene* createScene();
    // Null when the layer cannot initialise.
    static ProgressScreen* create();
    bool init() override;

    // Shows the mode at this place in the registry, or the range.
    void showMode(size_t index);
    void showRange(ProgressRules::Range range);
    void pushClose(engine::Node* sender);

    // --- what tests read ---
    size_t getModeIndex() const { return modeIndex; }
    ProgressRules::Range getRange() const { return range; }
    ProgressPlot* getPlot() const { return plot; }
    // One tab per registered mode, in menu order.
    const std::vector<engine::MenuItemSprite*>& getModeTabs() const { return modeTabs; }
    const std::vector<engine::MenuItemSprite*>& getRangeButtons() const { return rangeButtons; }
    // The calendar's played days, oldest first (as drawn).
    const std::vector<engine::Sprite*>& getCalendarCells() const { return calendarCells; }
    bool isEmptyHistory() const { return runs.empty(); }

    static constexpr int calendarWeeks = 8;
    // Between two days' squares, in design units.
    static constexpr float calendarStep = 74;
    static constexpr size_t medianWindow = 7;
    // Names of the controls, by which tests and the page find them.
    static constexpr const char* downloadButtonName = "progress:download";
    static std::string modeTabName(const GameMode& mode) { return "progress:" + mode.id; }

protected:
    ProgressScreen() = default;

private:
    float fit(float n) const;
    engine::Label* addLabel(const std::string& text, float size, float x, float y, const engine::Color4& color);
    engine::MenuItemSprite* addButton(const std::string& image, float w, float h, float x, float y,
                                      std::function<void()> push);
    void setEmptyView();
    void setTabsView();
    void setRangeView();
    void setPlotView();
    void setCalendarView();
    void setCloseView();
    void refreshPlot();

    std::vector<engine::RunRecord> runs;
    int64_t today = 0;
    size_t modeIndex = 0;
    ProgressRules::Range range = ProgressRules::Range::LastMonth;
    bool seEnabled = false;

    engine::Size visibleSize;
    engine::Vec2 visibleOrigin;
    std::vector<engine::MenuItemSprite*> modeTabs;
    std::vector<engine::MenuItemSprite*> rangeButtons;
    std::vector<engine::Sprite*> calendarCells;
    ProgressPlot* plot = nullptr;
    engine::Label* plotNote = nullptr;
    engine::Label* highLabel = nullptr;
    engine::Label* lowLabel = nullptr;
    engine::Label* fromLabel = nullptr;
    engine::Label* toLabel = nullptr;
    engine::Label* bestLabel = nullptr;
    engine::Label* countLabel = nullptr;

    const int zBackground = 0;
    const int zPanel = 1;
    const int zContent = 2;
    const int zClose = 300;
    const float sceneFadeTime = 0.25f;
};

// The screen in words, for a screen reader: per mode its best, last value
// and number of runs (or that it is not played yet), then the streaks.
// `today` is the local day the streak counts to.
std::string progressSummaryText(const std::vector<engine::RunRecord>& runs, int64_t today);
// A mode's name as the screen says it (its menu hint, on one line).
std::string progressModeName(const GameMode& mode);
// A run's value as the result screen shows it, a time with its unit.
std::string progressShown(const GameMode& mode, const engine::RunRecord& run);
// The local day it is now, on the installed wall clock.
int64_t progressToday();

// The history's download, for a platform that can hand the player a file
// (the page: the same CSV as the desktop's --history). Unset, as on the
// desktop, the screen shows no download button. Set it before the screen opens.
void setProgressDownload(std::function<void()> download);
