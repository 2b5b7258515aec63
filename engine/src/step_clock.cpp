// Serial of the director step in progress and the moment within it.
#include "step_clock.h"

namespace engine::detail {
namespace {
uint64_t lastSerial = 0;
bool inStep = false;
float left = 0;
}  // namespace

uint64_t currentStep() { return inStep ? lastSerial : 0; }
void beginStep() {
    ++lastSerial;
    inStep = true;
    left = 0;
}
void endStep() {
    inStep = false;
    left = 0;
}

float momentLeft() { return inStep && left > 0 ? left : 0; }

MomentScope::MomentScope(float l) : saved_(left) { left = l; }
MomentScope::~MomentScope() { left = saved_; }

}  // namespace engine::detail
