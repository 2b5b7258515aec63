// Triangle input checks shared by the renderers.
#include "triangle_check.h"

#include <cmath>

namespace engine::backend {

int checkedTriangleCount(const Vertex* vertices, int vertexCount, const int* indices, int indexCount) {
    if (!vertices || vertexCount <= 0) return 0;
    int count = indices ? indexCount : vertexCount;
    // Seven indices leave six; the leftover one or two are neither checked nor counted.
    count -= count % 3;
    if (count <= 0) return 0;
    if (indices) {
        for (int i = 0; i < count; ++i)
            if (indices[i] < 0 || indices[i] >= vertexCount) return 0;
    }
    // Vertices no index names are checked too, so a single NaN anywhere rejects the whole call.
    // Passing the original count means nothing was clipped.
    for (int i = 0; i < vertexCount; ++i) {
        const Vertex& v = vertices[i];
        if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.u) || !std::isfinite(v.v)) return 0;
    }
    return count;
}

}  // namespace engine::backend
