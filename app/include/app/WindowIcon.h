// The game's icon as PNG bytes, for the desktop window.
#pragma once

#include <cstddef>

extern const unsigned char kWindowIconPng[];
extern const size_t kWindowIconPngSize;
