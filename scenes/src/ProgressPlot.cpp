// The progress screen's plot node, and the screen said in words.
#include <cmath>
#include <ctime>
#include <new>
#include <set>
#include <utility>

#include "engine/renderer.h"
#include "engine/services.h"
#include "scenes/ProgressScreen.h"
#include "util/LocalizedString.h"

namespace {

// Turns a mode's history into triangles, and the progress data into words. setSeries drops dots
// and line vertices too close together to be told apart, and draw rebuilds one vertex and index
// list from what is left, in world coordinates, so that the whole plot goes out in a single call.
// The free functions work out today's local day, summarise every mode in text and give names and
// results the wording that the progress screen also uses. Each dot is drawn as a polygon with this
// many sides.
constexpr int kDotSides = 6;

uint8_t alpha(const engine::Color4& c, float opacity) {
    const float a = float(c.a) * opacity;
    // The clamp comes before the narrowing, so an opacity outside 0 to 1 cannot wrap round in
    // eight bits.
    return uint8_t(a <= 0 ? 0 : a >= 255 ? 255 : std::lround(a));
}

// One vertex per column as wide as the line: past that the line cannot
// show more, and the frame stays the same size however long the history
// grows. The first vertex stays where it is.
std::vector<engine::Vec2> thinned(const std::vector<engine::Vec2>& line, float column) {
    std::vector<engine::Vec2> out;
    for (const engine::Vec2& p : line) {
        // A later point in the same column replaces the one before it, so the line's last point
        // survives too. With a column of 6, x values 0, 2, 4, 7, 8 become 0, 4, 8.
        if (out.size() > 1 && std::floor(out.back().x / column) == std::floor(p.x / column)) out.back() = p;
        else out.push_back(p);
    }
    return out;
}

}  // namespace

ProgressPlot* ProgressPlot::create(const engine::Size& size, float dotRadius, float lineWidth) {
    auto* plot = new (std::nothrow) ProgressPlot();
    if (!plot) return nullptr;
    plot->init();
    plot->setContentSize(size);
    plot->radius_ = dotRadius;
    plot->lineWidth_ = lineWidth;
    plot->autorelease();
    return plot;
}

void ProgressPlot::setSeries(Series series) {
    dots_.clear();
    // Runs on one spot (closer than a dot is wide) are one dot on the screen.
    std::set<std::pair<long, long>> taken;
    // Points are rounded to a grid one dot wide and the first in each square is kept. With radius
    // 9, x = 20 and x = 25 both round to 1 and share a dot if their y values do too. The fallback
    // of 1 avoids dividing by zero.
    const float cell = radius_ > 0 ? 2 * radius_ : 1;
    for (const engine::Vec2& p : series.points)
        if (taken.insert({std::lround(p.x / cell), std::lround(p.y / cell)}).second) dots_.push_back(p);
    // The column width is a divisor in thinned, so it is never less than 1.
    const float column = lineWidth_ > 1 ? lineWidth_ : 1;
    best_ = thinned(series.best, column);
    median_ = thinned(series.median, column);
}

// The corners must run round the outline, since the two triangles share the diagonal from corner 0
// to corner 2.
void ProgressPlot::addQuad(const engine::Vec2 (&corners)[4], const engine::Color4& color, float opacity) {
    const int first = int(vertices_.size());
    for (const engine::Vec2& c : corners)
        vertices_.push_back({c.x, c.y, color.r, color.g, color.b, alpha(color, opacity), 0, 0});
    for (int i : {0, 1, 2, 0, 2, 3}) indices_.push_back(first + i);
}

void ProgressPlot::addLine(const std::vector<engine::Vec2>& line, const engine::Color4& color,
                           const engine::Affine& world, float opacity) {
    for (size_t i = 1; i < line.size(); ++i) {
        const engine::Vec2 a = line[i - 1], b = line[i];
        const float dx = b.x - a.x, dy = b.y - a.y, length = std::hypot(dx, dy);
        // Equal neighbours have no direction, and dividing by their length would give invalid
        // corners.
        if (!(length > 0)) continue;
        // Half the width across the segment, with the ends pushed out as far
        // so that the joins close.
        const float nx = -dy / length * lineWidth_ / 2, ny = dx / length * lineWidth_ / 2;
        // This is the along-segment vector, half a line width long. From (0,0) to (10,0) at width
        // 6 the corners are (-3,3), (13,3), (13,-3) and (-3,-3).
        const float ex = ny, ey = -nx;
        const engine::Vec2 quad[4] = {world.apply({a.x + nx - ex, a.y + ny - ey}), world.apply({b.x + nx + ex, b.y + ny + ey}),
                                      world.apply({b.x - nx + ex, b.y - ny + ey}), world.apply({a.x - nx - ex, a.y - ny - ey})};
        addQuad(quad, color, opacity);
    }
}

