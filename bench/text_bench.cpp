// Long texts: line breaking that measures each window about twice against
// measuring the whole rest for every line, on the game's font in the
// promotion badge's box; and a feed's badge of nearly 1 MiB from the parsed
// text to the label's picture.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/services.h"
#include "engine_backend/backend.h"
#include "line_break.h"
#include "quadratic_lines.h"
#include "util/ShownText.h"

namespace {

// The badge: 64 design units square, type of 24, on a 1080-wide window.
constexpr int kBadgeSide = 64;
constexpr int kBadgeType = 24;

engine::backend::FitMeasure badgeFont(benchmark::State& state) {
    auto measure = engine::backend::fontFitMeasure(std::string(BRINDLE_ASSETS_DIR) + "/fonts/msyh.ttf", kBadgeType);
    if (!measure) state.SkipWithError("cannot open the game's font");
    return measure;
}

void BM_QuadraticLayout(benchmark::State& state) {
    auto measure = badgeFont(state);
    const std::string text(size_t(state.range(0)), '8');
    for (auto _ : state)
        if (measure) benchmark::DoNotOptimize(linetest::quadraticLines(text, kBadgeSide, measure));
}

void BM_LinearLayout(benchmark::State& state) {
    auto measure = badgeFont(state);
    const std::string text(size_t(state.range(0)), '8');
    for (auto _ : state)
        if (measure) benchmark::DoNotOptimize(engine::backend::breakLines(text, kBadgeSide, measure));
}

// What a frame pays for a badge: the cut the feed reader makes, then the picture.
void badgeLabel(benchmark::State& state, const std::string& fieldText) {
    engine::FileUtils::instance().setSearchPaths({BRINDLE_ASSETS_DIR});
    auto rasterizer = engine::backend::makeTtfRasterizer();
    if (!rasterizer) {
        state.SkipWithError("no text rasterizer");
        return;
    }
    engine::TextStyle style;
    style.fontFile = "fonts/msyh.ttf";
    style.fontSize = kBadgeType;
    style.dimensions = {kBadgeSide, kBadgeSide};
    style.hAlign = engine::TextHAlign::Center;
    style.vAlign = engine::TextVAlign::Center;
    for (auto _ : state) benchmark::DoNotOptimize(rasterizer->render(capShownText(fieldText), style, 1));
}

void BM_FeedBadgeOneMebibyte(benchmark::State& state) { badgeLabel(state, std::string((1 << 20) - 4096, '8')); }
void BM_FeedBadgeTwoDigits(benchmark::State& state) { badgeLabel(state, "12"); }

}  // namespace

BENCHMARK(BM_QuadraticLayout)->Arg(3000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LinearLayout)->Arg(3000)->Arg(30000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FeedBadgeOneMebibyte)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FeedBadgeTwoDigits)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
