// The main menu's entrance animations and its twinkling star field. Every
// step is a call-back at the end of the previous step's action sequence.
#include <cmath>
#include <limits>

#include "engine/action.h"
#include "engine/services.h"
#include "scenes/MainMenu.h"
#include "scenes/RandomStreams.h"
#include "util/UtilitiesFunc.h"
#include "util/UtilitiesView.h"

using engine::CallFunc;
using engine::Delay;
using engine::FadeTo;
using engine::MoveTo;
using engine::Node;
using engine::ScaleTo;
using engine::Sequence;
using engine::Spawn;
using engine::Vec2;

namespace {

// Animates the main menu: the bottom row fades in, the game buttons hop once, the hint plates and
// texts rise and then pulse, and stars twinkle behind them. Each step passes its node to the next
// one through the closing call-back, so a step takes its starting position from where the previous
// one left the node. The pulses and the stars restart themselves and have no end of their own.
// Star values are drawn first and turned into a plan by a separate calculation, which the star and
// its shadow then share.
const char* const kStarImage = "icon_background_star.png";

// Visibility is set first and opacity zeroed at once, so the button starts from nothing instead of
// flashing.
void fadeInOption(engine::Menu* menu, float time) {
    menu->setVisible(true);
    menu->setOpacity(0);
    menu->runAction(FadeTo::create(time, 255));
}

// The unsigned modulus of a star coordinate: the area's truncated length.
// An area no longer than two stars leaves no room to scatter in, so the
// star sits at its margin instead of dividing by zero.
uint32_t scatterSpan(float length) {
    const float whole = std::trunc(length);
    // Written as a negated comparison so that a length that is not a number also gives 1, along
    // with zero and negative lengths.
    if (!(whole >= 1.0f)) return 1;
    // As a float the largest uint32_t rounds up to 4294967296, so this stops every value that
    // would not fit before the conversion below, whose result would otherwise be undefined.
    if (whole >= float(std::numeric_limits<uint32_t>::max())) return std::numeric_limits<uint32_t>::max();
    return uint32_t(whole);
}

}  // namespace

// ---- bottom row ----

void MainMenu::showOptionAnime() {
    // Only the button of each pair that the switch shows comes in.
    for (engine::Menu* menu : {menuBgmOn, menuBgmOff, menuSeOn, menuSeOff})
        if (menu->isVisible()) fadeInOption(menu, optionFadeTime);
    // These two have no on and off pair, so they come in without a visibility test.
    fadeInOption(menuNotification, optionFadeTime);
    fadeInOption(menuProgress, optionFadeTime);
}

// ---- game-button hop ----

void MainMenu::showStartAnime01(Node* menu) {
    // A stream of their own: a mode more or less never moves the stars.
    engine::RandomStream stream(kMenuHopStream);
    // Each button draws its own wait between 0.382 and 0.618, so the buttons do not all hop at the
    // same instant.
    menu->runAction(Sequence::create({Delay::create(UtilitiesFunc::fRandom(0.382f, 0.618f)),
                                      CallFunc::create([this](Node* n) { showStartAnime02(n); })}));
}

void MainMenu::showStartAnime02(Node* node) {
    // The position is read when the step starts. A button at y 300 with a lift of 19.4 goes to
    // 319.4, and showStartAnime03 takes the same lift off again to return to 300.
    const Vec2 p = node->getPosition();
    node->setVisible(true);
    node->setOpacity(0);
    node->runAction(Sequence::create(
        {Spawn::create({MoveTo::create(startMoveTime, Vec2(p.x, p.y + buttonLift)),
                        FadeTo::create(startMoveTime, 255)}),
         CallFunc::create([this](Node* n) { showStartAnime03(n); })}));
}

void MainMenu::showStartAnime03(Node* node) {
    const Vec2 p = node->getPosition();
    node->runAction(Sequence::create({MoveTo::create(startMoveTime, Vec2(p.x, p.y - buttonLift)),
                                      CallFunc::create([this](Node* n) { showStartAnime04(n); })}));
}

// The hop ends here: nothing further is started, and the button rests at its original place.
void MainMenu::showStartAnime04(Node*) {}

// ---- hint plates ----

