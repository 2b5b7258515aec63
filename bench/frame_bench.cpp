// One frame of the real screens (input, actions, timers and drawing into an
// offscreen 1080 x 1920 view), set against the 16.7 ms frame budget.
#include <benchmark/benchmark.h>

#include "scenes/PlayOrder.h"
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

BENCHMARK_CAPTURE(BM_MenuFrame, changed, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_MenuFrame, whole, true)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OrderFrame)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
