// Triangle input checks shared by the renderers.
#include "triangle_check.h"

#include <algorithm>
#include <cmath>

namespace engine::backend {

int checkedTriangleCount(const Vertex* vertices, int vertexCount, const int* indices, int indexCount) {
    if (!vertices || vertexCount <= 0) return 0;
    int count = indices ? indexCount : vertexCount;
    // Leftover indices are dropped before the range check, so 8 becomes 6 and the last two are
    // never looked at.
    count -= count % 3;
    if (count <= 0) return 0;
    if (indices) {
        for (int i = 0; i < count; ++i)
            if (indices[i] < 0 || indices[i] >= vertexCount) return 0;
    }
    // Vertices that no index names are checked too, so one bad vertex drops the whole draw.
    for (int i = 0; i < vertexCount; ++i) {
        const Vertex& v = vertices[i];
        if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.u) || !std::isfinite(v.v)) return 0;
    }
    return count;
}

bool splitAlongDiagonal(const int cornerOf[4], const int indices[6]) {
    int missing[2];
    for (int t = 0; t < 2; ++t) {
        int used = 0;
        for (int k = 0; k < 3; ++k) {
            const int index = indices[t * 3 + k];
            // coversBox passes its indices on unchecked, so this must come before cornerOf is
            // read.
            if (index < 0 || index > 3) return false;
            used |= 1 << cornerOf[index];
        }
        // A corner used twice sets its bit only once, so a triangle without three distinct corners
        // fails here.
        if (__builtin_popcount(unsigned(used)) != 3) return false;
        missing[t] = __builtin_ctz(unsigned(~used & 15));
    }
    // Opposite corners differ in both bits: 0 ^ 3 and 1 ^ 2 give 3, while neighbours such as 0 and
    // 1 give 1.
    return (missing[0] ^ missing[1]) == 3;
}

bool coversBox(const Vertex* vertices, int vertexCount, const int* indices, int indexCount, double sx, double sy,
               int x0, int y0, int x1, int y1) {
    if (!vertices || vertexCount != 4 || !indices || indexCount != 6) return false;
    float xs[2] = {vertices[0].x, vertices[0].x}, ys[2] = {vertices[0].y, vertices[0].y};
    for (int i = 1; i < 4; ++i) {
        xs[0] = std::min(xs[0], vertices[i].x);
        xs[1] = std::max(xs[1], vertices[i].x);
        ys[0] = std::min(ys[0], vertices[i].y);
        ys[1] = std::max(ys[1], vertices[i].y);
    }
    // With no width or height, a vertex would count as both near and far side.
    if (xs[0] == xs[1] || ys[0] == ys[1]) return false;
    int cornerOf[4], seen = 0;
    for (int i = 0; i < 4; ++i) {
        const Vertex& v = vertices[i];
        const bool left = v.x == xs[0], right = v.x == xs[1], bottom = v.y == ys[0], top = v.y == ys[1];
        // Exact comparison works because the extremes are copied from these same vertices.
        if ((!left && !right) || (!bottom && !top)) return false;
        cornerOf[i] = (right ? 1 : 0) | (top ? 2 : 0);
        seen |= 1 << cornerOf[i];
    }
    if (seen != 15 || !splitAlongDiagonal(cornerOf, indices)) return false;
    // Pixel centres sit half a pixel inside the box.
    const double margin = 0.25;
    // For x0 = 10 and x1 = 20, edges at 10.25 and 19.75 still pass, a quarter pixel outside the
    // centres 10.5 and 19.5.
    return xs[0] * sx <= x0 + margin && xs[1] * sx >= x1 - margin && ys[0] * sy <= y0 + margin &&
           ys[1] * sy >= y1 - margin;
}

}  // namespace engine::backend
