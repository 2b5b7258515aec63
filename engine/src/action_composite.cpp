// Actions built from other actions: in turn, together, and for ever. Each
// hands leftover time on, so the outcome does not depend on frame steps.
#include <algorithm>

#include "engine/action.h"

namespace engine {
namespace {
// The containers hold their children by RefPtr, drop null ones on creation, and forward start,
// advance and cancel to them. A child's advance returns the time it did not use: Sequence feeds it
// to the next step, Spawn returns the smallest remainder, and RepeatForever spends it on another
// round. After a cancel, Sequence and Spawn hold back children that take time and still let those
// of zero duration run. A clone is built from clones of the children, so it shares no progress
// with the original.
std::vector<RefPtr<Action>> kept(const std::vector<Action*>& actions) {
    std::vector<RefPtr<Action>> out;
    for (Action* a : actions)
        if (a) out.emplace_back(a);
    return out;
}
std::vector<Action*> clones(const std::vector<RefPtr<Action>>& actions) {
    std::vector<Action*> out;
    for (const auto& a : actions) out.push_back(a->clone());
    return out;
}
}  // namespace

// ---- Sequence ----

Sequence* Sequence::create(std::vector<Action*> steps) {
    auto* s = new Sequence();
    s->steps_ = kept(steps);
    s->autorelease();
    return s;
}

Action* Sequence::clone() const { return create(clones(steps_)); }

float Sequence::duration() const {
    float total = 0;
    for (const auto& s : steps_) {
        // An endless step makes the whole sequence endless; adding its negative value would
        // falsify the sum.
        if (s->duration() < 0) return -1;
        total += s->duration();
    }
    return total;
}

void Sequence::start(Node* target) {
    Action::start(target);
    index_ = 0;
    // Only the first step starts here. The others start in advance when their turn comes, so they
    // read the node as the earlier steps left it.
    if (!steps_.empty()) steps_[0]->start(target);
}

float Sequence::advance(float dt) {
    float left = dt;
    while (index_ < steps_.size()) {
        Action* step = steps_[index_].get();
        if (cancelled) {
            // Only what is due at this same instant still happens.
            if (step->duration() != 0) return 0;
            left = 0;
        }
        // With steps of 0.3 and 0.5 and a dt of 0.4, the first step hands back 0.1, and the second
        // is started and advanced by that 0.1 in the same call.
        left = step->advance(left);
        if (!step->isDone()) return 0;
        if (++index_ < steps_.size()) steps_[index_]->start(target_);
    }
    return left;
}

void Sequence::cancel() {
    Action::cancel();
    // A step started after this clears its own flag again, so advance goes by the flag of the
    // sequence itself.
    for (auto& s : steps_) s->cancel();
}

// ---- Spawn ----

Spawn* Spawn::create(std::vector<Action*> actions) {
    auto* s = new Spawn();
    s->actions_ = kept(actions);
    s->autorelease();
    return s;
}

Action* Spawn::clone() const { return create(clones(actions_)); }

float Spawn::duration() const {
    float longest = 0;
    for (const auto& a : actions_) {
        if (a->duration() < 0) return -1;
        longest = std::max(longest, a->duration());
    }
    return longest;
}

void Spawn::start(Node* target) {
    Action::start(target);
    // Without children there is nothing to wait for, and advance hands all of dt back.
    done_ = actions_.empty();
    for (auto& a : actions_) a->start(target);
}

float Spawn::advance(float dt) {
    if (done_) return dt;
    // The leftover of the whole is that of the part that finished last.
    float left = dt;
    bool allDone = true;
    for (auto& a : actions_) {
        if (a->isDone()) continue;
        // A timed child that is held back keeps allDone false, so the cancelled whole does not
        // finish and a surrounding sequence does not move on.
        if (cancelled && a->duration() != 0) {
            allDone = false;
            continue;
        }
        float rest = a->advance(cancelled ? 0 : dt);
        // Children of 0.2 and 0.5 given a dt of 0.6 leave 0.4 and 0.1, so the whole leaves 0.1.
        if (a->isDone()) left = std::min(left, rest);
        else allDone = false;
    }
    done_ = allDone;
    return done_ ? left : 0;
}

void Spawn::cancel() {
    Action::cancel();
    for (auto& a : actions_) a->cancel();
}

// ---- RepeatForever ----

RepeatForever* RepeatForever::create(Action* inner) {
    if (!inner) return nullptr;
    auto* r = new RepeatForever();
    r->inner_ = inner;
    r->autorelease();
    return r;
}

Action* RepeatForever::clone() const { return create(inner_->clone()); }

void RepeatForever::start(Node* target) {
    Action::start(target);
    inner_->start(target);
}

float RepeatForever::advance(float dt) {
    float left = dt;
    // With an inner duration of 0.1, a dt of 0.35 completes three rounds and puts 0.05 into the
    // fourth, if the limit allows that many. Time still left at the limit is dropped.
    for (int round = 0; round < kMaxRoundsPerStep; ++round) {
        left = inner_->advance(left);
        // The cancel test comes before the restart, since start would clear the inner action's own
        // flag.
        if (!inner_->isDone() || cancelled) return 0;
        // Restarted ahead of the return below, so the next step finds the inner action ready to
        // run.
        inner_->start(target_);
        // A round that takes no time would otherwise loop without end.
        if (inner_->duration() <= kTimeEpsilon || left <= 0) return 0;
    }
    return 0;
}

void RepeatForever::cancel() {
    Action::cancel();
    inner_->cancel();
}

}  // namespace engine
