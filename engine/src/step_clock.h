// Which director step is running, so that work started inside a step
// begins advancing on the next one (it starts at the step's end moment).
#pragma once

#include <cstdint>

namespace engine::detail {

// The serial of the step in progress, or 0 outside a step.
uint64_t currentStep();
void beginStep();
void endStep();

}  // namespace engine::detail
