// One whole game round played headless, drawing only on request as the demo
// does: an Order run cleared to level 5 and lost on level 6, through its
// result screen and back to the menu. Reported as virtual seconds played per
// wall-clock second (how many times faster than real time).
#include <benchmark/benchmark.h>

#include <chrono>

#include "app/SceneQuery.h"
#include "scenes/PlayOrder.h"
#include "support/game_session.h"

namespace {

bool playOrderRound(bench::GameSession& game) {
    if (!game.tapButton("btn_order.png")) return false;
    game.advance(0.6);
    auto* order = sceneq::find<PlayOrder>();
    if (!order) return false;
    for (int level = 1; level <= 6; ++level) {
        if (!game.advanceUntil([&] { return order->getGameState() == GameState::kAcceptingTaps; }, 30)) return false;
        const auto path = order->getOrderList();
        if (level == 6) {
            game.tap(order->getMoonSprite(path[0]));
            game.tap(order->getMoonSprite(path[1] == 0 ? 15 : 0));
            break;
        }
        for (int cell : path) game.tap(order->getMoonSprite(cell));
    }
    bool finished = game.advanceUntil([] {
        auto* play = sceneq::button("btn_play.png");
        return play && sceneq::isShown(play) && play->getParent() && play->getParent()->getOpacity() == 255;
    }, 30);
    if (!finished || !game.tapButton("btn_back.png")) return false;
    game.advance(3.0);
    return true;
}

void BM_OrderRoundHeadless(benchmark::State& state) {
    bench::GameSession game(false);
    if (!game.ok()) return state.SkipWithError("the game did not start");
    game.advance(3.0);
    double played = 0;
    for (auto _ : state) {
        double before = game.virtualSeconds();
        if (!playOrderRound(game)) return state.SkipWithError("the scripted round did not finish");
        played += game.virtualSeconds() - before;
    }
    // Virtual seconds per wall second: the speed-up over real time.
    state.counters["virtual_seconds"] = played / double(state.iterations());
    state.counters["times_real_time"] = benchmark::Counter(played, benchmark::Counter::kIsRate);
}

BENCHMARK(BM_OrderRoundHeadless)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
