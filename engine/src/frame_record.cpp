// Recording a frame's triangle runs, comparing two frames, and replaying one.
#include "frame_record.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace engine::detail {

namespace {

// Keeps a frame as runs in draw order, each an offset and count into shared vertex and index
// arrays. start() empties the record, the draw calls fill it, and then changedAreas() compares it
// with an earlier record while replay() sends its runs to a real renderer. The comparison skips
// equal runs at both ends of the two lists and turns what lies between into regions. It works on
// raw bytes, so Vertex may hold no padding, whose stray values could make equal vertices look
// changed.
static_assert(sizeof(Vertex) == 5 * 4, "vertices are compared byte for byte");

// Past this many separate regions, or this share of the surface, one whole
// frame costs less than repainting piece by piece.
constexpr size_t kMaxAreas = 48;
constexpr float kMaxAreaShare = 0.6f;

// Strict comparisons: spans 0..10 and 10..20 only share an edge and do not overlap.
bool overlaps(const Rect& a, const Rect& b) {
    return a.minX() < b.maxX() && b.minX() < a.maxX() && a.minY() < b.maxY() && b.minY() < a.maxY();
}

Rect unite(const Rect& a, const Rect& b) {
    float x0 = std::min(a.minX(), b.minX()), y0 = std::min(a.minY(), b.minY());
    float x1 = std::max(a.maxX(), b.maxX()), y1 = std::max(a.maxY(), b.maxY());
    return {x0, y0, x1 - x0, y1 - y0};
}

}  // namespace

void FrameRecord::start(Renderer& target) {
    target_ = &target;
    size_ = target.surfaceSize();
    clear_ = Color4(0, 0, 0, 255);
    runs_.clear();
    vertices_.clear();
    indices_.clear();
}

Texture* FrameRecord::createTexture(const Image& image, const std::string& file) {
    return target_ ? target_->createTexture(image, file) : nullptr;
}

void FrameRecord::drawTriangles(const Texture* texture, const Vertex* vertices, int vertexCount, const int* indices,
                                int indexCount) {
    if (!vertices || vertexCount <= 0) return;
    // The offsets are taken before the arrays grow, so they point at where this run's data is
    // about to land.
    Run run{texture, texture ? texture->serial() : 0, uint32_t(vertices_.size()), uint32_t(vertexCount),
            uint32_t(indices_.size()), indices ? uint32_t(std::max(indexCount, 0)) : 0, indices != nullptr, Rect(), true};
    float x0 = vertices[0].x, x1 = x0, y0 = vertices[0].y, y1 = y0;
    for (int i = 0; i < vertexCount; ++i) {
        x0 = std::min(x0, vertices[i].x);
        x1 = std::max(x1, vertices[i].x);
        y0 = std::min(y0, vertices[i].y);
        y1 = std::max(y1, vertices[i].y);
    }
    run.bounds = {x0, y0, x1 - x0, y1 - y0};
    // A sprite scaled to nothing changes no pixel however it moves or fades.
    run.covers = x0 != x1 && y0 != y1;
    vertices_.insert(vertices_.end(), vertices, vertices + vertexCount);
    // Indices are stored as given, counted from the run's own first vertex; replay() passes a
    // pointer to that vertex, so they need no shifting.
    if (indices) indices_.insert(indices_.end(), indices, indices + run.indexCount);
    runs_.push_back(run);
}

void FrameRecord::replay(Renderer& target, const Rect* area) const {
    for (const Run& run : runs_) {
        if (!run.covers) continue;
        // Rasterizing may touch the pixel a bound ends in.
        if (area && !overlaps(*area, Rect(run.bounds.minX() - 1, run.bounds.minY() - 1, run.bounds.size.width + 2,
                                          run.bounds.size.height + 2)))
            continue;
        // A run that meets the area is submitted whole, not cut to it, and in recorded order so
        // that later runs still paint over earlier ones.
        target.drawTriangles(run.texture, vertices_.data() + run.firstVertex, int(run.vertexCount),
                             run.indexed ? indices_.data() + run.firstIndex : nullptr, int(run.indexCount));
    }
}

