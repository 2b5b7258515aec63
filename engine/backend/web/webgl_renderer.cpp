// Draws the engine's triangles with WebGL 1 and owns the GL textures it
// hands out. Colours are straight (not premultiplied) alpha, as on desktop.
#include "webgl_renderer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <unordered_set>

#include "engine/services.h"
#include "shown_cells.h"
#include "triangle_check.h"

namespace engine::backend::web {

namespace {

// 16-bit indices: WebGL 1 has no 32-bit ones without an extension.
constexpr size_t kMaxBatchVertices = 65535;

const char* kVertexShader = R"(
attribute vec2 aPos;
attribute vec2 aUv;
attribute vec4 aColor;
uniform vec2 uPoints;
varying vec2 vUv;
varying vec4 vColor;
void main() {
  vUv = aUv;
  vColor = aColor;
  gl_Position = vec4(aPos / uPoints * 2.0 - 1.0, 0.0, 1.0);
}
)";

const char* kFragmentShader = R"(
precision mediump float;
uniform sampler2D uTexture;
varying vec2 vUv;
varying vec4 vColor;
void main() {
  gl_FragColor = texture2D(uTexture, vUv) * vColor;
}
)";

struct GlTexture {
    GLuint id = 0;
    bool opaque = false;  // every pixel has alpha 255
    int width = 0, height = 0;
    // What a restored context makes it from: the asset file, or, for
    // pictures made at run time (text, a fetched icon), their pixels.
    std::string file;
    std::vector<uint8_t> pixels;
    ShownCells cells;
};

// Every texture alive, whichever renderer made it (a page has one context).
std::unordered_set<GlTexture*>& liveTextures() {
    static std::unordered_set<GlTexture*> all;
    return all;
}

bool allOpaque(const Image& image) {
    for (size_t i = 3; i < image.rgba.size(); i += 4)
        if (image.rgba[i] != 255) return false;
    return true;
}

void destroyGlTexture(void* p) {
    auto* t = static_cast<GlTexture*>(p);
    liveTextures().erase(t);
    if (t->id) glDeleteTextures(1, &t->id);
    delete t;
}

// A few at most: a context may keep reporting its loss.
void clearGlErrors() {
    for (int i = 0; i < 8 && glGetError() != GL_NO_ERROR; ++i) {
    }
}

// The pixels a texture is made from again.
bool sourcePixels(const GlTexture& t, std::vector<uint8_t>& out) {
    if (t.file.empty()) {
        out = t.pixels;
        return !out.empty();
    }
    std::vector<uint8_t> bytes = FileUtils::instance().getDataFromFile(t.file);
    std::optional<Image> image = bytes.empty() ? std::nullopt : decodeImage(bytes.data(), bytes.size());
    if (!image || image->width != t.width || image->height != t.height) return false;
    out = std::move(image->rgba);
    return true;
}

GLuint compile(GLenum kind, const char* source) {
    GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[512] = {};
        glGetShaderInfoLog(shader, sizeof log - 1, nullptr, log);
        std::fprintf(stderr, "brindlecap: shader does not compile: %s\n", log);
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

GLuint link() {
    GLuint vs = compile(GL_VERTEX_SHADER, kVertexShader), fs = compile(GL_FRAGMENT_SHADER, kFragmentShader);
    if (!vs || !fs) return 0;
    GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glBindAttribLocation(program, 0, "aPos");
    glBindAttribLocation(program, 1, "aUv");
    glBindAttribLocation(program, 2, "aColor");
    glLinkProgram(program);
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        glDeleteProgram(program);
        return 0;
    }
    return program;
}

GLuint upload(int w, int h, const uint8_t* rgba) {
    GLuint id = 0;
    glGenTextures(1, &id);
    if (!id) return 0;
    glBindTexture(GL_TEXTURE_2D, id);
    // Sizes need not be powers of two: no mipmaps, edges clamped.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    if (glGetError() != GL_NO_ERROR) {
        glDeleteTextures(1, &id);
        return 0;
    }
    return id;
}

}  // namespace

WebGlRenderer::WebGlRenderer(Size points) : points_(points) { makeGlObjects(); }

bool WebGlRenderer::makeGlObjects() {
    program_ = link();
    if (!program_) return false;
    glUseProgram(program_);
    projection_ = glGetUniformLocation(program_, "uPoints");
    glUniform2f(projection_, points_.width, points_.height);
    glUniform1i(glGetUniformLocation(program_, "uTexture"), 0);
    glGenBuffers(1, &vbo_);
    glGenBuffers(1, &ibo_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(GpuVertex), reinterpret_cast<void*>(offsetof(GpuVertex, x)));
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(GpuVertex), reinterpret_cast<void*>(offsetof(GpuVertex, u)));
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(GpuVertex), reinterpret_cast<void*>(offsetof(GpuVertex, r)));
    static const uint8_t white[4] = {255, 255, 255, 255};
    white_ = upload(1, 1, white);
    glEnable(GL_BLEND);
    blending_ = true;
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_SCISSOR_TEST);
    scissoring_ = false;
    glActiveTexture(GL_TEXTURE0);
    if (!white_) return false;
    warmPipelines();
    return true;
}

