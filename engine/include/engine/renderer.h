// What the scene graph draws through: textured or coloured triangles in
// window points, plus decoded images and the textures made from them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/ref.h"
#include "engine/types.h"

namespace engine {

// Decoded pixels, RGBA8, rows top to bottom.
struct Image {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
    bool empty() const { return width <= 0 || height <= 0; }
};

// A texture lives in the renderer that made it; the engine only sees its
// size and an opaque handle.
class Texture : public Ref {
public:
    Texture(int w, int h, void* handle, std::string file)
        : width_(w), height_(h), handle_(handle), file_(std::move(file)), serial_(nextSerial()) {}
    ~Texture() override;
    int pixelWidth() const { return width_; }
    int pixelHeight() const { return height_; }
    void* handle() const { return handle_; }
    // The file it was loaded from ("" for generated textures such as text).
    const std::string& file() const { return file_; }
    // Unique for the life of the program, unlike the address, which a later
    // texture may reuse.
    uint64_t serial() const { return serial_; }
    // Set by the renderer that owns the handle.
    void (*destroyHandle)(void*) = nullptr;

private:
    static uint64_t nextSerial();
    int width_, height_;
    void* handle_;
    std::string file_;
    uint64_t serial_;
};

struct Vertex {
    float x, y;            // window points, origin bottom-left
    uint8_t r, g, b, a;    // tint and opacity, not premultiplied
    float u, v;            // texture coordinates (0..1, v=0 at the image top)
};

class Renderer {
public:
    virtual ~Renderer() = default;
    // Drawing surface size in points (what positions are measured in).
    virtual Size surfaceSize() const = 0;
    virtual void beginFrame(const Color4& clear) = 0;
    // texture may be null: untextured (solid colour) triangles.
    virtual void drawTriangles(const Texture* texture, const Vertex* vertices, int vertexCount,
                               const int* indices, int indexCount) = 0;
    // Ends the frame: flushes batched work and shows it (if on screen).
    virtual void endFrame() = 0;
    // A renderer that keeps its last frame can repaint parts of it: after
    // beginPartialFrame() returns true, each repaintArea() fills an area
    // (window points, whole pixels) with clear and limits the triangles
    // that follow to it, until the next area or endFrame(); every pixel
    // outside the areas keeps the last frame's colour. False: whole frames only.
    virtual bool beginPartialFrame() { return false; }
    virtual void repaintArea(const Rect& area, const Color4& clear) { (void)area; (void)clear; }
    // The points repaintArea(area) really fills: the area grown to the
    // renderer's whole pixels, where those are larger than a point's. Every
    // run that can touch them is drawn again there.
    virtual Rect paintedArea(const Rect& area) const { return area; }
    // Reads the last finished frame back as RGBA8; false on failure.
    virtual bool readPixels(Image& out) = 0;
    // Makes a texture from pixels; null on failure. The caller owns the
    // one reference the new texture starts with.
    virtual Texture* createTexture(const Image& image, const std::string& file) = 0;
    // Counters for tests and benchmarks.
    virtual int drawCallsLastFrame() const { return 0; }
};

}  // namespace engine
