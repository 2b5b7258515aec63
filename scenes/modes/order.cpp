// The Order game's registration: its place on the menu, its record, and the
// scripted player the demo and the suites share.
#include "engine/director.h"
#include "scenes/GameMode.h"
#include "scenes/PlayOrder.h"
#include "util/SaveData.h"

namespace {

// Clears three levels, photographing the first demonstration and the third
// level cleared, then loses the fourth on its second tap.
void autoplay(ModePlayer& p, GameScreen& screen) {
    auto* game = dynamic_cast<PlayOrder*>(&screen);
    if (!game) return p.fail("the Order screen is not an Order game");
    bool photographed = false;
    // The loop has no end condition of its own: it ends with the deliberate miss on level 4 or
    // with a failed wait for taps.
    for (int level = 1;; ++level) {
        // The flag is tested first, so once the photograph is taken later levels skip this wait.
        // If the wait fails, the next level tries again.
        if (!photographed && p.advanceUntil([&] { return game->getGameState() == GameState::kShowing && !game->getOrderList().empty(); }, 10)) {
            p.advance(0.25);
            p.shot("demonstration");
            photographed = true;
        }
        if (!p.advanceUntil([&] { return game->getGameState() == GameState::kAcceptingTaps; }, 20))
            return p.fail("Order never opened for taps");
        const auto path = game->getOrderList();
        if (level == 4) {
            p.tap(game->getMoonSprite(path[0]));
            // Any cell but the expected one loses. Cell 0 serves unless the path wants 0, and then
            // 15 does. Paths from drawOrderPath have at least two cells, so path[1] exists.
            p.tap(game->getMoonSprite(path[1] == 0 ? 15 : 0));
            return;
        }
        for (int cell : path) p.tap(game->getMoonSprite(cell));
        if (level == 3) p.shot("cleared");
    }
}

engine::Node* losingTap(GameScreen& screen) {
    auto* game = dynamic_cast<PlayOrder*>(&screen);
    if (!game || game->getGameState() != GameState::kAcceptingTaps) return nullptr;
    const auto& path = game->getOrderList();
    // The count of taps made is also the index of the cell expected next. The cast turns a
    // negative count into a huge one, which the bound below refuses.
    const size_t next = size_t(game->getTapsSoFar());
    if (next >= path.size()) return nullptr;
    // With the path 4, 0, 1 and one tap made, 0 is expected, so cell 15 is returned; after two
    // taps 1 is expected, so cell 0 is.
    return game->getMoonSprite(path[next] == 0 ? 15 : 0);
}

ProbeState probe(const GameScreen& screen) {
    ProbeState state;
    auto* game = dynamic_cast<const PlayOrder*>(&screen);
    if (!game) return state;
    state.numbers = {{"gameState", game->getGameState()}};
    state.lists = {{"order", game->getOrderList()}};
    for (int c = 0; c < PlayOrder::cardCount; ++c) state.cells.push_back(game->getMoonSprite(c));
    return state;
}

}  // namespace

// The unnamed namespace above lets autoplay, losingTap and probe share their names with the other
// modes' functions; only this function is seen outside, and the registry calls it.
GameMode orderMode() {
    return {
        .id = "order",
        .screenName = "PlayOrder",
        .buttonImage = "btn_order.png",
        .hintKey = "MenuHintOrder",
        .spot = {false, 0.55f, 0.55f},
        .stream = "order",
        .recordKey = kKeyOBestLevel,
        .firstRecord = 0,
        .result = ResultKind::Count,
        .createScene = &PlayOrder::createScene,
        .autoplay = &autoplay,
        .losingTap = &losingTap,
        .probe = &probe,
    };
}
