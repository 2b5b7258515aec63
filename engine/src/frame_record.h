// One frame as the list of triangle runs the scene graph submitted, so the
// director can tell whether the picture changed since the one on screen,
// and where, before any pixel is touched. Private to the engine.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/renderer.h"

namespace engine::detail {

class FrameRecord : public Renderer {
public:
    // target makes the textures nodes ask for while drawing.
    void start(Renderer& target);
    Size surfaceSize() const override { return size_; }
    void beginFrame(const Color4& clear) override { clear_ = clear; }
    void drawTriangles(const Texture* texture, const Vertex* vertices, int vertexCount, const int* indices,
                       int indexCount) override;
    void endFrame() override {}
    bool readPixels(Image& out) override { (void)out; return false; }
    Texture* createTexture(const Image& image, const std::string& file) override;

    // Submits the recorded runs (those meeting area, when given) to the target.
    void replay(Renderer& target, const Rect* area = nullptr) const;
    bool empty() const { return runs_.empty(); }

    // The regions (window points, whole pixels) where this frame's picture
    // can differ from before's; false when they are not worth telling apart
    // (a different clear colour, or so many that a whole frame is cheaper).
    // Identical frames give true and no regions.
    bool changedAreas(const FrameRecord& before, std::vector<Rect>& areas) const;

private:
    struct Run {
        const Texture* texture;  // valid only while the frame is being made
        uint64_t serial;         // tells textures apart across frames
        uint32_t firstVertex, vertexCount, firstIndex, indexCount;
        bool indexed;
        Rect bounds;
        // False when every vertex is on one line: such triangles have no
        // area, so the run is kept for lining frames up but never drawn.
        bool covers;
    };
    bool sameRun(const Run& a, const FrameRecord& other, const Run& b) const;

    Renderer* target_ = nullptr;
    Size size_;
    Color4 clear_;
    std::vector<Run> runs_;
    std::vector<Vertex> vertices_;
    std::vector<int> indices_;
};

}  // namespace engine::detail
