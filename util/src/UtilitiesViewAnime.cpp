// The stock entrance, exit and idle movements: each sets the starting state
// at once and runs one chain of timed actions on its target.
#include "engine/action.h"
#include "engine/check.h"
#include "util/UtilitiesFunc.h"
#include "util/UtilitiesView.h"

using engine::Action;
using engine::FadeTo;
using engine::ScaleTo;
using engine::Sequence;
using engine::Spawn;

namespace {

constexpr float kSwellTime = 0.125f;
constexpr float kSettleTime = 0.25f;
constexpr float kFadeTime = 0.25f;
constexpr float kCardStepTime = 0.15f;
constexpr float kCardMaxDelay = 0.25f;
constexpr float kUpTime = 0.618f;
constexpr float kDownTime = 0.382f;

Action* scaleAndFade(float duration, float scale, uint8_t opacity) {
    return Spawn::create({ScaleTo::create(duration, scale), FadeTo::create(duration, opacity)});
}

// The pop-in: a quick swell to peak, then a slower settle at end. Both
// steps fade towards opaque, so a transparent target still shows.
Action* popIn(float peak, float end) {
    return Sequence::create({scaleAndFade(kSwellTime, peak, 255), scaleAndFade(kSettleTime, end, 255)});
}

void check(engine::Node* target) {
    ENGINE_CHECK(target, "stock animations need the node to animate, not null");
}

}  // namespace

void UtilitiesView::popupOnAnime(engine::Node* target) {
    check(target);
    target->setScale(1.0f);
    target->setOpacity(0);
    target->runAction(popIn(1.2f, 1.0f));
}

void UtilitiesView::popupOnNoAlphaAnime(engine::Node* target) {
    check(target);
    target->setScale(1.0f);
    target->runAction(popIn(1.2f, 1.0f));
}

void UtilitiesView::popupOnAnime(engine::Node* target, float peak) {
    check(target);
    target->setScale(1.0f);
    target->runAction(popIn(peak, 1.0f));
}

void UtilitiesView::popupOnAnime(engine::Node* target, float peak, float end) {
    check(target);
    target->setScale(1.0f);
    target->runAction(popIn(peak, end));
}

void UtilitiesView::popupOn2OffAnime(engine::Node* button) {
    check(button);
    // A second call restarts the whole show-and-vanish from the beginning.
    button->stopAllActions();
    button->setScale(1.0f);
    button->setOpacity(0);
    button->runAction(Sequence::create({
        engine::Show::create(),
        scaleAndFade(kSwellTime, 1.2f, 255),
        scaleAndFade(kSettleTime, 1.0f, 255),
        FadeTo::create(2.125f, 240),
        FadeTo::create(0.5f, 0),
        engine::Hide::create(),
    }));
}

void UtilitiesView::fadeInAnime(engine::Node* target, float from) {
    check(target);
    target->setScale(from);
    target->setOpacity(0);
    target->runAction(scaleAndFade(kFadeTime, 1.0f, 255));
}

void UtilitiesView::fadeOutAnime(engine::Node* target, float to) {
    check(target);
    target->setScale(1.0f);
    target->setOpacity(255);
    target->runAction(scaleAndFade(kFadeTime, to, 0));
}

void UtilitiesView::upDownAnime(engine::Node* target, float distance) {
    check(target);
    const engine::Vec2 p = target->getPosition();
    // Absolute heights, so the swing never drifts; the period of 1 s is
    // split in the golden ratio.
    target->runAction(engine::RepeatForever::create(Sequence::create({
        engine::MoveTo::create(kUpTime, engine::Vec2(p.x, p.y + distance)),
        engine::MoveTo::create(kDownTime, engine::Vec2(p.x, p.y - distance)),
    })));
}

void UtilitiesView::initCardAnime(engine::Node* sprite) {
    check(sprite);
    sprite->setOpacity(0);
    sprite->setScale(0.25f);
    const float delay = UtilitiesFunc::fRandom(0.0f, kCardMaxDelay);
    sprite->runAction(Sequence::create({
        engine::Delay::create(delay),
        scaleAndFade(kCardStepTime, 1.2f, 255),
        ScaleTo::create(kCardStepTime, 1.0f),
    }));
}
