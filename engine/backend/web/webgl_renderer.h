// The engine's Renderer on WebGL 1: one shader (position, texture
// coordinate, vertex colour), triangles batched per texture. A frame's
// clears and draws are recorded and sent at its end, after one upload of
// all its vertices and indices: a software GL wakes every rasterizer thread
// for each call, and fills each pixel of each layer, so both are saved
// where no pixel changes for it (the see-through parts of pictures are not
// filled either).
// The drawing buffer is preserved, so a frame repaints only its changed
// areas, each scissored to whole buffer pixels; an area a picture covers
// opaquely is not cleared first.
// Drawing into a framebuffer at the game's 1080 x 1920 points instead would
// still cost one full-screen textured quad to present every changed frame,
// which is what drawing everything costs (bench/web_run measures both), and
// would resample the picture to the device's pixels.
// A lost context draws nothing; restore() makes the GL objects again,
// every live texture from its asset file or from the pixels kept for it.
// Private to the engine library.
#pragma once

#include <GLES2/gl2.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/renderer.h"
#include "shown_cells.h"

namespace engine::backend::web {

// Whole pixels of the drawing buffer, bottom-left origin.
struct PixelBox {
    int x0, y0, x1, y1;
};

class WebGlRenderer : public Renderer {
public:
    // The WebGL context must be current. `points` is the drawing size the
    // game sees; the drawing buffer may have any size (setBufferSize).
    explicit WebGlRenderer(Size points);
    ~WebGlRenderer() override;
    WebGlRenderer(const WebGlRenderer&) = delete;
    WebGlRenderer& operator=(const WebGlRenderer&) = delete;
    bool ready() const { return program_ != 0; }

    void setBufferSize(int width, int height);
    Size surfaceSize() const override { return points_; }
    void beginFrame(const Color4& clear) override;
    // Partial frames need the last frame in the buffer at its present size.
    bool beginPartialFrame() override;
    void repaintArea(const Rect& area, const Color4& clear) override;
    Rect paintedArea(const Rect& area) const override;
    void drawTriangles(const Texture* texture, const Vertex* vertices, int vertexCount,
                       const int* indices, int indexCount) override;
    void endFrame() override;
    // The drawing buffer as it is now (only within the frame that drew it:
    // the browser clears it once the frame is shown).
    bool readPixels(Image& out) override;
    Texture* createTexture(const Image& image, const std::string& file) override;
    int drawCallsLastFrame() const override { return callsLastFrame_; }
    // Every GL draw call since the page started (idle frames add none).
    uint64_t drawCallsTotal() const { return callsTotal_; }

    // The context is gone: nothing is drawn, textures made meanwhile wait.
    void contextLost();
    // The context is back (and current): shader, buffers and every live
    // texture made again; the next frame must be whole. False when the
    // shader or a texture could not be made (that texture draws nothing).
    bool restore();
    bool lost() const { return lost_; }

private:
    struct GpuVertex {
        float x, y, u, v;
        uint8_t r, g, b, a;
    };
    // One step of a frame, in the order the game asked for it.
    struct Command {
        enum Kind { Area, Draw } kind;
        // Area: the box to scissor (none for a whole frame) and its clear,
        // dropped when a draw covers the box opaquely.
        PixelBox box;
        bool scissor, clear;
        float clearColor[3];
        // Draw: a run of the frame's indices with one texture.
        GLuint texture;
        bool opaque;
        size_t firstIndex, indexCount;
    };
    void flush();
    void submit();
    void startArea(const PixelBox& box, bool scissor, const Color4& clear);
    bool makeGlObjects();
    void warmPipelines();
    void startFrame();
    GLuint textureId(const Texture* texture, bool& opaque, const ShownCells*& cells) const;

    Size points_;
    int bufferW_ = 1, bufferH_ = 1;
    GLuint program_ = 0, vbo_ = 0, ibo_ = 0, white_ = 0;
    GLint projection_ = -1;
    GLuint batchTexture_ = 0;
    size_t batchStart_ = 0;
    bool batchOpaque_ = false, blending_ = true, lost_ = false;
    // The buffer holds the last frame drawn (at this size, in this context).
    bool kept_ = false, scissoring_ = false;
    std::vector<GpuVertex> vertices_;
    std::vector<uint16_t> indices_;
    std::vector<Command> commands_;
    // Where the area being drawn into is in commands_ (none: SIZE_MAX).
    size_t area_ = SIZE_MAX;
    // A quad cut to the parts of its picture that show.
    std::vector<Vertex> trimmedVertices_;
    std::vector<int> trimmedIndices_;
    int callsThisFrame_ = 0, callsLastFrame_ = 0;
    uint64_t callsTotal_ = 0;
};

}  // namespace engine::backend::web
