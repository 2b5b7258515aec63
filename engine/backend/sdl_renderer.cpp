// Draws the engine's triangles with SDL_RenderGeometry, batching runs that
// share a texture, and owns the SDL textures it hands out.
#include "sdl_renderer.h"

#include <cmath>

namespace engine::backend {

// A texture's handle keeps its pixels so that the texture can be uploaded
// again when it is drawn by a renderer other than the one that made it
// (views are replaced while the texture cache lives on).
struct SdlTextureHandle {
    SdlRenderer* owner = nullptr;
    SDL_Texture* texture = nullptr;
    Image pixels;
    bool opaque = false;  // every pixel has alpha 255
};

namespace {

void destroyTextureHandle(void* p) {
    auto* handle = static_cast<SdlTextureHandle*>(p);
    if (handle->owner) handle->owner->forget(handle);
    delete handle;
}

bool allOpaque(const Image& image) {
    for (size_t i = 3; i < image.rgba.size(); i += 4)
        if (image.rgba[i] != 255) return false;
    return true;
}

bool finite(const Vertex& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.u) && std::isfinite(v.v); }

}  // namespace

SdlRenderer::SdlRenderer(SDL_Renderer* renderer, Size canvas, bool presents)
    : renderer_(renderer), canvas_(canvas), presents_(presents) {
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
}

SdlRenderer::~SdlRenderer() {
    // SDL_DestroyRenderer frees every texture; the handles must not try again.
    for (SdlTextureHandle* h : handles_) {
        h->owner = nullptr;
        h->texture = nullptr;
    }
    SDL_DestroyRenderer(renderer_);
}

void SdlRenderer::beginFrame(const Color4& clear) {
    present();
    vertices_.clear();
    indices_.clear();
    callsThisFrame_ = 0;
    SDL_SetRenderDrawColor(renderer_, clear.r, clear.g, clear.b, clear.a);
    SDL_RenderClear(renderer_);
}

void SdlRenderer::drawTriangles(const Texture* texture, const Vertex* vertices, int vertexCount,
                                const int* indices, int indexCount) {
    if (!vertices || vertexCount <= 0) return;
    SDL_Texture* sdlTexture = nullptr;
    bool opaque = true;
    if (texture) {
        sdlTexture = textureFor(*texture);
        // A texture that cannot be used draws nothing rather than a solid block.
        if (!sdlTexture) return;
        opaque = static_cast<const SdlTextureHandle*>(texture->handle())->opaque;
    }
    int count = indices ? indexCount : vertexCount;
    count -= count % 3;
    if (count <= 0) return;
    if (indices) {
        for (int i = 0; i < count; ++i)
            if (indices[i] < 0 || indices[i] >= vertexCount) return;
    }
    for (int i = 0; i < vertexCount; ++i)
        if (!finite(vertices[i])) return;

    for (int i = 0; i < vertexCount && opaque; ++i) opaque = vertices[i].a == 255;
    if (!indices_.empty() && sdlTexture != batchTexture_) flush();
    batchOpaque_ = (indices_.empty() || batchOpaque_) && opaque;
    batchTexture_ = sdlTexture;

    int base = int(vertices_.size());
    for (int i = 0; i < vertexCount; ++i) {
        const Vertex& v = vertices[i];
        SDL_Vertex out;
        out.position = {v.x, canvas_.height - v.y};
        out.color = {v.r, v.g, v.b, v.a};
        out.tex_coord = {v.u, v.v};
        vertices_.push_back(out);
    }
    for (int i = 0; i < count; ++i) indices_.push_back(base + (indices ? indices[i] : i));
}

void SdlRenderer::flush() {
    if (!indices_.empty()) {
        // Blending an opaque source gives the source itself; copying it is
        // the same picture for far less work in the software renderer.
        SDL_BlendMode mode = batchOpaque_ ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND;
        if (batchTexture_) SDL_SetTextureBlendMode(batchTexture_, mode);
        else SDL_SetRenderDrawBlendMode(renderer_, mode);
        SDL_RenderGeometry(renderer_, batchTexture_, vertices_.data(), int(vertices_.size()),
                           indices_.data(), int(indices_.size()));
        ++callsThisFrame_;
    }
    vertices_.clear();
    indices_.clear();
}

