// The actions and timers a node owns, and how a director step advances them.
#include <algorithm>
#include <cassert>
#include <limits>

#include "engine/check.h"
#include "engine/action.h"
#include "engine/node.h"
#include "node_timer.h"
#include "step_clock.h"

namespace engine {

namespace {
// Upper bound on how often one timer fires within a single step.
constexpr int kMaxFiresPerStep = 10000;
}  // namespace

// ---- actions ----

Action* Node::runAction(Action* action) {
    ENGINE_CHECK(action, "Node::runAction: the action is null (did its create() fail?)");
    ENGINE_CHECK(!action->attached_, "Node::runAction: this action already runs on a node; run action->clone() instead");
    action->attached_ = true;
    action->cancelled = false;
    // Started by a call-back within a step: it began at that moment, not at the next step.
    actions_.push_back({RefPtr<Action>(action), detail::currentStep(), running_ ? detail::momentLeft() : 0.0f});
    action->start(this);
    return action;
}

void Node::stopAllActions() {
    for (auto& entry : actions_) entry.action->cancel();
    if (actionDepth_ == 0) sweepActions();
}

void Node::stopAction(Action* action) {
    for (auto& entry : actions_)
        if (entry.action.get() == action) entry.action->cancel();
    if (actionDepth_ == 0) sweepActions();
}

size_t Node::getNumberOfRunningActions() const {
    return size_t(std::count_if(actions_.begin(), actions_.end(), [](const RunningAction& e) {
        return !e.action->cancelled && !e.action->isDone();
    }));
}

void Node::sweepActions() {
    std::erase_if(actions_, [](RunningAction& e) {
        if (!e.action->cancelled && !e.action->isDone()) return false;
        e.action->attached_ = false;
        return true;
    });
}

void Node::stepActions(float dt) {
    RefPtr<Node> keep(this);  // a callback may remove this node from its parent
    const uint64_t step = detail::currentStep();
    ++actionDepth_;
    // Actions started during this pass wait for the next step.
    const size_t count = actions_.size();
    for (size_t i = 0; i < count; ++i) {
        if (actions_[i].startedInStep == step && step != 0) continue;
        RefPtr<Action> action = actions_[i].action;  // stays alive while it runs
        const float credit = actions_[i].credit;
        actions_[i].credit = 0;
        if (action->cancelled || action->isDone()) continue;
        action->advance(dt + credit);
    }
    --actionDepth_;
    if (actionDepth_ == 0) sweepActions();
}

double Node::secondsUntilDue() const {
    if (updateScheduled_ || getNumberOfRunningActions() > 0) return 0;
    double due = std::numeric_limits<double>::infinity();
    for (const auto& timer : timers_) {
        if (timer->cancelled) continue;
        if (!timer->once && timer->interval <= 0) return 0;
        due = std::min(due, std::max(0.0, double(timer->interval) - timer->elapsed));
    }
    return due;
}

// ---- timers ----

void Node::scheduleOnce(TimerFn fn, float delay, const std::string& key) {
    unschedule(key);
    auto timer = std::make_unique<Timer>();
    timer->key = key;
    timer->fn = std::move(fn);
    timer->interval = std::max(delay, 0.0f);
    timer->once = true;
    timer->startedInStep = detail::currentStep();
    timer->elapsed = detail::momentLeft();
    timers_.push_back(std::move(timer));
}

void Node::schedule(TimerFn fn, float interval, const std::string& key) {
    unschedule(key);
    auto timer = std::make_unique<Timer>();
    timer->key = key;
    timer->fn = std::move(fn);
    timer->interval = std::max(interval, 0.0f);
    timer->startedInStep = detail::currentStep();
    timer->elapsed = detail::momentLeft();
    timers_.push_back(std::move(timer));
}

void Node::unschedule(const std::string& key) {
    for (auto& timer : timers_)
        if (timer->key == key) timer->cancelled = true;
    if (timerDepth_ == 0) sweepTimers();
}

bool Node::isScheduled(const std::string& key) const {
    return std::any_of(timers_.begin(), timers_.end(),
                       [&](const std::unique_ptr<Timer>& t) { return !t->cancelled && t->key == key; });
}

void Node::unscheduleAllTimers() {
    for (auto& timer : timers_) timer->cancelled = true;
    if (timerDepth_ == 0) sweepTimers();
}

void Node::scheduleUpdate() {
    if (updateScheduled_) return;
    updateScheduled_ = true;
    updateStartedInStep_ = detail::currentStep();
}

void Node::unscheduleUpdate() { updateScheduled_ = false; }

void Node::sweepTimers() {
    std::erase_if(timers_, [](const std::unique_ptr<Timer>& t) { return t->cancelled; });
}

void Node::stepTimers(float dt) {
    RefPtr<Node> keep(this);
    const uint64_t step = detail::currentStep();
    const auto startedNow = [step](uint64_t started) { return step != 0 && started == step; };
    ++timerDepth_;
    if (updateScheduled_ && !startedNow(updateStartedInStep_)) {
        detail::MomentScope endOfStep(0);
        update(dt);
    }
    const size_t count = timers_.size();
    for (size_t i = 0; i < count; ++i) {
        // The Timer object outlives this loop even when its callback
        // unschedules it: entries are only swept once the pass is over.
        Timer* timer = timers_[i].get();
        if (timer->cancelled || startedNow(timer->startedInStep)) continue;
        if (!timer->once && timer->interval <= 0) {
            detail::MomentScope endOfStep(0);
            timer->fn(dt);
            continue;
        }
        timer->elapsed += dt;
        int fires = 0;
        while (!timer->cancelled && timer->elapsed + kTimeEpsilon >= timer->interval) {
            if (timer->once) {
                timer->cancelled = true;  // before the call, so it may schedule the same key again
                detail::MomentScope moment(float(std::max(0.0, timer->elapsed - timer->interval)));
                timer->fn(float(timer->elapsed));
                break;
            }
            timer->elapsed = std::max(0.0, timer->elapsed - timer->interval);
            detail::MomentScope moment(float(timer->elapsed));
            timer->fn(timer->interval);
            if (++fires == kMaxFiresPerStep) {
                timer->elapsed = 0;  // drop what a runaway step could not cover
                break;
            }
        }
    }
    --timerDepth_;
    if (timerDepth_ == 0) sweepTimers();
}

}  // namespace engine
