// The parts of a picture that can change a pixel. A GL fills every pixel a
// sprite's quad covers, and on a software GL (the page's fallback) that fill
// is the frame's cost; the clear margins of text and round buttons are most
// of it. Drawn blended, a pixel whose filtered sample has alpha 0 keeps its
// colour exactly, so those parts can be left out without changing a pixel.
// Private to the engine library.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/renderer.h"

namespace engine::backend {

// A picture cut into a grid of at most 16 x 16 cells; a cell is shown when a
// texel that linear filtering can reach from inside it has alpha above 0.
struct ShownCells {
    int width = 0, height = 0;        // texels
    int columns = 0, rows = 0;        // 0: every cell is shown (an opaque picture)
    int cellWidth = 0, cellHeight = 0;  // texels; the last column or row may be shorter
    std::vector<uint8_t> shown;       // row by row, the image's top row first
};

ShownCells shownCells(const Image& image);

// The shown part of one upright sprite quad (four corners, two triangles
// split along a diagonal, one colour, texture coordinates at its corners)
// as upright rectangles in `vertices` and `indices`, which may be empty
// when nothing shows. False when the triangles are anything else, or every
// part of them shows: those are drawn as they are.
bool trimQuad(const ShownCells& cells, const Vertex* quad, int vertexCount, const int* quadIndices, int indexCount,
              std::vector<Vertex>& vertices, std::vector<int>& indices);

}  // namespace engine::backend