void ProgressPlot::draw(engine::Renderer& renderer, const engine::Affine& world, float opacity) {
    vertices_.clear();
    indices_.clear();
    // Order in the list is order of painting: the median lies lowest, the best line over it and
    // the dots on top.
    addLine(median_, medianColor, world, opacity);
    addLine(best_, bestColor, world, opacity);
    for (const engine::Vec2& dot : dots_) {
        // A dot is a fan: its centre, then the rim. The modulo below joins the last rim vertex
        // back to the first, so six sides take seven vertices.
        const int centre = int(vertices_.size());
        const engine::Vec2 c = world.apply(dot);
        vertices_.push_back({c.x, c.y, dotColor.r, dotColor.g, dotColor.b, alpha(dotColor, opacity), 0, 0});
        for (int s = 0; s < kDotSides; ++s) {
            const float angle = float(2 * M_PI) * float(s) / kDotSides;
            const engine::Vec2 q = world.apply({dot.x + radius_ * std::cos(angle), dot.y + radius_ * std::sin(angle)});
            vertices_.push_back({q.x, q.y, dotColor.r, dotColor.g, dotColor.b, alpha(dotColor, opacity), 0, 0});
            indices_.insert(indices_.end(), {centre, centre + 1 + s, centre + 1 + (s + 1) % kDotSides});
        }
    }
    if (indices_.empty()) return;
    renderer.drawTriangles(nullptr, vertices_.data(), int(vertices_.size()), indices_.data(), int(indices_.size()));
}

int64_t progressToday() {
    const int64_t now = engine::wallClock().nowMicroseconds() / 1000000;
    std::tm local = engine::wallClock().localTime(now);
    // timegm reads the local clock fields as if they were UTC, so the difference from now is the
    // offset in seconds. Two hours ahead of UTC gives 7200.
    return ProgressRules::localDay(now, int32_t(timegm(&local) - now));
}

std::string progressSummaryText(const std::vector<engine::RunRecord>& runs, int64_t today) {
    std::string out;
    std::vector<int64_t> days;
    // Days come from the runs of all modes, each in the offset it was played under, so the streak
    // does not depend on which game was played.
    for (const engine::RunRecord& run : runs) days.push_back(ProgressRules::localDay(run.endedAt, run.utcOffset));
    for (const GameMode& mode : gameModes()) {
        const std::string name = progressModeName(mode);
        std::vector<double> values;
        const engine::RunRecord* last = nullptr;
        std::vector<const engine::RunRecord*> mine;
        for (const engine::RunRecord& run : runs) {
            if (run.mode != mode.id) continue;
            values.push_back(run.value);
            // These pointers, like last, point into the caller's list, which must stay unchanged
            // while they are in use.
            mine.push_back(&run);
            last = &run;
        }
        if (!out.empty()) out += "\n";
        if (!last) {
            out += LocalizedFormat("ProgressSummaryNone", "ProgressSummaryNone", "s", name.c_str());
            continue;
        }
        // Modes without runs have already been left by the continue, so there is at least one
        // value. For a timed mode the lowest value is the best.
        const long best = ProgressRules::bestIndex(values, mode.result == ResultKind::Time);
        const std::string bestText = progressShown(mode, *mine[size_t(best)]);
        const std::string lastText = progressShown(mode, *last);
        out += LocalizedFormat("ProgressSummaryMode", "ProgressSummaryMode", "sssi", name.c_str(), bestText.c_str(),
                               lastText.c_str(), int(mine.size()));
    }
    const ProgressRules::Streaks streaks = ProgressRules::streaks(days, today);
    out += "\n" + LocalizedFormat("ProgressStreak", "ProgressStreak", "ii", streaks.current, streaks.longest);
    return out;
}

std::string progressModeName(const GameMode& mode) {
    // The hint names the game; on the plate it breaks over lines.
    std::string name = LocalizedString(mode.hintKey.c_str(), mode.id.c_str());
    for (char& c : name)
        if (c == '\n') c = ' ';
    return name;
}

std::string progressShown(const GameMode& mode, const engine::RunRecord& run) {
    if (mode.result != ResultKind::Time) return run.shown;
    // The text recorded with the run is reused rather than formatted again from its value; only a
    // time gets the localised wording around it.
    return LocalizedFormat("ProgressTimeShown", "ProgressTimeShown", "s", run.shown.c_str());
}
