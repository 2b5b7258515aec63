// The Matrix game's registration: its place on the menu, its record, and the
// scripted player the demo and the suites share.
#include <algorithm>

#include "scenes/GameMode.h"
#include "scenes/PlayMatrix.h"
#include "util/SaveData.h"

namespace {

// Drives a Matrix game from outside, through its getters and taps on its cell buttons. The mode
// record at the end hands out autoplay, losingTap and probe, and each casts the general screen to
// PlayMatrix first, so a different screen is reported or skipped. They read the game's list of
// rabbits, which holds those still to be found. A cell outside that list may therefore be a rabbit
// already found, which emptyCell tells by its visible ok sprite.
bool holdsRabbit(const PlayMatrix& game, int cell) {
    const auto& rabbits = game.getRabbitCells();
    return std::find(rabbits.begin(), rabbits.end(), cell) != rabbits.end();
}

// A cell that is neither a rabbit still hidden nor one already found.
int emptyCell(const PlayMatrix& game) {
    for (int cell = 0; cell < PlayMatrix::kCellCount; ++cell)
        if (!holdsRabbit(game, cell) && !game.getOkSprite(cell)->isVisible()) return cell;
    return -1;
}

// Clears two stages (photographing the second one's rabbits), then finds
// one rabbit of the third and taps an empty cell.
void autoplay(ModePlayer& p, GameScreen& screen) {
    auto* game = dynamic_cast<PlayMatrix*>(&screen);
    if (!game) return p.fail("the Matrix screen is not a Matrix game");
    for (int stage = 1; stage <= 3; ++stage) {
        if (stage == 2) {
            // The outcome of this wait is not checked, so a missed showing phase does not end the
            // script; the wait for taps below decides that.
            p.advanceUntil([&] { return game->getGameState() == GameState::kShowing && !game->getRabbitCells().empty(); }, 10);
            p.advance(0.5);
            p.shot("rabbits");
        }
        if (!p.advanceUntil([&] { return game->getGameState() == GameState::kAcceptingTaps; }, 20))
            return p.fail("Matrix never opened for taps");
        // A copy, because the taps below can shorten the game's own list while these loops read
        // it. On stage 3 it still names the rabbit just tapped, so that cell is not taken for an
        // empty one.
        const auto rabbits = game->getRabbitCells();
        if (stage == 3) {
            p.tap(game->getCellButton(rabbits[0]));
            for (int cell = 0; cell < PlayMatrix::kCellCount; ++cell) {
                if (std::find(rabbits.begin(), rabbits.end(), cell) == rabbits.end()) {
                    p.tap(game->getCellButton(cell));
                    break;
                }
            }
            break;
        }
        for (int cell : rabbits) p.tap(game->getCellButton(cell));
    }
    p.advance(0.6);
    p.shot("over");
}

engine::Node* losingTap(GameScreen& screen) {
    auto* game = dynamic_cast<PlayMatrix*>(&screen);
    if (!game || game->getGameState() != GameState::kAcceptingTaps) return nullptr;
    const int cell = emptyCell(*game);
    return cell < 0 ? nullptr : game->getCellButton(cell);
}

ProbeState probe(const GameScreen& screen) {
    ProbeState state;
    auto* game = dynamic_cast<const PlayMatrix*>(&screen);
    if (!game) return state;
    state.numbers = {{"gameState", game->getGameState()}};
    state.lists = {{"rabbits", game->getRabbitCells()}};
    // Buttons go in by cell index, so a number in the rabbits list is also a position in this one.
    for (int c = 0; c < PlayMatrix::kCellCount; ++c) state.cells.push_back(game->getCellButton(c));
    return state;
}

}  // namespace

GameMode matrixMode() {
    return {
        .id = "matrix",
        .screenName = "PlayMatrix",
        .buttonImage = "btn_matrix.png",
        .hintKey = "MenuHintMatrix",
        .spot = {true, 0.52f, 0.32f},
        .stream = "matrix",
        .recordKey = kKeyMBestScore,
        .firstRecord = 0,
        .result = ResultKind::Count,
        .createScene = &PlayMatrix::createScene,
        .autoplay = &autoplay,
        .losingTap = &losingTap,
        .probe = &probe,
    };
}