void MainMenu::showLabelHintBase01(Node* sprite) {
    const Vec2 p = sprite->getPosition();
    // The rise is a tenth of the node's own height, and showLabelHintBase02 works it out again the
    // same way. Both have to use the same fraction, or the plate would settle away from its
    // button.
    const float rise = sprite->getContentSize().height / 10;
    sprite->setVisible(true);
    sprite->setOpacity(0);
    // The plate stops at opacity 240, a little short of solid, while the text over it goes to 255.
    // Both wait hintDelay and move for hintMoveTime, so they arrive together.
    sprite->runAction(Sequence::create(
        {Delay::create(hintDelay),
         Spawn::create({MoveTo::create(hintMoveTime, Vec2(p.x, p.y + rise)),
                        FadeTo::create(hintMoveTime, 240)}),
         CallFunc::create([this](Node* n) { showLabelHintBase02(n); })}));
}

void MainMenu::showLabelHintBase02(Node* node) {
    const Vec2 p = node->getPosition();
    const float rise = node->getContentSize().height / 10;
    node->runAction(Sequence::create({MoveTo::create(hintMoveTime, Vec2(p.x, p.y - rise)),
                                      CallFunc::create([this](Node* n) { showLabelHintBase03(n); })}));
}

void MainMenu::showLabelHintBase03(Node* node) {
    // The two factors are width and height: the plate widens by 5% here and grows taller by 5% in
    // the next step.
    node->runAction(Sequence::create({ScaleTo::create(hintPulseTime, 1.05f, 1.0f),
                                      CallFunc::create([this](Node* n) { showLabelHintBase04(n); })}));
}

// Leads back to showLabelHintBase03, so the pulse repeats for as long as the node keeps running
// its actions.
void MainMenu::showLabelHintBase04(Node* node) {
    node->runAction(Sequence::create({ScaleTo::create(hintPulseTime, 1.0f, 1.05f),
                                      CallFunc::create([this](Node* n) { showLabelHintBase03(n); })}));
}

// ---- hint texts ----

void MainMenu::showLabelHintText01(Node* label) {
    // The text takes the same steps as its plate but as a separate chain; a change to delay or
    // timing in one needs the same change in the other to keep them together.
    const Vec2 p = label->getPosition();
    const float rise = label->getContentSize().height / 10;
    label->setVisible(true);
    label->setOpacity(0);
    label->runAction(Sequence::create(
        {Delay::create(hintDelay),
         Spawn::create({MoveTo::create(hintMoveTime, Vec2(p.x, p.y + rise)),
                        FadeTo::create(hintMoveTime, 255)}),
         CallFunc::create([this](Node* n) { showLabelHintText02(n); })}));
}

void MainMenu::showLabelHintText02(Node* node) {
    const Vec2 p = node->getPosition();
    const float rise = node->getContentSize().height / 10;
    node->runAction(Sequence::create({MoveTo::create(hintMoveTime, Vec2(p.x, p.y - rise)),
                                      CallFunc::create([this](Node* n) { showLabelHintText03(n); })}));
}

void MainMenu::showLabelHintText03(Node* node) {
    // Unlike the plate, the text shrinks on one side as it grows on the other, 1.05 by 0.95, which
    // makes its pulse the stronger one.
    node->runAction(Sequence::create({ScaleTo::create(hintPulseTime, 1.05f, 0.95f),
                                      CallFunc::create([this](Node* n) { showLabelHintText04(n); })}));
}

void MainMenu::showLabelHintText04(Node* node) {
    // Swaps the two factors and returns to showLabelHintText03, forming the text's own endless
    // loop.
    node->runAction(Sequence::create({ScaleTo::create(hintPulseTime, 0.95f, 1.05f),
                                      CallFunc::create([this](Node* n) { showLabelHintText03(n); })}));
}

// ---- star field ----

const std::array<engine::Color3, 7>& MainMenu::getBgStarColors() {
    static const std::array<engine::Color3, 7> colors{{
        {246, 222, 126},
        {226, 237, 238},
        {67, 87, 147},
        {237, 217, 230},
        {226, 118, 151},
        {102, 167, 221},
        {217, 229, 233},
    }};
    return colors;
}

MainMenu::BgStarDraw MainMenu::drawBgStar() {
    // One statement per draw: the order is what lets a fixed source replay.
    engine::RandomStream stream(kStarFieldStream);
    BgStarDraw draw;
    // Position and colour are kept as raw 32-bit numbers, so the draw does not depend on the
    // screen size; getBgStarPlan fits them to the area.
    draw.rx = engine::random32();
    draw.ry = engine::random32();
    draw.angle = UtilitiesFunc::iRandom(45, 90);
    // The range is 0 to 0, so a star starts at scale zero and grows from a point.
    draw.startScale = UtilitiesFunc::lRandom(0, 0);
    draw.targetScale = UtilitiesFunc::lRandom(0, 1);
    draw.delay = UtilitiesFunc::lRandom(0, 1);
    draw.duration = UtilitiesFunc::lRandom(1, 3);
    draw.colorDraw = engine::random32();
    return draw;
}

