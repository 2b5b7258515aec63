// Serial of the director step in progress.
#include "step_clock.h"

namespace engine::detail {
namespace {
uint64_t lastSerial = 0;
bool inStep = false;
}  // namespace

uint64_t currentStep() { return inStep ? lastSerial : 0; }
void beginStep() { ++lastSerial; inStep = true; }
void endStep() { inStep = false; }

}  // namespace engine::detail
