// The scripted Order player and the result panel readers.
#include "order_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>

#include "engine/director.h"
#include "util/SaveData.h"

namespace ordertest {

PlayOrder* startOrder(harness::Harness& h, bool fade) {
    auto& director = engine::Director::instance();
    if (fade)
        director.replaceScene(PlayOrder::createScene(), 0.25f, engine::Color3::white());
    else
        director.replaceScene(PlayOrder::createScene());
    // A single frame is far shorter than the 0.25 s fade, so with fade the caller gets the game
    // while the transition is still running.
    h.advance(1.0 / 60.0);
    return runningOrder(h);
}

PlayOrder* runningOrder(const harness::Harness& h) { return h.find<PlayOrder>(); }

int cellAt(PlayOrder* game, const engine::Node* node) {
    for (int i = 0; i < PlayOrder::cardCount; ++i) {
        const engine::Vec2 p = game->getMoonSprite(i)->getPosition();
        // Positions are relative to the parent, so the match only means something for a node with
        // the same parent as the moons. Half a unit of slack absorbs float rounding.
        if (std::fabs(p.x - node->getPositionX()) < 0.5f && std::fabs(p.y - node->getPositionY()) < 0.5f) return i;
    }
    return -1;
}

std::vector<int> cellsShowing(harness::Harness& h, PlayOrder* game, const std::string& file) {
    std::vector<int> out;
    for (auto* sprite : h.visibleSprites(file))
        if (sprite->getParent() == game) out.push_back(cellAt(game, sprite));
    // Sorted by cell so that callers can compare with a plain list, whatever order the sprites
    // were found in. A sprite off the board counts as -1 and comes first.
    std::sort(out.begin(), out.end());
    return out;
}

std::vector<int> watchDemonstration(harness::Harness& h, PlayOrder* game) {
    std::vector<int> seen;
    // Starting at the current count leaves out kicks from before the call; a watch begun late
    // returns only the remaining cells.
    size_t heard = h.effects().size();
    const bool opened = h.advanceUntil(
        [&] {
            const auto effects = h.effects();
            for (; heard < effects.size(); ++heard) {
                if (effects[heard] != "se_kick.mp3") continue;
                const auto lit = cellsShowing(h, game, "bg_order_sun.png");
                // -1 keeps the place of a kick at which no cell or several were lit, so the length
                // still equals the number of kicks.
                seen.push_back(lit.size() == 1 ? lit.front() : -1);
            }
            return game->getGameState() == GameState::kAcceptingTaps;
        },
        30);
    // A timeout drops the partial path, so nobody taps back half a demonstration.
    if (!opened) seen.clear();
    return seen;
}

void tapCell(harness::Harness& h, PlayOrder* game, int cell) { h.tap(game->getMoonSprite(cell)); }

std::vector<int> clearLevel(harness::Harness& h, PlayOrder* game) {
    const std::vector<int> path = watchDemonstration(h, game);
    for (int cell : path) {
        tapCell(h, game, cell);
        h.advance(1.0 / 60.0);
    }
    return path;
}

int failLevel(harness::Harness& h, PlayOrder* game, std::vector<int>* shown) {
    const std::vector<int> path = watchDemonstration(h, game);
    // Handed over before the empty check, so after a timeout the caller sees an empty path along
    // with the -1.
    if (shown) *shown = path;
    if (path.empty()) return -1;
    // The remainder wraps cell 15 to 0. Even if this cell comes second on the path, it is wrong as
    // the first tap.
    const int wrong = (path.front() + 1) % PlayOrder::cardCount;
    tapCell(h, game, wrong);
    h.advance(1.0 / 60.0);
    return wrong;
}

bool waitForResultButtons(harness::Harness& h, double maxSeconds) {
    return h.advanceUntil([&] { return h.button("btn_play.png") != nullptr; }, maxSeconds);
}

std::string readDigitRow(const harness::Harness& h, bool scoreRow) {
    // Rows by height, places by x; the digit images name their digit.
    std::map<float, std::map<float, char>> rows;
    for (auto* sprite : h.findAllOf<engine::Sprite>()) {
        const std::string file = sprite->textureFile();
        if (file.rfind("num_m_", 0) != 0) continue;
        // Index 6 is the character right after the prefix, '7' in num_m_7.png. The blank image
        // must be told apart first, or it would read as 'n'.
        const char digit = file == "num_m_none.png" ? ' ' : file[6];
        rows[sprite->getPositionY()][sprite->getPositionX()] = digit;
    }
    // Sprites share a row only if their heights are exactly equal. Anything but two rows gives
    // "?", which no expected number matches.
    if (rows.size() != 2) return "?";
    // The map sorts heights upwards and y grows towards the top of the screen, so the last entry
    // is the upper row.
    const auto& row = scoreRow ? rows.rbegin()->second : rows.begin()->second;
    std::string out;
    for (const auto& [x, digit] : row) out += digit;
    return out;
}

std::string trimmed(const std::string& row) {
    // Only leading blanks go: "  12" becomes "12", and a row of nothing but blanks becomes empty.
    const size_t first = row.find_first_not_of(' ');
    return first == std::string::npos ? "" : row.substr(first);
}

}  // namespace ordertest