MainMenu::BgStarPlan MainMenu::getBgStarPlan(const BgStarDraw& draw, float width, float height,
                                             float starSize) {
    BgStarPlan plan;
    // The remainder keeps a star at least one star size from the edges. With width 1080 and
    // starSize 100 the span is 880, so a draw of 1000 gives 120 and an x of 220; the largest x is
    // 979.
    plan.position = Vec2(starSize + float(draw.rx % scatterSpan(width - 2 * starSize)),
                         starSize + float(draw.ry % scatterSpan(height - 2 * starSize)));
    // Angles are drawn from 45 to 90, so the rotation runs from 0 to 45 degrees.
    plan.rotation = float(draw.angle - 45);
    plan.startScale = float(draw.startScale);
    plan.targetScale = float(draw.targetScale);
    plan.delay = float(draw.delay);
    plan.duration = float(draw.duration);
    // Larger stars drift further: size 100 at a target scale of 0.8 moves by 4.
    plan.drift = starSize * plan.targetScale * 0.05f;
    // The divisor must match the length of the colour table. A draw of 10 picks entry 3.
    plan.color = getBgStarColors()[draw.colorDraw % 7];
    return plan;
}

void MainMenu::showBgStar() {
    // Fills each slot with its first star; after that a slot renews itself at the end of
    // createBgStar's sequence.
    for (int index = 0; index < starSlots; ++index) createBgStar(this, index);
    // The advert check hangs on the menu's own action, so it comes interstitialDelay after the
    // stars start.
    runAction(Sequence::create({Delay::create(interstitialDelay),
                                CallFunc::create([this](Node*) { showMainInterstitial(); })}));
}

void MainMenu::createBgStar(Node*, int index) {
    const float s = UtilitiesView::getFitDisplaySize(100, visibleSize.width);
    // One plan serves both star and shadow. Drawing again for the shadow would separate the two
    // and shift the stream for the stars that follow.
    const BgStarPlan plan = getBgStarPlan(drawBgStar(), visibleSize.width, visibleSize.height, s);
    const Vec2 p = plan.position;
    const float d = plan.drift;
    const float t = plan.duration;

    engine::Sprite* star = UtilitiesView::createResizeSprite(kStarImage, s, s);
    star->setPosition(p);
    star->setColor(plan.color);
    star->setOpacity(128);
    star->setScale(plan.startScale);
    star->setRotation(plan.rotation);
    addChild(star, zStar);
    // After the delay the star grows and brightens for t, then shrinks, fades and returns to p for
    // another t: with delay 1 and t 2 it lasts 5 seconds. It then removes itself and its call-back
    // creates the next star of the slot, so the call-back uses the captured index and not the old
    // node.
    star->runAction(Sequence::create(
        {Delay::create(plan.delay),
         Spawn::create({ScaleTo::create(t, plan.targetScale), FadeTo::create(t, 255),
                        MoveTo::create(t, Vec2(p.x - d, p.y + d))}),
         Spawn::create({ScaleTo::create(t, 0), FadeTo::create(t, 0), MoveTo::create(t, p)}),
         engine::RemoveSelf::create(),
         CallFunc::create([this, index](Node* n) { createBgStar(n, index); })}));

    // The shadow starts fully transparent, where the star starts at 128, and rises only to half
    // opacity.
    engine::Sprite* shadow = UtilitiesView::createResizeSprite(kStarImage, s, s);
    shadow->setPosition(p);
    shadow->setColor(UtilitiesView::getShadowColor());
    shadow->setOpacity(0);
    shadow->setScale(plan.startScale);
    shadow->setRotation(plan.rotation);
    addChild(shadow, zStarShadow);
    // Has the same delay and durations as the star, so both vanish together. It drifts the
    // opposite way by a quarter of the distance: a drift of 4 moves it by 1 right and 1 down. It
    // has no call-back, since the star alone renews the slot; a second one would double the stars
    // each round.
    shadow->runAction(Sequence::create(
        {Delay::create(plan.delay),
         Spawn::create({ScaleTo::create(t, plan.targetScale), FadeTo::create(t, 128),
                        MoveTo::create(t, Vec2(p.x + d / 4, p.y - d / 4))}),
         Spawn::create({ScaleTo::create(t, 0), FadeTo::create(t, 0), MoveTo::create(t, p)}),
         engine::RemoveSelf::create()}));
}
