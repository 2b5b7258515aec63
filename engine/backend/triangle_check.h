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

}  // namespace engine::backend