bool FrameRecord::sameRun(const Run& a, const FrameRecord& other, const Run& b) const {
    // Textures are compared by serial because the earlier frame's pointer may no longer be valid.
    // The counts come first, which keeps both byte comparisons within each run's data.
    return a.serial == b.serial && a.vertexCount == b.vertexCount && a.indexCount == b.indexCount &&
           a.indexed == b.indexed &&
           std::memcmp(vertices_.data() + a.firstVertex, other.vertices_.data() + b.firstVertex,
                       a.vertexCount * sizeof(Vertex)) == 0 &&
           (a.indexCount == 0 || std::memcmp(indices_.data() + a.firstIndex, other.indices_.data() + b.firstIndex,
                                             a.indexCount * sizeof(int)) == 0);
}

bool FrameRecord::changedAreas(const FrameRecord& before, std::vector<Rect>& areas) const {
    areas.clear();
    if (std::memcmp(&clear_, &before.clear_, sizeof clear_) != 0 || size_.width != before.size_.width ||
        size_.height != before.size_.height)
        return false;
    const size_t n = runs_.size(), m = before.runs_.size();
    size_t head = 0, tail = 0;
    while (head < n && head < m && sameRun(runs_[head], before, before.runs_[head])) ++head;
    // Stopping at n - head and m - head keeps a run from being matched from both ends. With A B C
    // before and A X B C now, head is 1 and tail 2, leaving only X.
    while (tail < n - head && tail < m - head &&
           sameRun(runs_[n - 1 - tail], before, before.runs_[m - 1 - tail]))
        ++tail;

    // Whole pixels around the bound, with one to spare for the rasterizer's rounding.
    auto add = [&](const Run& run) {
        if (!run.covers) return;
        const Rect& r = run.bounds;
        // Bounds of 10.2 to 19.5 become 9 to 21, then are cut to the surface.
        float x0 = std::max(0.0f, std::floor(r.minX()) - 1), y0 = std::max(0.0f, std::floor(r.minY()) - 1);
        float x1 = std::min(size_.width, std::ceil(r.maxX()) + 1), y1 = std::min(size_.height, std::ceil(r.maxY()) + 1);
        if (!(x0 < x1 && y0 < y1)) return;  // off the surface, or not a number
        Rect area(x0, y0, x1 - x0, y1 - y0);
        // Overlapping regions become one, which may then meet others.
        for (size_t i = 0; i < areas.size();) {
            if (overlaps(areas[i], area)) {
                area = unite(areas[i], area);
                areas[i] = areas.back();
                areas.pop_back();
                // The grown area may now meet regions already passed, so the search starts over.
                // Each merge shortens the list, so it ends.
                i = 0;
            } else {
                ++i;
            }
        }
        areas.push_back(area);
    };
    if (n == m) {
        for (size_t i = head; i < n - tail; ++i) {
            if (sameRun(runs_[i], before, before.runs_[i])) continue;
            // Both places need repainting: where the run is now and what it uncovered by leaving
            // its old one.
            add(runs_[i]);
            add(before.runs_[i]);
            if (areas.size() > kMaxAreas) return false;
        }
    } else {
        // With unequal counts the runs cannot be paired by position, so everything between head
        // and tail counts as changed, in both frames.
        for (size_t i = head; i < n - tail; ++i) {
            add(runs_[i]);
            if (areas.size() > kMaxAreas) return false;
        }
        for (size_t i = head; i < m - tail; ++i) {
            add(before.runs_[i]);
            if (areas.size() > kMaxAreas) return false;
        }
    }
    // The regions never overlap after merging, so no pixel is counted twice. On a 100 by 100
    // surface, 5000 covered passes and 7000 does not.
    float covered = 0;
    for (const Rect& r : areas) covered += r.size.width * r.size.height;
    return covered <= kMaxAreaShare * size_.width * size_.height;
}

}  // namespace engine::detail
