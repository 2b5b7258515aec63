// One Order level after another: the announcement, the demonstration of
// the path, and the player's taps with their sounds and marks.
#include "engine/action.h"
#include "engine/services.h"
#include "scenes/PlayOrder.h"
#include "util/LocalizedString.h"
#include "util/SaveData.h"
#include "util/UtilitiesFunc.h"

namespace {
// Plays one Order level after another. showStartInfo announces the level, startNewOrder draws the
// path, and the showSpriteSun steps walk through it with showIndex, lighting one cell at a time,
// until the board accepts taps. pushCard then compares the taps with the same path at touchIndex;
// a finished path leads after a pause to resetSelected and the next announcement, a wrong cell to
// endRun. Both indexes are reset together in resetSelected.
std::string tipText(const char* key, int step, int length) { return LocalizedFormat(key, key, "ii", step, length); }
}  // namespace

// Changes the image at once, then lets the cell go from fromScale to full size. The further
// fromScale is from 1, the stronger the movement: 0.618 for a fresh tap, 0.888 for the cell before
// it.
void PlayOrder::showCellSettle(int cell, engine::Texture* texture, float fromScale) {
    engine::Sprite* sprite = moonSprites[size_t(cell)];
    sprite->setTexture(texture);
    sprite->setScale(fromScale);
    sprite->setOpacity(255);
    sprite->runAction(engine::Spawn::create(
        {engine::ScaleTo::create(settleTime, 1.0f), engine::FadeTo::create(settleTime, 255)}));
}

// Also moves on to the next level, so it must run exactly once per level.
void PlayOrder::resetSelected() {
    // The last cell tapped still shows the sun; it settles back as a moon.
    const int lastTapped = !orderList.empty() && touchIndex >= 1 ? orderList[size_t(touchIndex - 1)] : -1;
    // lastTapped is -1 when no cell has been tapped, which matches no index, so every cell just
    // gets the moon.
    for (int i = 0; i < cardCount; ++i) {
        if (i == lastTapped)
            showCellSettle(i, moonTexture.get(), 0.95f);
        else
            moonSprites[size_t(i)]->setTexture(moonTexture.get());
        okSprites[size_t(i)]->setVisible(false);
        ngSprites[size_t(i)]->setVisible(false);
    }
    level += 1;
    // Depends on the level raised in the line above.
    orderLength = orderLengthForLevel(level);
    showIndex = 0;
    touchIndex = 0;
    levelLabel->setString(LocalizedFormat("PlayOrderInfoLevel", "PlayOrderInfoLevel", "i", level));
}

void PlayOrder::showStartInfo() {
    // Every tenth level is a fast one and says so in red.
    infoBand->setColor(level % 10 == 0 ? engine::Color3(255, 0, 0) : engine::Color3(73, 52, 146));
    showInfo(LocalizedFormat("PlayOrderInfoStart", "PlayOrderInfoStart", "i", orderLength));
}

// showIndex is still 0 here, so the tip starts at step 0 and counts up once the demonstration
// runs.
void PlayOrder::finishScheduleStart(float dt) {
    tipLabel->setString(tipText("PlayOrderTipMemory", showIndex, orderLength));
    GameScreen::finishScheduleStart(dt);
}

void PlayOrder::finishScheduleLight(float) { startNewOrder(); }

void PlayOrder::startNewOrder() {
    gameState = GameState::kShowing;
    engine::RandomStream stream(mode().stream.c_str());
    // The demonstration reads this list up to orderLength - 1, so drawOrderPath has to return at
    // least as many cells as orderLengthForLevel gives for the same level.
    orderList = drawOrderPath(level, engine::random32);
    showSpriteSun01(true);
}

