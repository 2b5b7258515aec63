// The timed and instant actions that change one property of their node.
#include "engine/check.h"
#include "engine/action.h"

#include <cassert>
#include <cmath>

#include "engine/node.h"
#include "step_clock.h"

namespace engine {
namespace {
// Every action is started on a node and then fed slices of time until it is done. A timed action
// turns its elapsed time into a progress value t that ends at 1, and update typically blends from
// a value read off the node at start towards the goal. An instant action runs perform once. Either
// way advance returns the time it did not use, so that a containing action can pass it on. start
// has to come before advance, because it sets the target node and clears the done flag. clone
// builds a fresh action from the construction values, without any progress.
template <class T>
T* autoreleased(T* action) {
    action->autorelease();
    return action;
}
float lerp(float from, float to, float t) { return from + (to - from) * t; }
}  // namespace

void Action::start(Node* target) {
    ENGINE_CHECK(target, "Action::start: an action needs a target node");
    target_ = target;
    cancelled = false;  // a restarted step forgets an earlier stop
}

void IntervalAction::start(Node* target) {
    Action::start(target);
    elapsed_ = 0;
    done_ = false;
}

float IntervalAction::advance(float dt) {
    if (done_) return dt;
    elapsed_ += dt;
    // The epsilon lets a sum of frame steps that rounds to just under the duration count as
    // finished. A zero duration also ends here, before the division below could use it.
    if (elapsed_ + kTimeEpsilon >= duration_) {
        done_ = true;
        update(1.0f);
        return float(std::max(0.0, elapsed_ - duration_));
    }
    update(float(elapsed_ / duration_));
    return 0;
}

void InstantAction::start(Node* target) {
    Action::start(target);
    done_ = false;
}

float InstantAction::advance(float dt) {
    if (!done_) {
        // Set before perform, so an advance that comes in while perform runs does not perform it
        // twice.
        done_ = true;
        // What it starts counts from this moment: dt of the step is still to come.
        detail::MomentScope moment(dt);
        perform();
    }
    // Only the local dt is read once perform has run, as the action itself may be gone by then.
    return dt;
}

// ---- move ----

MoveTo* MoveTo::create(float d, const Vec2& to) { return autoreleased(new MoveTo(d, to)); }
Action* MoveTo::clone() const { return autoreleased(new MoveTo(duration_, to_)); }
void MoveTo::start(Node* target) {
    IntervalAction::start(target);
    // Read at start and not at creation, so in a sequence the move begins where the earlier steps
    // left the node.
    from_ = target->getPosition();
}
void MoveTo::update(float t) { target_->setPosition(lerp(from_.x, to_.x, t), lerp(from_.y, to_.y, t)); }

MoveBy* MoveBy::create(float d, const Vec2& delta) { return autoreleased(new MoveBy(d, delta)); }
// Copies delta_ and not to_, which is only worked out in start.
Action* MoveBy::clone() const { return autoreleased(new MoveBy(duration_, delta_)); }
void MoveBy::start(Node* target) {
    MoveTo::start(target);
    // With the end point known, MoveTo::update does the rest: from (5, 5) by (10, 0) gives (15,
    // 5). Each restart works it out from the node's current position, so repeated moves add up.
    to_ = from_ + delta_;
}

// ---- scale, fade, rotate ----

ScaleTo* ScaleTo::create(float d, float s) { return autoreleased(new ScaleTo(d, s, s)); }
ScaleTo* ScaleTo::create(float d, float sx, float sy) { return autoreleased(new ScaleTo(d, sx, sy)); }
Action* ScaleTo::clone() const { return autoreleased(new ScaleTo(duration_, toX_, toY_)); }
void ScaleTo::start(Node* target) {
    IntervalAction::start(target);
    fromX_ = target->getScaleX();
    fromY_ = target->getScaleY();
}
void ScaleTo::update(float t) { target_->setScale(lerp(fromX_, toX_, t), lerp(fromY_, toY_, t)); }

FadeTo* FadeTo::create(float d, uint8_t opacity) { return autoreleased(new FadeTo(d, opacity)); }
Action* FadeTo::clone() const { return autoreleased(new FadeTo(duration_, to_)); }
void FadeTo::start(Node* target) {
    IntervalAction::start(target);
    from_ = target->getOpacity();
}
// Rounds to the nearest step instead of cutting off: from 0 to 255 at t = 0.5 gives 127.5, which
// becomes 128.
void FadeTo::update(float t) { target_->setOpacity(uint8_t(std::lround(lerp(from_, to_, t)))); }

RotateTo* RotateTo::create(float d, float degrees) { return autoreleased(new RotateTo(d, degrees)); }
Action* RotateTo::clone() const { return autoreleased(new RotateTo(duration_, to_)); }
void RotateTo::start(Node* target) {
    IntervalAction::start(target);
    from_ = target->getRotation();
}
void RotateTo::update(float t) { target_->setRotation(lerp(from_, to_, t)); }

RotateBy* RotateBy::create(float d, float deltaDegrees) { return autoreleased(new RotateBy(d, deltaDegrees)); }
Action* RotateBy::clone() const { return autoreleased(new RotateBy(duration_, delta_)); }
void RotateBy::start(Node* target) {
    IntervalAction::start(target);
    from_ = target->getRotation();
}
// The angle is not wrapped here: from 350 by 20 ends at 370.
void RotateBy::update(float t) { target_->setRotation(from_ + delta_ * t); }

OrbitFlip* OrbitFlip::create(float d, float startAngle, float deltaAngle) {
    return autoreleased(new OrbitFlip(d, startAngle, deltaAngle));
}
Action* OrbitFlip::clone() const { return autoreleased(new OrbitFlip(duration_, start_, delta_)); }
void OrbitFlip::update(float t) {
    target_->setFlipProjection(std::cos(angleAt(t) * float(M_PI) / 180.0f));
}

Delay* Delay::create(float d) { return autoreleased(new Delay(d)); }
Action* Delay::clone() const { return autoreleased(new Delay(duration_)); }

// ---- instant ----

Show* Show::create() { return autoreleased(new Show()); }
Action* Show::clone() const { return create(); }
void Show::perform() { target_->setVisible(true); }

Hide* Hide::create() { return autoreleased(new Hide()); }
Action* Hide::clone() const { return create(); }
void Hide::perform() { target_->setVisible(false); }

RemoveSelf* RemoveSelf::create() { return autoreleased(new RemoveSelf()); }
Action* RemoveSelf::clone() const { return create(); }
void RemoveSelf::perform() { target_->removeFromParentAndCleanup(true); }

CallFunc* CallFunc::create(std::function<void(Node*)> fn) { return autoreleased(new CallFunc(std::move(fn))); }
Action* CallFunc::clone() const { return autoreleased(new CallFunc(fn_)); }
void CallFunc::perform() {
    // Calling an empty std::function throws, so an action without a call-back does nothing.
    if (!fn_) return;
    // A copy, so the call-back may drop the last reference to this action.
    auto fn = fn_;
    fn(target_);
}

}  // namespace engine
