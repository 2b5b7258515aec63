// The headless demo: a scripted player visits every screen and each one is
// photographed to a PNG.
#pragma once

#include "app/CommandLine.h"
#include "app/Runtime.h"

int runDemo(const CommandLine& options, const RuntimeConfig& config);
