// Timed actions as functions of elapsed time. An interval action computes
// value = from + (to - from) * t/d from the state captured when it starts,
// so a chain ends in the same state at the same moment whatever the frame
// steps were. A sequence hands the leftover time of a finished step to the
// next one.
#pragma once

#include <functional>
#include <vector>

#include "engine/ref.h"
#include "engine/types.h"

namespace engine {

class Node;

class Action : public Ref {
public:
    // Called when the action (or its turn in a sequence) starts on target.
    virtual void start(Node* target);
    // Advances by dt seconds; returns the part of dt not used because the
    // action finished within it (0 when still running).
    virtual float advance(float dt) = 0;
    virtual bool isDone() const = 0;
    // Total duration; negative for actions that never end.
    virtual float duration() const = 0;
    // A fresh, unstarted copy (used by repeat and by sequences restarting).
    virtual Action* clone() const = 0;
    Node* target() const { return target_; }
    // Set (through cancel()) by Node::stopAllActions so a running step can
    // notice. A cancelled chain still completes the steps due at the same
    // instant (zero-duration steps such as a call-back after RemoveSelf),
    // but no further time passes in it and a repeat does not loop again.
    bool cancelled = false;
    // Marks this action and every action inside it as cancelled.
    virtual void cancel() { cancelled = true; }

protected:
    Node* target_ = nullptr;

private:
    friend class Node;
    bool attached_ = false;  // held by a node's running list
};

// Base of every action with a fixed duration: maps elapsed time onto
// update(progress) with progress in [0, 1].
class IntervalAction : public Action {
public:
    void start(Node* target) override;
    float advance(float dt) override;
    bool isDone() const override { return done_; }
    float duration() const override { return duration_; }

protected:
    explicit IntervalAction(float d) : duration_(d < 0 ? 0 : d) {}
    virtual void update(float progress) = 0;
    float duration_;
    // Double so that many small frame steps add up to the duration exactly
    // enough for every step size to finish on the same frame.
    double elapsed_ = 0;
    bool done_ = false;
};

// Slack when comparing accumulated time against a duration or interval.
constexpr double kTimeEpsilon = 1e-5;

// Instantaneous actions: do their work on the first advance, use no time.
class InstantAction : public Action {
public:
    void start(Node* target) override;
    float advance(float dt) override;
    bool isDone() const override { return done_; }
    float duration() const override { return 0; }

protected:
    virtual void perform() = 0;
    bool done_ = false;
};

class MoveTo : public IntervalAction {
public:
    static MoveTo* create(float d, const Vec2& to);
    void start(Node* target) override;
    Action* clone() const override;
protected:
    MoveTo(float d, const Vec2& to) : IntervalAction(d), to_(to) {}
    void update(float t) override;
    Vec2 from_, to_;
};

class MoveBy : public MoveTo {
public:
    static MoveBy* create(float d, const Vec2& delta);
    void start(Node* target) override;
    Action* clone() const override;
private:
    MoveBy(float d, const Vec2& delta) : MoveTo(d, delta), delta_(delta) {}
    Vec2 delta_;
};

class ScaleTo : public IntervalAction {
public:
    static ScaleTo* create(float d, float s);
    static ScaleTo* create(float d, float sx, float sy);
    void start(Node* target) override;
    Action* clone() const override;
private:
    ScaleTo(float d, float sx, float sy) : IntervalAction(d), toX_(sx), toY_(sy) {}
    void update(float t) override;
    float fromX_ = 1, fromY_ = 1, toX_, toY_;
};

class FadeTo : public IntervalAction {
public:
    static FadeTo* create(float d, uint8_t opacity);
    void start(Node* target) override;
    Action* clone() const override;
private:
    FadeTo(float d, uint8_t o) : IntervalAction(d), to_(o) {}
    void update(float t) override;
    uint8_t from_ = 255, to_;
};

class RotateTo : public IntervalAction {
public:
    static RotateTo* create(float d, float degrees);
    void start(Node* target) override;
    Action* clone() const override;
private:
    RotateTo(float d, float deg) : IntervalAction(d), to_(deg) {}
    void update(float t) override;
    float from_ = 0, to_;
};

class RotateBy : public IntervalAction {
public:
    static RotateBy* create(float d, float deltaDegrees);
    void start(Node* target) override;
    Action* clone() const override;
private:
    RotateBy(float d, float delta) : IntervalAction(d), delta_(delta) {}
    void update(float t) override;
    float from_ = 0, delta_;
};

// A card's turn about the vertical axis seen from the front: the Z angle
// runs from startAngle by deltaAngle degrees and the node is drawn with a
// horizontal projection factor of cos(angle).
class OrbitFlip : public IntervalAction {
public:
    static OrbitFlip* create(float d, float startAngle, float deltaAngle);
    Action* clone() const override;
    float angleAt(float progress) const { return start_ + delta_ * progress; }
private:
    OrbitFlip(float d, float s, float dz) : IntervalAction(d), start_(s), delta_(dz) {}
    void update(float t) override;
    float start_, delta_;
};

class Delay : public IntervalAction {
public:
    static Delay* create(float d);
    Action* clone() const override;
private:
    explicit Delay(float d) : IntervalAction(d) {}
    void update(float) override {}
};

class Show : public InstantAction {
public:
    static Show* create();
    Action* clone() const override;
private:
    void perform() override;
};

class Hide : public InstantAction {
public:
    static Hide* create();
    Action* clone() const override;
private:
    void perform() override;
};

// Removes the target from its parent, stopping its actions and timers.
class RemoveSelf : public InstantAction {
public:
    static RemoveSelf* create();
    Action* clone() const override;
private:
    void perform() override;
};

class CallFunc : public InstantAction {
public:
    // fn receives the node that runs the action.
    static CallFunc* create(std::function<void(Node*)> fn);
    Action* clone() const override;
private:
    explicit CallFunc(std::function<void(Node*)> fn) : fn_(std::move(fn)) {}
    void perform() override;
    std::function<void(Node*)> fn_;
};

class Sequence : public Action {
public:
    // Null entries are skipped.
    static Sequence* create(std::vector<Action*> steps);
    void start(Node* target) override;
    float advance(float dt) override;
    bool isDone() const override { return index_ >= steps_.size(); }
    float duration() const override;
    Action* clone() const override;
    void cancel() override;
private:
    std::vector<RefPtr<Action>> steps_;
    size_t index_ = 0;
};

// Runs its actions together; done when the longest is done.
class Spawn : public Action {
public:
    // Null entries are skipped.
    static Spawn* create(std::vector<Action*> actions);
    void start(Node* target) override;
    float advance(float dt) override;
    bool isDone() const override { return done_; }
    float duration() const override;
    Action* clone() const override;
    void cancel() override;
private:
    std::vector<RefPtr<Action>> actions_;
    bool done_ = false;
};

// Restarts its inner action whenever it ends, carrying the leftover time
// into the next round. An inner action that takes no time runs once per
// frame rather than looping without end.
class RepeatForever : public Action {
public:
    static RepeatForever* create(Action* inner);
    void start(Node* target) override;
    float advance(float dt) override;
    bool isDone() const override { return false; }
    float duration() const override { return -1; }
    Action* clone() const override;
    void cancel() override;
    // Rounds begin per advance at most this often; the rest of a huge step is dropped.
    static constexpr int kMaxRoundsPerStep = 10000;
private:
    RefPtr<Action> inner_;
};

}  // namespace engine
