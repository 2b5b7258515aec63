// The test-only mode: its rules (a plain function), its screen and its
// registration, and nothing else anywhere.
#include "one_cell_mode.h"

#include "engine/menu.h"
#include "scenes/GameScreen.h"
#include "util/SaveData.h"
#include "util/UtilitiesView.h"

namespace modes_test {
namespace {

// The rules: one tap scores one.
RunResult oneCellRun(int storedBest) { return countedRun(1, storedBest, 1, 1); }

// The play view is a cell sprite with a menu button over it, and a tap on that button is the whole
// game: its handler sets over_ and shows the result. Both pointers stay null until setPlayView
// runs, so cellButton() has nothing to return before then.
class OneCellGame : public GameScreen {
public:
    OneCellGame() : GameScreen(kOneCellId) {}
    static engine::Scene* createScene() { return createGameScene<OneCellGame>(); }
    engine::Node* cellButton() const { return button_; }
    bool isOver() const { return over_; }

protected:
    void setPlayView() override {
        const float side = fit(400);
        cell_ = UtilitiesView::createResizeSprite("bg_order_moon.png", side, side, displaySize.width / 2,
                                                  displaySize.height / 2);
        addChild(cell_, 1);
        // over_ is set before showResult, so a second tap returns early and the run produces a
        // single result.
        button_ = UtilitiesView::createMenuItemSprite("btn_alpha.png", side, side, [this](engine::Node*) {
            if (over_) return;
            over_ = true;
            // The stored best is read at the tap, through the mode's own key, so the result is
            // measured against the record as it stood before this run.
            showResult(oneCellRun(SaveData::loadInt(mode().recordKey.c_str())));
        });
        button_->setPosition(displaySize.width / 2, displaySize.height / 2);
        auto* menu = engine::Menu::create(button_);
        menu->setPosition(0, 0);
        menu->setFocusHome(true);
        addChild(menu, 2);
    }
    void startGame() override { intoCardView(); }
    std::vector<engine::Sprite*> boardCards() const override { return {cell_}; }
    float getResultScorePercent(float) const override { return 500; }
    // Two lines carry text, "score 1" being the second; the empty ones still count as lines,
    // because the mode suite expects three line breaks in the share text.
    std::array<std::string, 4> shareLines(const RunResult& result, float) const override {
        return {"one cell", "score " + std::to_string(int(result.score)), "", ""};
    }
    bool wantsInterstitial(int) const override { return false; }

private:
    engine::Sprite* cell_ = nullptr;
    engine::MenuItemSprite* button_ = nullptr;
    bool over_ = false;
};

// Fails in words instead of crashing when handed another mode's screen. The final check relies on
// the button's handler having run by the time tap returns.
void autoplay(ModePlayer& player, GameScreen& screen) {
    auto* game = dynamic_cast<OneCellGame*>(&screen);
    if (!game) return player.fail("not the one-cell game");
    player.advance(0.5);  // the cell pops in
    player.shot("cell");
    player.tap(game->cellButton());
    if (!game->isOver()) player.fail("the tap did not end the run");
}

// Turns null once the run is over, so a caller can poll it for a board that still accepts a losing
// tap.
engine::Node* losingTap(GameScreen& screen) {
    auto* game = dynamic_cast<OneCellGame*>(&screen);
    return game && !game->isOver() ? game->cellButton() : nullptr;
}

// Reports the button, not the sprite beneath it, because the button is the node autoplay taps.
// Another mode's screen gives an empty cell list.
ProbeState probe(const GameScreen& screen) {
    ProbeState state;
    if (auto* game = dynamic_cast<const OneCellGame*>(&screen)) state.cells = {game->cellButton()};
    return state;
}

}  // namespace

// Several fixtures call this in one process, and addGameMode stops the program on a taken id, so
// the lookup has to come first.
void registerOneCellMode() {
    if (findGameMode(kOneCellId)) return;
    addGameMode({
        .id = kOneCellId,
        .screenName = "OneCellGame",
        .buttonImage = "btn_play.png",
        .hintKey = "MenuHintOneCell",
        // A small button in the lower left, the one gap the three leave.
        .spot = {false, 0.46f, 0.25f, 0.4f},
        .stream = kOneCellId,
        .recordKey = kOneCellRecordKey,
        .firstRecord = 0,
        .result = ResultKind::Count,
        .createScene = &OneCellGame::createScene,
        .autoplay = &autoplay,
        .losingTap = &losingTap,
        .probe = &probe,
    });
}

}  // namespace modes_test
