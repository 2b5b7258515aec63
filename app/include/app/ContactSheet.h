// One picture of the whole art set: every shipped image and every product of
// the sprite factories, each in a cell with its name, for a reviewer.
#pragma once

#include <string>

#include "app/Runtime.h"

int runContactSheet(const std::string& outFile, const RuntimeConfig& config);
