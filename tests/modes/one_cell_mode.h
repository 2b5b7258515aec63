// A game mode that exists only in the tests: one cell, tapped once, ends the
// run with a score of one. It goes through the same suite and menu as the
// shipped modes, which shows that a mode is its rules, its screen and one
// registration.
#pragma once

#include "scenes/GameMode.h"

namespace modes_test {

constexpr const char* kOneCellId = "one-cell";
constexpr const char* kOneCellRecordKey = "UDKEY_TEST_ONE_CELL_BEST";

// Registers the mode once (later calls do nothing).
void registerOneCellMode();

}  // namespace modes_test