// A GL (SwiftShader, a phone's driver) builds its code for each state at the
// state's first draw. Drawn here on a pixel of its own, while the start goes
// on, that work is not waited for in the first frame; the target has the
// drawing buffer's format (no alpha), which is what the code is built for.
void WebGlRenderer::warmPipelines() {
    GLuint target = 0, fbo = 0;
    glGenTextures(1, &target);
    glBindTexture(GL_TEXTURE_2D, target);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, 1, 1, 0, GL_RGB, GL_UNSIGNED_BYTE, nullptr);
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target, 0);
    // WebGL promises only RGBA targets: without this one, no warming and no error left behind.
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE) {
        glViewport(0, 0, 1, 1);
        glBindTexture(GL_TEXTURE_2D, white_);
        // One triangle over the whole (one-pixel) view, so the pixel is drawn.
        const float w = 2 * points_.width, h = 2 * points_.height;
        const GpuVertex corner[3] = {{0, 0, 0, 0, 255, 255, 255, 128}, {w, 0, 1, 0, 255, 255, 255, 128},
                                     {0, h, 0, 1, 255, 255, 255, 128}};
        const uint16_t order[3] = {0, 1, 2};
        glBufferData(GL_ARRAY_BUFFER, sizeof corner, corner, GL_STREAM_DRAW);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof order, order, GL_STREAM_DRAW);
        glClear(GL_COLOR_BUFFER_BIT);
        glDisable(GL_BLEND);
        glDrawElements(GL_TRIANGLES, 3, GL_UNSIGNED_SHORT, nullptr);
        glEnable(GL_BLEND);
        glDrawElements(GL_TRIANGLES, 3, GL_UNSIGNED_SHORT, nullptr);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &fbo);
    glDeleteTextures(1, &target);
    glFlush();
}

void WebGlRenderer::contextLost() {
    lost_ = true;
    kept_ = false;
    vertices_.clear();
    indices_.clear();
    // Deleting on a lost context frees only the names the GL layer keeps.
    for (GlTexture* t : liveTextures()) {
        if (t->id) glDeleteTextures(1, &t->id);
        t->id = 0;
    }
    if (white_) glDeleteTextures(1, &white_);
    if (vbo_) glDeleteBuffers(1, &vbo_);
    if (ibo_) glDeleteBuffers(1, &ibo_);
    if (program_) glDeleteProgram(program_);
    white_ = vbo_ = ibo_ = program_ = 0;
    // The loss itself is reported once as an error; it is not this code's.
    clearGlErrors();
}

bool WebGlRenderer::restore() {
    if (!lost_) return true;
    clearGlErrors();
    if (!makeGlObjects()) return false;
    lost_ = false;
    bool all = true;
    std::vector<uint8_t> rgba;
    for (GlTexture* t : liveTextures()) {
        t->id = sourcePixels(*t, rgba) ? upload(t->width, t->height, rgba.data()) : 0;
        all = all && t->id != 0;
    }
    return all;
}

WebGlRenderer::~WebGlRenderer() {
    if (white_) glDeleteTextures(1, &white_);
    if (vbo_) glDeleteBuffers(1, &vbo_);
    if (ibo_) glDeleteBuffers(1, &ibo_);
    if (program_) glDeleteProgram(program_);
}

void WebGlRenderer::setBufferSize(int width, int height) {
    bufferW_ = width > 0 ? width : 1;
    bufferH_ = height > 0 ? height : 1;
    // Resizing the canvas cleared its buffer.
    kept_ = false;
}

void WebGlRenderer::startFrame() {
    vertices_.clear();
    indices_.clear();
    commands_.clear();
    area_ = SIZE_MAX;
    batchTexture_ = 0;
    batchStart_ = 0;
    callsThisFrame_ = 0;
    glViewport(0, 0, bufferW_, bufferH_);
}

void WebGlRenderer::startArea(const PixelBox& box, bool scissor, const Color4& clear) {
    flush();
    Command c{};
    c.kind = Command::Area;
    c.box = box;
    c.scissor = scissor;
    c.clear = true;
    c.clearColor[0] = clear.r / 255.0f;
    c.clearColor[1] = clear.g / 255.0f;
    c.clearColor[2] = clear.b / 255.0f;
    area_ = commands_.size();
    commands_.push_back(c);
}