void PlayOrder::showSpriteSun01(bool show) {
    if (!show) return;
    const float t = demoTime();
    UtilitiesFunc::playSe("se_kick.mp3", seEnabled);
    // showIndex counts from 0 but the player from 1, so the first cell is announced as step 1.
    tipLabel->setString(tipText("PlayOrderTipMemory", showIndex + 1, orderLength));
    engine::Sprite* cell = moonSprites[size_t(orderList[size_t(showIndex)])];
    cell->setTexture(sunTexture.get());
    // The sun phase takes three times demoTime and the way back in showSpriteSun02 one more: with
    // 0.1 seconds a cell takes 0.4. The next step starts from the callback, so two cells never
    // light up at once.
    cell->runAction(engine::Sequence::create(
        {engine::ScaleTo::create(t, sunScaleFirst), engine::ScaleTo::create(2 * t, sunScaleSecond),
         engine::CallFunc::create([this](engine::Node*) { showSpriteSun02(); })}));
}

void PlayOrder::showSpriteSun02() {
    engine::Sprite* cell = moonSprites[size_t(orderList[size_t(showIndex)])];
    cell->setTexture(moonTexture.get());
    cell->runAction(engine::Sequence::create(
        {engine::ScaleTo::create(demoTime(), 1.0f), engine::CallFunc::create([this](engine::Node*) { showSpriteSun03(); })}));
}

void PlayOrder::showSpriteSun03() {
    // For a path of 3, showIndex 0 and 1 go on to the next cell and 2 falls through to the
    // player's turn.
    if (showIndex < orderLength - 1) {
        showIndex += 1;
        showSpriteSun01(true);
        return;
    }
    gameState = GameState::kAcceptingTaps;
    tipLabel->setString(tipText("PlayOrderTipClick", touchIndex, orderLength));
}

void PlayOrder::pushCard(engine::Node* sender) {
    // The cell number comes from the parent menu's tag, so a sender without a parent can't be
    // matched to a cell.
    if (leaving || !sender || !sender->getParent()) return;
    const int i = sender->getParent()->getTag() - tagCard;
    const Tap tap = judgeOrderTap(gameState, orderList, touchIndex, i);
    if (tap == Tap::Ignored) return;
    if (tap == Tap::Wrong) {
        endRun(i);
        return;
    }
    UtilitiesFunc::playSe("se_click.mp3", seEnabled);
    showCellSettle(i, sunTexture.get(), 0.618f);
    // Only the latest correct cell shows the sun.
    if (touchIndex >= 1) showCellSettle(orderList[size_t(touchIndex - 1)], moonTexture.get(), 0.888f);
    // Raised only after the line above has used the old value to find the previous cell: on the
    // third tap touchIndex is 2 and orderList[1] turns back into a moon.
    touchIndex += 1;
    tipLabel->setString(tipText("PlayOrderTipClick", touchIndex, orderLength));
    if (tap == Tap::Cleared) {
        UtilitiesFunc::playSe("se_ok.mp3", seEnabled);
        // Changed at once, so taps during the pause are judged with this state and not as part of
        // the finished path.
        gameState = GameState::kCleared;
        // The order of the two callbacks matters: resetSelected sets the new level and length that
        // showStartInfo then announces.
        runAction(engine::Sequence::create({engine::Delay::create(clearWaitTime),
                                            engine::CallFunc::create([this](engine::Node*) { resetSelected(); }),
                                            engine::CallFunc::create([this](engine::Node*) { showStartInfo(); })}));
    }
}

void PlayOrder::endRun(int tapped) {
    UtilitiesFunc::playSe("se_cancel.mp3", seEnabled);
    // touchIndex hasn't moved for the wrong tap, so it still points at the cell that should have
    // come next.
    const int expected = orderList[size_t(touchIndex)];
    okSprites[size_t(expected)]->setVisible(true);
    moonSprites[size_t(expected)]->setTexture(sunTexture.get());
    okSprites[size_t(tapped)]->setVisible(false);
    ngSprites[size_t(tapped)]->setVisible(true);
    gameState = GameState::kOver;

    // The score is the level being played, not the last one completed: a mistake in level 7 scores
    // 7.
    showResult(finishRun(level, SaveData::loadInt(mode().recordKey.c_str())));
}
