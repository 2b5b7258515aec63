// The check every renderer makes on the triangles it is handed, so bad
// input draws nothing instead of reading past the vertices. Private to the
// engine library.
#pragma once

#include "engine/renderer.h"

namespace engine::backend {

// The number of indices (or, without indices, vertices) to draw: whole
// triangles only; 0 when an index leaves the vertices or a position or
// texture coordinate is not finite.
int checkedTriangleCount(const Vertex* vertices, int vertexCount, const int* indices, int indexCount);

// Whether two triangles over four corners cover their quad: `cornerOf`
// names each vertex's corner (bit 0 the far side across, bit 1 the far side
// up), and the triangles must leave out opposite corners, i.e. split the
// quad along a diagonal; anything else leaves a gap and an overlap.
bool splitAlongDiagonal(const int cornerOf[4], const int indices[6]);

// Whether the triangles are one upright rectangle (two triangles split
// along a diagonal) that holds every pixel centre of the box x0..x1,
// y0..y1 of whole pixels, positions being points times sx, sy; a margin
// keeps rounding on the way to the GPU from crossing a centre.
bool coversBox(const Vertex* vertices, int vertexCount, const int* indices, int indexCount, double sx, double sy,
               int x0, int y0, int x1, int y1);

}  // namespace engine::backend