void WebGlRenderer::beginFrame(const Color4& clear) {
    startFrame();
    startArea({0, 0, bufferW_, bufferH_}, false, clear);
}

bool WebGlRenderer::beginPartialFrame() {
    if (!kept_ || lost_ || !program_) return false;
    startFrame();
    return true;
}

namespace {
// The buffer pixels an area of points touches, whole pixels around it.
PixelBox pixelsOf(const Rect& area, Size points, int bufferW, int bufferH) {
    const double sx = bufferW / double(points.width), sy = bufferH / double(points.height);
    PixelBox b{int(std::floor(area.minX() * sx)), int(std::floor(area.minY() * sy)),
               int(std::ceil(area.maxX() * sx)), int(std::ceil(area.maxY() * sy))};
    b.x0 = std::clamp(b.x0, 0, bufferW);
    b.x1 = std::clamp(b.x1, b.x0, bufferW);
    b.y0 = std::clamp(b.y0, 0, bufferH);
    b.y1 = std::clamp(b.y1, b.y0, bufferH);
    return b;
}
}  // namespace

void WebGlRenderer::repaintArea(const Rect& area, const Color4& clear) {
    startArea(pixelsOf(area, points_, bufferW_, bufferH_), true, clear);
}

Rect WebGlRenderer::paintedArea(const Rect& area) const {
    const PixelBox b = pixelsOf(area, points_, bufferW_, bufferH_);
    const double px = points_.width / double(bufferW_), py = points_.height / double(bufferH_);
    const float x0 = float(b.x0 * px), y0 = float(b.y0 * py);
    return Rect(x0, y0, float(b.x1 * px) - x0, float(b.y1 * py) - y0);
}

GLuint WebGlRenderer::textureId(const Texture* texture, bool& opaque, const ShownCells*& cells) const {
    opaque = true;
    cells = nullptr;
    if (!texture) return white_;
    // Only handles this code made may be looked into.
    if (texture->destroyHandle != &destroyGlTexture || !texture->handle()) return 0;
    const auto* handle = static_cast<const GlTexture*>(texture->handle());
    opaque = handle->opaque;
    cells = &handle->cells;
    return handle->id;
}

void WebGlRenderer::drawTriangles(const Texture* texture, const Vertex* vertices, int vertexCount,
                                  const int* indices, int indexCount) {
    if (!program_ || !vertices || vertexCount <= 0 || size_t(vertexCount) > kMaxBatchVertices) return;
    // A texture that cannot be used draws nothing rather than a solid block.
    bool opaque = true;
    const ShownCells* cells = nullptr;
    GLuint id = textureId(texture, opaque, cells);
    if (!id) return;
    int count = checkedTriangleCount(vertices, vertexCount, indices, indexCount);
    if (count <= 0) return;
    bool clear = true;
    for (int i = 0; i < vertexCount; ++i) {
        opaque = opaque && vertices[i].a == 255;
        clear = clear && vertices[i].a == 0;
    }
    // Without blending an opaque picture replaces every pixel it covers,
    // the area's clear and whatever was drawn into it before.
    if (opaque && area_ < commands_.size()) {
        Command& area = commands_[area_];
        if (coversBox(vertices, vertexCount, indices, count, bufferW_ / double(points_.width),
                      bufferH_ / double(points_.height), area.box.x0, area.box.y0, area.box.x1, area.box.y1))
            area.clear = false;
    }
    // Blended, a sample with alpha 0 leaves its pixel as it was: what is
    // wholly see-through is not filled.
    if (clear) return;
    if (cells && trimQuad(*cells, vertices, vertexCount, indices, count, trimmedVertices_, trimmedIndices_)) {
        if (trimmedIndices_.empty()) return;
        vertices = trimmedVertices_.data();
        vertexCount = int(trimmedVertices_.size());
        indices = trimmedIndices_.data();
        count = int(trimmedIndices_.size());
    }

    // 16-bit indices reach only so far into the frame's vertices.
    if (vertices_.size() + size_t(vertexCount) > kMaxBatchVertices) submit();
    if (indices_.size() > batchStart_ && id != batchTexture_) flush();
    batchOpaque_ = (indices_.size() == batchStart_ || batchOpaque_) && opaque;
    batchTexture_ = id;
    const size_t base = vertices_.size();
    for (int i = 0; i < vertexCount; ++i) {
        const Vertex& v = vertices[i];
        vertices_.push_back({v.x, v.y, v.u, v.v, v.r, v.g, v.b, v.a});
    }
    for (int i = 0; i < count; ++i) indices_.push_back(uint16_t(base + size_t(indices ? indices[i] : i)));
}

// Closes the batch being gathered into a draw of the frame.
void WebGlRenderer::flush() {
    if (indices_.size() == batchStart_) return;
    Command c{};
    c.kind = Command::Draw;
    c.texture = batchTexture_;
    c.opaque = batchOpaque_;
    c.firstIndex = batchStart_;
    c.indexCount = indices_.size() - batchStart_;
    commands_.push_back(c);
    batchStart_ = indices_.size();
}

