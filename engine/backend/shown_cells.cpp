#include "shown_cells.h"

#include <algorithm>
#include <cmath>

#include "triangle_check.h"

namespace engine::backend {

namespace {

constexpr int kMostCells = 16;
constexpr int kSmallestCell = 8;

// Cells of at least the smallest size, at most the most along a side.
void cutSide(int texels, int& cells, int& cellSize) {
    cells = std::min(kMostCells, std::max(1, (texels + kSmallestCell - 1) / kSmallestCell));
    cellSize = (texels + cells - 1) / cells;
    cells = (texels + cellSize - 1) / cellSize;
}

}  // namespace

ShownCells shownCells(const Image& image) {
    ShownCells out;
    const size_t texels = size_t(std::max(image.width, 0)) * size_t(std::max(image.height, 0));
    if (image.empty() || image.rgba.size() < texels * 4) return out;
    bool opaque = true;
    for (size_t i = 3; i < texels * 4 && opaque; i += 4) opaque = image.rgba[i] == 255;
    if (opaque) return out;
    out.width = image.width;
    out.height = image.height;
    cutSide(image.width, out.columns, out.cellWidth);
    cutSide(image.height, out.rows, out.cellHeight);
    out.shown.assign(size_t(out.columns) * size_t(out.rows), 0);
    // Linear filtering reads the texels on either side of a sample, so a
    // texel shows in the cells of its neighbours as well as its own.
    for (int y = 0; y < image.height; ++y) {
        uint32_t columns = 0;
        const uint8_t* row = image.rgba.data() + size_t(y) * size_t(image.width) * 4;
        for (int x = 0; x < image.width; ++x) {
            if (row[size_t(x) * 4 + 3] == 0) continue;
            for (int n = std::max(x - 1, 0); n <= std::min(x + 1, image.width - 1); ++n)
                columns |= 1u << (n / out.cellWidth);
        }
        if (!columns) continue;
        for (int n = std::max(y - 1, 0); n <= std::min(y + 1, image.height - 1); ++n) {
            uint8_t* cells = out.shown.data() + size_t(n / out.cellHeight) * size_t(out.columns);
            for (int c = 0; c < out.columns; ++c)
                if (columns & (1u << c)) cells[c] = 1;
        }
    }
    return out;
}

bool trimQuad(const ShownCells& cells, const Vertex* quad, int vertexCount, const int* quadIndices, int indexCount,
              std::vector<Vertex>& vertices, std::vector<int>& indices) {
    vertices.clear();
    indices.clear();
    if (cells.columns == 0 || !quad || vertexCount != 4 || !quadIndices || indexCount != 6) return false;
    float ua = quad[0].u, ub = ua, va = quad[0].v, vb = va;
    for (int i = 1; i < 4; ++i) {
        ua = std::min(ua, quad[i].u);
        ub = std::max(ub, quad[i].u);
        va = std::min(va, quad[i].v);
        vb = std::max(vb, quad[i].v);
    }
    // Beyond the picture's edge the sampler repeats edge texels: not cut here.
    if (!(0 <= ua && ua < ub && ub <= 1 && 0 <= va && va < vb && vb <= 1)) return false;
    // Each corner by its texture coordinate: bit 0 the larger u, bit 1 the larger v.
    int corner[4] = {-1, -1, -1, -1}, cornerOf[4];
    for (int i = 0; i < 4; ++i) {
        const Vertex& q = quad[i];
        if ((q.u != ua && q.u != ub) || (q.v != va && q.v != vb)) return false;
        const int k = (q.u == ub ? 1 : 0) | (q.v == vb ? 2 : 0);
        if (corner[k] >= 0 || q.r != quad[0].r || q.g != quad[0].g || q.b != quad[0].b || q.a != quad[0].a)
            return false;
        corner[k] = i;
        cornerOf[i] = k;
    }
    if (!splitAlongDiagonal(cornerOf, quadIndices)) return false;
    const Vertex &c00 = quad[corner[0]], &c10 = quad[corner[1]], &c01 = quad[corner[2]], &c11 = quad[corner[3]];
    // Upright only: then every cut is level or plumb, and rectangles that
    // meet share their edges exactly, with no pixel covered twice or missed.
    if (c00.y != c10.y || c01.y != c11.y || c00.x != c01.x || c10.x != c11.x) return false;

    // The cells the quad draws from.
    const double x0 = ua * double(cells.width), x1 = ub * double(cells.width);
    const double y0 = va * double(cells.height), y1 = vb * double(cells.height);
    const int firstColumn = std::clamp(int(std::floor(x0 / cells.cellWidth)), 0, cells.columns - 1);
    const int lastColumn = std::clamp(int(std::ceil(x1 / cells.cellWidth)) - 1, firstColumn, cells.columns - 1);
    const int firstRow = std::clamp(int(std::floor(y0 / cells.cellHeight)), 0, cells.rows - 1);
    const int lastRow = std::clamp(int(std::ceil(y1 / cells.cellHeight)) - 1, firstRow, cells.rows - 1);
    auto rowMask = [&](int row) {
        uint32_t mask = 0;
        for (int c = firstColumn; c <= lastColumn; ++c)
            if (cells.shown[size_t(row) * size_t(cells.columns) + size_t(c)]) mask |= 1u << c;
        return mask;
    };
    uint32_t whole = 0;
    for (int c = firstColumn; c <= lastColumn; ++c) whole |= 1u << c;
    bool cut = false;
    for (int r = firstRow; r <= lastRow && !cut; ++r) cut = rowMask(r) != whole;
    if (!cut) return false;

    // Where a cell's edge falls, in texture coordinates and in points; the
    // quad's own edges are its corners' values exactly.
    auto uAt = [&](int column) {
        return column <= firstColumn ? ua : column > lastColumn ? ub : float(double(column) * cells.cellWidth / cells.width);
    };
    auto vAt = [&](int row) {
        return row <= firstRow ? va : row > lastRow ? vb : float(double(row) * cells.cellHeight / cells.height);
    };
    auto xAt = [&](float u) {
        return u == ua ? c00.x : u == ub ? c10.x : float(c00.x + (double(u) - ua) / (double(ub) - ua) * (double(c10.x) - c00.x));
    };
    auto yAt = [&](float v) {
        return v == va ? c00.y : v == vb ? c01.y : float(c00.y + (double(v) - va) / (double(vb) - va) * (double(c01.y) - c00.y));
    };
    for (int r = firstRow; r <= lastRow;) {
        // Rows that show the same columns become one band.
        const uint32_t mask = rowMask(r);
        int end = r + 1;
        while (end <= lastRow && rowMask(end) == mask) ++end;
        const float vTop = vAt(r), vBottom = vAt(end);
        for (int c = firstColumn; c <= lastColumn;) {
            if (!(mask & (1u << c))) {
                ++c;
                continue;
            }
            int stop = c + 1;
            while (stop <= lastColumn && (mask & (1u << stop))) ++stop;
            const float uLeft = uAt(c), uRight = uAt(stop);
            const int base = int(vertices.size());
            for (const float v : {vTop, vBottom})
                for (const float u : {uLeft, uRight}) {
                    Vertex corner = c00;
                    corner.x = xAt(u);
                    corner.y = yAt(v);
                    corner.u = u;
                    corner.v = v;
                    vertices.push_back(corner);
                }
            for (const int k : {0, 1, 2, 2, 1, 3}) indices.push_back(base + k);
            c = stop;
        }
        r = end;
    }
    return true;
}

}  // namespace engine::backend
