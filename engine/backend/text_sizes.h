// What the desktop and browser text rasterizers agree on besides line
// breaking (line_break.h): the largest label, the game's font as the stand-in
// for a system font name, and sizes in whole pixels. Private to the engine.
#pragma once

#include <string>

#include "engine/renderer.h"

namespace engine::backend {

// Longest side of a label image; larger labels are cut, not refused (and
// so is the height beyond kMaxImagePixels).
inline constexpr int kMaxTextSide = 8192;
inline constexpr const char* kFallbackFont = "fonts/msyh.ttf";

// A name like "Arial" names a system font rather than a file.
bool looksLikeFontName(const std::string& name);
// Points at a pixel scale as whole pixels (0 for nothing drawable).
int textPixels(float points, float scale);
// Gives a label image of the size already set on it its pixels: white with
// no coverage, the height cut to kMaxImagePixels. False when it is empty.
bool clearTextImage(Image& image);

}  // namespace engine::backend
