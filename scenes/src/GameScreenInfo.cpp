// The announcement band of the Order and Matrix games and the two-step
// timer that hides it and starts the demonstration.
#include "engine/action.h"
#include "scenes/GameScreen.h"
#include "util/UtilitiesView.h"

namespace {
// Separate keys keep the two steps apart as timers of the same node.
const char* const kTimerStart = "finishScheduleStart";
const char* const kTimerLight = "finishScheduleLight";
}  // namespace

// Must run before showInfo has an effect: until both nodes exist, showInfo and showInfoAnime
// return early.
void GameScreen::buildInfoBand(const engine::Color3& color) {
    const float w = displaySize.width;
    screenCenter = engine::Vec2(w / 2, displaySize.height / 2);

    infoBand = UtilitiesView::createResizeSprite(color, w, fit(300));
    infoBand->setPosition(screenCenter);
    infoBand->setVisible(false);
    addChild(infoBand, infoZOrder());

    infoLabel = engine::Label::createWithTTF("", UtilitiesView::getCustomFont(), fit(180),
                                             engine::Size(w, fit(300)), engine::TextHAlign::Center,
                                             engine::TextVAlign::Center);
    infoLabel->setTextColor(engine::Color4(255, 255, 255, 255));
    infoLabel->setPosition(screenCenter);
    addChild(infoLabel, infoZOrder());
}

// Starts the chain: slide in, finishScheduleStart after infoShowTime, slide out, then
// finishScheduleLight after lightWaitTime. Both delays run from the start of a slide, so they
// include infoAnimeTime. Without a label no timer starts, and the demonstration is not reached
// this way.
void GameScreen::showInfo(const std::string& text) {
    if (!infoLabel) return;
    infoLabel->setString(text);
    showInfoAnime(true);
    startScheduleOnce(infoShowTime, 0);
}

// The text enters from below and leaves upwards: for a label 300 high it starts 37.5 under the
// centre and ends 18.75 above it. Position and opacity are set outright before each move, so the
// result does not depend on where the previous one stopped. The band's 127 must stay the same in
// both branches, or it would jump when hiding begins.
void GameScreen::showInfoAnime(bool show) {
    if (!infoLabel || !infoBand) return;
    const engine::Vec2 c = screenCenter;
    const float h = infoLabel->getContentSize().height;
    const float d = infoAnimeTime;
    auto moveAndFade = [d](engine::Node* node, const engine::Vec2& from, const engine::Vec2& to,
                           uint8_t fromOpacity, uint8_t toOpacity) {
        node->setPosition(from);
        node->setVisible(true);
        node->setOpacity(fromOpacity);
        node->runAction(engine::Spawn::create(
            {engine::MoveTo::create(d, to), engine::FadeTo::create(d, toOpacity)}));
    };
    if (show) {
        const engine::Vec2 below(c.x, c.y - h * 0.125f);
        moveAndFade(infoLabel, below, c, 0, 255);
        // The band rises with the text and stays half transparent.
        moveAndFade(infoBand, below, c, 0, 127);
    } else {
        const engine::Vec2 above(c.x, c.y + h * 0.0625f);
        moveAndFade(infoLabel, c, above, 255, 0);
        moveAndFade(infoBand, c, above, 127, 0);
    }
}

// Kind 0 ends the announcement and kind 1 starts the demonstration; other values schedule nothing.
void GameScreen::startScheduleOnce(float delay, int kind) {
    if (kind == 0)
        scheduleOnce([this](float dt) { finishScheduleStart(dt); }, delay, kTimerStart);
    else if (kind == 1)
        scheduleOnce([this](float dt) { finishScheduleLight(dt); }, delay, kTimerLight);
}

void GameScreen::finishScheduleStart(float) {
    showInfoAnime(false);
    startScheduleOnce(lightWaitTime, 1);
}

// Each game with an announcement starts its own demonstration here.
void GameScreen::finishScheduleLight(float) {}
