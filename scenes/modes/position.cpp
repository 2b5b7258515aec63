// The Position game's registration: its place on the menu, its record (a
// time in hundredths), and the scripted player the demo and the suites share.
#include <vector>

#include "scenes/GameMode.h"
#include "scenes/PlayPosition.h"
#include "util/SaveData.h"

namespace {

// One honest miss (photographed with both cards up), a third card that
// turns them back, then every pair from memory.
void autoplay(ModePlayer& p, GameScreen& screen) {
    auto* game = dynamic_cast<PlayPosition*>(&screen);
    if (!game) return p.fail("the Position screen is not a Position game");
    // The deal's cards pop in before the first tap.
    p.advance(0.4);
    const int n = PlayPosition::kCardCount;
    const auto pictures = game->getCardPictures();
    auto partner = [&](int cell) {
        for (int c = 0; c < n; ++c)
            if (c != cell && pictures[size_t(c)] == pictures[size_t(cell)]) return c;
        return cell;
    };
    std::vector<bool> done(size_t(n), false);
    auto pair = [&](int a) {
        p.tap(game->getCardButton(a));
        p.advance(0.3);
        p.tap(game->getCardButton(partner(a)));
        p.advance(0.4);
        done[size_t(a)] = done[size_t(partner(a))] = true;
    };
    int other = 1;
    while (other < n && other == partner(0)) ++other;
    p.tap(game->getCardButton(0));
    p.advance(0.3);
    p.tap(game->getCardButton(other));
    p.advance(0.4);
    p.shot("two-up");
    int third = 1;
    while (third == other || third == partner(0)) ++third;
    pair(third);
    for (int a = 0; a < n; ++a)
        if (!done[size_t(a)]) pair(a);
    if (!game->isFinished()) p.fail("the Position run did not finish");
}

ProbeState probe(const GameScreen& screen) {
    ProbeState state;
    auto* game = dynamic_cast<const PlayPosition*>(&screen);
    if (!game) return state;
    state.flags = {{"finished", game->isFinished()}};
    state.lists = {{"pictures", game->getCardPictures()}, {"cardStates", game->getCardStates()}};
    for (int c = 0; c < PlayPosition::kCardCount; ++c) state.cells.push_back(game->getCardButton(c));
    return state;
}

}  // namespace

GameMode positionMode() {
    return {
        .id = "position",
        .screenName = "PlayPosition",
        .buttonImage = "btn_position.png",
        .hintKey = "MenuHintPosition",
        .spot = {true, 0.618f, 0.72f},
        .stream = "position",
        .recordKey = kKeyPBestTime,
        .firstRecord = kFirstLaunchBestTime,
        .result = ResultKind::Time,
        .createScene = &PlayPosition::createScene,
        .autoplay = &autoplay,
        // No tap ends a run at once: it ends when every pair is found.
        .losingTap = nullptr,
        .probe = &probe,
    };
}
