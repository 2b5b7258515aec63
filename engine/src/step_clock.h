// Which director step is running, and how much of it is left at the moment
// a call-back represents. Work started inside a step begins advancing on
// the next one, credited with that remainder, so a chain of call-backs
// that each start the next link keeps to its timeline whatever the frames.
#pragma once

#include <cstdint>

namespace engine::detail {

// The serial of the step in progress, or 0 outside a step.
uint64_t currentStep();
void beginStep();
void endStep();

// Time of the current step still to come after the moment being run
// (0 outside call-backs and outside steps).
float momentLeft();

// Marks the moment of a call-back for its duration.
class MomentScope {
public:
    explicit MomentScope(float left);
    ~MomentScope();
    MomentScope(const MomentScope&) = delete;
    MomentScope& operator=(const MomentScope&) = delete;

private:
    float saved_;
};

}  // namespace engine::detail
