// Breaking text into lines that fit a width, in time linear in its length:
// each stretch of text is measured about twice, never the whole rest again
// for every line.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace engine::backend {

// Sets count to how many code points of the bytes of text fit in width
// pixels; false when the text cannot be measured. Its cost may grow with
// bytes (a font library measures all of them), so it is only given windows.
using FitMeasure = std::function<bool(const char* text, size_t bytes, int width, int& count)>;

// Splits on '\n' (dropping a '\r' before it), then breaks each paragraph to
// fit wrap pixels (0: no wrapping) at the last space that fits, else between
// characters, and at least one character per line. Spaces at a break go.
std::vector<std::string> breakLines(const std::string& text, int wrap, const FitMeasure& fit);

// The measure of a TrueType font file at a pixel size, for comparing
// layouts outside the rasterizer; null when the font cannot be opened.
FitMeasure fontFitMeasure(const std::string& fontPath, int pixelSize);

// Byte length of the UTF-8 sequence at s[i] (1 for a stray byte), never past the end.
size_t utf8Step(const char* s, size_t size, size_t i);

}  // namespace engine::backend
