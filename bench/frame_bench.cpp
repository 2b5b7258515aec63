// One frame of the real screens (input, actions, timers and drawing into an
// offscreen 1080 x 1920 view), set against the 16.7 ms frame budget.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>

#include "engine/run_history.h"
#include "scenes/GameMode.h"
#include "scenes/PlayOrder.h"
#include "scenes/ProgressScreen.h"
#include "app/SceneQuery.h"
#include "support/game_session.h"

namespace {

constexpr double kFrame = 1.0 / 60.0;

// The menu after its entrance, with its star field and animations running:
// as the game draws it (only where it changed), and redrawn whole every
// frame as after a window was exposed.
void BM_MenuFrame(benchmark::State& state, bool whole) {
    bench::GameSession game(true);
    if (!game.ok()) return state.SkipWithError("the game did not start");
    game.advance(3.0);
    for (auto _ : state) {
        if (whole) engine::Director::instance().invalidateFrame();
        game.step(kFrame);
    }
    state.counters["budget_share"] =
        benchmark::Counter(kFrame, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// The Order game played for ever by a player who never errs: every frame is
// a demonstration, a tap, or a level change, as in a real run.
void BM_OrderFrame(benchmark::State& state) {
    bench::GameSession game(true);
    if (!game.ok()) return state.SkipWithError("the game did not start");
    game.advance(3.0);
    if (!game.tapButton("btn_order.png")) return state.SkipWithError("the menu has no Order button");
    game.advance(0.6);
    auto* order = sceneq::find<PlayOrder>();
    if (!order) return state.SkipWithError("the Order game did not open");
    size_t next = 0;
    for (auto _ : state) {
        if (order->getGameState() == GameState::kAcceptingTaps) {
            const auto& path = order->getOrderList();
            if (next < path.size()) {
                auto* cell = order->getMoonSprite(path[next++]);
                auto size = cell->getContentSize();
                auto p = cell->convertToWorldSpace({size.width / 2, size.height / 2});
                engine::Director::instance().touchBegan(p);
                engine::Director::instance().touchEnded(p);
            }
        } else {
            next = 0;
        }
        game.step(kFrame);
    }
    if (order->getGameState() == GameState::kOver) state.SkipWithError("the scripted player lost");
}

// Resident memory in KiB, from the kernel's own count.
long residentKiB() {
    FILE* f = std::fopen("/proc/self/status", "r");
    if (!f) return 0;
    char line[256];
    long kib = 0;
    while (std::fgets(line, sizeof line, f))
        if (std::strncmp(line, "VmRSS:", 6) == 0) kib = std::atol(line + 6);
    std::fclose(f);
    return kib;
}

// The progress screen holding ten years of daily runs for every mode,
// showing everything, redrawn whole every frame (its plot never moves, so
// as drawn it would cost nothing): set beside the menu's whole frame.
void BM_ProgressFrame(benchmark::State& state) {
    bench::GameSession game(true);
    if (!game.ok()) return state.SkipWithError("the game did not start");
    game.advance(3.0);
    const long before = residentKiB();
    auto history = engine::makeMemoryRunHistory();
    const int64_t now = 1767225600;  // 2026-01-01
    for (const GameMode& mode : gameModes())
        for (int64_t day = 3650 * 10; day >= 0; day -= 1) {
            engine::RunRecord run;
            run.mode = mode.id;
            run.value = double((day * 7919) % 97);
            run.shown = std::to_string(int(run.value));
            run.endedAt = now - day * 8640;  // ten a day over ten years: about 36,500 a mode
            history->append(run);
        }
    engine::setRunHistory(history);
    if (!game.tapButton("btn_progress.png")) return state.SkipWithError("the menu has no progress button");
    game.advance(0.6);
    auto* screen = sceneq::find<ProgressScreen>();
    if (!screen) return state.SkipWithError("the progress screen did not open");
    screen->showRange(ProgressRules::Range::Everything);
    game.advance(0.1);
    const long grown = residentKiB() - before;
    for (auto _ : state) {
        engine::Director::instance().invalidateFrame();
        game.step(kFrame);
    }
    state.counters["rss_growth_kib"] = double(grown);
    state.counters["dots"] = double(screen->getPlot()->dots().size());
    engine::setRunHistory(nullptr);
}

BENCHMARK_CAPTURE(BM_MenuFrame, changed, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_MenuFrame, whole, true)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OrderFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProgressFrame)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