void SdlRenderer::endFrame() {
    flush();
    callsLastFrame_ = callsThisFrame_;
    SDL_RenderFlush(renderer_);
    if (presents_) framePending_ = true;
}

void SdlRenderer::present() {
    if (!framePending_) return;
    framePending_ = false;
    SDL_RenderPresent(renderer_);
}

bool SdlRenderer::readPixels(Image& out) {
    flush();
    // Read in device pixels with the letterbox scaling switched off, so the
    // buffer size is known exactly; only the canvas area is kept.
    int logicalW = 0, logicalH = 0;
    SDL_RenderGetLogicalSize(renderer_, &logicalW, &logicalH);
    SDL_Rect area{0, 0, 0, 0};
    bool letterboxed = logicalW > 0 && logicalH > 0;
    if (letterboxed) {
        SDL_Rect viewport;
        float sx = 1, sy = 1;
        SDL_RenderGetViewport(renderer_, &viewport);
        SDL_RenderGetScale(renderer_, &sx, &sy);
        area = {int(std::lround(viewport.x * sx)), int(std::lround(viewport.y * sy)),
                int(std::lround(viewport.w * sx)), int(std::lround(viewport.h * sy))};
        SDL_RenderSetLogicalSize(renderer_, 0, 0);
    }
    int outputW = 0, outputH = 0;
    bool ok = SDL_GetRendererOutputSize(renderer_, &outputW, &outputH) == 0;
    if (ok) {
        if (!letterboxed) area = {0, 0, outputW, outputH};
        SDL_Rect whole{0, 0, outputW, outputH};
        ok = SDL_IntersectRect(&area, &whole, &area) == SDL_TRUE;
    }
    if (ok) {
        Image image;
        image.width = area.w;
        image.height = area.h;
        image.rgba.resize(size_t(area.w) * size_t(area.h) * 4);
        ok = SDL_RenderReadPixels(renderer_, &area, SDL_PIXELFORMAT_RGBA32, image.rgba.data(), area.w * 4) == 0;
        if (ok) out = std::move(image);
    }
    if (letterboxed) SDL_RenderSetLogicalSize(renderer_, logicalW, logicalH);
    return ok;
}

SDL_Texture* SdlRenderer::upload(const Image& image) {
    SDL_Texture* t = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC,
                                       image.width, image.height);
    if (!t) return nullptr;
    if (SDL_UpdateTexture(t, nullptr, image.rgba.data(), image.width * 4) != 0) {
        SDL_DestroyTexture(t);
        return nullptr;
    }
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
    return t;
}

Texture* SdlRenderer::createTexture(const Image& image, const std::string& file) {
    if (image.empty() || image.rgba.size() < size_t(image.width) * size_t(image.height) * 4) return nullptr;
    SDL_Texture* t = upload(image);
    if (!t) return nullptr;
    auto* handle = new SdlTextureHandle{this, t, image, allOpaque(image)};
    handles_.insert(handle);
    auto* texture = new Texture(image.width, image.height, handle, file);
    texture->destroyHandle = &destroyTextureHandle;
    return texture;
}

SDL_Texture* SdlRenderer::textureFor(const Texture& texture) {
    // Only handles this code made may be looked into.
    if (texture.destroyHandle != &destroyTextureHandle || !texture.handle()) return nullptr;
    auto* handle = static_cast<SdlTextureHandle*>(texture.handle());
    if (handle->owner == this) return handle->texture;
    if (handle->owner) handle->owner->forget(handle);
    handle->texture = upload(handle->pixels);
    if (!handle->texture) return nullptr;
    handle->owner = this;
    handles_.insert(handle);
    return handle->texture;
}

void SdlRenderer::forget(SdlTextureHandle* handle) {
    // Draw what is batched with it while it still exists.
    if (handle->texture && handle->texture == batchTexture_) {
        flush();
        batchTexture_ = nullptr;
    }
    if (handle->texture) SDL_DestroyTexture(handle->texture);
    handle->texture = nullptr;
    handle->owner = nullptr;
    handles_.erase(handle);
}

}  // namespace engine::backend
