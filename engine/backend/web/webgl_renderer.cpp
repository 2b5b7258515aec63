// Draws the engine's triangles with WebGL 1 and owns the GL textures it
// hands out. Colours are straight (not premultiplied) alpha, as on desktop.
#include "webgl_renderer.h"

#include <cstdio>
#include <cstring>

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
};

bool allOpaque(const Image& image) {
    for (size_t i = 3; i < image.rgba.size(); i += 4)
        if (image.rgba[i] != 255) return false;
    return true;
}

void destroyGlTexture(void* p) {
    auto* t = static_cast<GlTexture*>(p);
    if (t->id) glDeleteTextures(1, &t->id);
    delete t;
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

WebGlRenderer::WebGlRenderer(Size points) : points_(points) {
    program_ = link();
    if (!program_) return;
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
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glActiveTexture(GL_TEXTURE0);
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
}

void WebGlRenderer::beginFrame(const Color4& clear) {
    vertices_.clear();
    indices_.clear();
    batchTexture_ = 0;
    callsThisFrame_ = 0;
    glViewport(0, 0, bufferW_, bufferH_);
    glClearColor(clear.r / 255.0f, clear.g / 255.0f, clear.b / 255.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
}

GLuint WebGlRenderer::textureId(const Texture* texture, bool& opaque) const {
    opaque = true;
    if (!texture) return white_;
    // Only handles this code made may be looked into.
    if (texture->destroyHandle != &destroyGlTexture || !texture->handle()) return 0;
    const auto* handle = static_cast<const GlTexture*>(texture->handle());
    opaque = handle->opaque;
    return handle->id;
}

void WebGlRenderer::drawTriangles(const Texture* texture, const Vertex* vertices, int vertexCount,
                                  const int* indices, int indexCount) {
    if (!program_ || !vertices || vertexCount <= 0 || size_t(vertexCount) > kMaxBatchVertices) return;
    // A texture that cannot be used draws nothing rather than a solid block.
    bool opaque = true;
    GLuint id = textureId(texture, opaque);
    if (!id) return;
    const int count = checkedTriangleCount(vertices, vertexCount, indices, indexCount);
    if (count <= 0) return;

    if (!indices_.empty() && (id != batchTexture_ || vertices_.size() + size_t(vertexCount) > kMaxBatchVertices))
        flush();
    batchTexture_ = id;
    for (int i = 0; i < vertexCount && opaque; ++i) opaque = vertices[i].a == 255;
    batchOpaque_ = (indices_.empty() || batchOpaque_) && opaque;
    const size_t base = vertices_.size();
    for (int i = 0; i < vertexCount; ++i) {
        const Vertex& v = vertices[i];
        vertices_.push_back({v.x, v.y, v.u, v.v, v.r, v.g, v.b, v.a});
    }
    for (int i = 0; i < count; ++i) indices_.push_back(uint16_t(base + size_t(indices ? indices[i] : i)));
}

void WebGlRenderer::flush() {
    if (indices_.empty()) return;
    glBindTexture(GL_TEXTURE_2D, batchTexture_);
    // Blending an opaque source gives the source itself; a software GL
    // (SwiftShader, some phones' fallback) fills far faster without it.
    if (blending_ == batchOpaque_) {
        blending_ = !batchOpaque_;
        if (blending_) glEnable(GL_BLEND);
        else glDisable(GL_BLEND);
    }
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices_.size() * sizeof(GpuVertex)), vertices_.data(), GL_STREAM_DRAW);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices_.size() * sizeof(uint16_t)), indices_.data(), GL_STREAM_DRAW);
    glDrawElements(GL_TRIANGLES, GLsizei(indices_.size()), GL_UNSIGNED_SHORT, nullptr);
    ++callsThisFrame_;
    ++callsTotal_;
    vertices_.clear();
    indices_.clear();
}

void WebGlRenderer::endFrame() {
    flush();
    callsLastFrame_ = callsThisFrame_;
}

bool WebGlRenderer::readPixels(Image& out) {
    flush();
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
    if (!program_ || image.empty() || image.rgba.size() < size_t(image.width) * size_t(image.height) * 4) return nullptr;
    GLint most = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &most);
    if (image.width > most || image.height > most) return nullptr;
    GLuint id = upload(image.width, image.height, image.rgba.data());
    if (!id) return nullptr;
    auto* texture = new Texture(image.width, image.height, new GlTexture{id, allOpaque(image)}, file);
    texture->destroyHandle = &destroyGlTexture;
    return texture;
}

}  // namespace engine::backend::web