// Sends what the frame has recorded so far. An area cut in two by a full
// vertex buffer carries on under the same scissor, already cleared.
void WebGlRenderer::submit() {
    flush();
    if (!commands_.empty()) {
        if (!indices_.empty()) {
            glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices_.size() * sizeof(GpuVertex)), vertices_.data(),
                         GL_STREAM_DRAW);
            glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices_.size() * sizeof(uint16_t)), indices_.data(),
                         GL_STREAM_DRAW);
        }
        for (Command& c : commands_) {
            if (c.kind == Command::Area) {
                if (scissoring_ != c.scissor) {
                    scissoring_ = c.scissor;
                    if (scissoring_) glEnable(GL_SCISSOR_TEST);
                    else glDisable(GL_SCISSOR_TEST);
                }
                if (c.scissor) glScissor(c.box.x0, c.box.y0, c.box.x1 - c.box.x0, c.box.y1 - c.box.y0);
                if (c.clear) {
                    glClearColor(c.clearColor[0], c.clearColor[1], c.clearColor[2], 1.0f);
                    glClear(GL_COLOR_BUFFER_BIT);
                    c.clear = false;
                }
                continue;
            }
            glBindTexture(GL_TEXTURE_2D, c.texture);
            // Blending an opaque source gives the source itself; a software GL
            // (SwiftShader, some phones' fallback) fills far faster without it.
            if (blending_ == c.opaque) {
                blending_ = !c.opaque;
                if (blending_) glEnable(GL_BLEND);
                else glDisable(GL_BLEND);
            }
            glDrawElements(GL_TRIANGLES, GLsizei(c.indexCount), GL_UNSIGNED_SHORT,
                           reinterpret_cast<const void*>(c.firstIndex * sizeof(uint16_t)));
            ++callsThisFrame_;
            ++callsTotal_;
        }
    }
    // The newest area stays, for what the frame draws into it next.
    if (area_ < commands_.size()) {
        const Command kept = commands_[area_];
        commands_.assign(1, kept);
        area_ = 0;
    } else {
        commands_.clear();
    }
    vertices_.clear();
    indices_.clear();
    batchStart_ = 0;
}

void WebGlRenderer::endFrame() {
    submit();
    commands_.clear();
    area_ = SIZE_MAX;
    if (scissoring_) {
        glDisable(GL_SCISSOR_TEST);
        scissoring_ = false;
    }
    callsLastFrame_ = callsThisFrame_;
    kept_ = !lost_ && program_ != 0;
}

bool WebGlRenderer::readPixels(Image& out) {
    if (lost_) return false;
    submit();
    Image image;
    image.width = bufferW_;
    image.height = bufferH_;
    const size_t row = size_t(bufferW_) * 4;
    std::vector<uint8_t> upsideDown(row * size_t(bufferH_));
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, bufferW_, bufferH_, GL_RGBA, GL_UNSIGNED_BYTE, upsideDown.data());
    if (glGetError() != GL_NO_ERROR) return false;
    // GL's rows run bottom to top.
    image.rgba.resize(upsideDown.size());
    for (int y = 0; y < bufferH_; ++y)
        std::memcpy(image.rgba.data() + row * size_t(y), upsideDown.data() + row * size_t(bufferH_ - 1 - y), row);
    out = std::move(image);
    return true;
}

Texture* WebGlRenderer::createTexture(const Image& image, const std::string& file) {
    const size_t bytes = size_t(image.width) * size_t(image.height) * 4;
    if ((!program_ && !lost_) || image.empty() || image.rgba.size() < bytes) return nullptr;
    GLuint id = 0;
    if (!lost_) {
        // A limit of the context, asked once: each question waits on the GPU process.
        static GLint most = 0;
        if (most <= 0) glGetIntegerv(GL_MAX_TEXTURE_SIZE, &most);
        if (image.width > most || image.height > most) return nullptr;
        id = upload(image.width, image.height, image.rgba.data());
        if (!id) return nullptr;
    }
    auto* handle = new GlTexture{id, allOpaque(image), image.width, image.height, {}, {}, shownCells(image)};
    // An asset is read again from its file; anything else keeps its pixels.
    if (!file.empty() && FileUtils::instance().isFileExist(file)) handle->file = file;
    else handle->pixels.assign(image.rgba.begin(), image.rgba.begin() + std::ptrdiff_t(bytes));
    liveTextures().insert(handle);
    auto* texture = new Texture(image.width, image.height, handle, file);
    texture->destroyHandle = &destroyGlTexture;
    return texture;
}

}  // namespace engine::backend::web
