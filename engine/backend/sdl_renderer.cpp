// Draws the engine's triangles with SDL_RenderGeometry, batching runs that
// share a texture (on a software renderer upright quads are copied or
// filled instead), and owns the SDL textures it hands out.
#include "sdl_renderer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "triangle_check.h"

namespace engine::backend {

// A texture drawn by a renderer other than the one that made it (views are
// replaced while the texture cache lives on) is uploaded again from pixels
// read back from the old one: no copy of every texture's pixels waits in
// memory for that. A renderer that cannot read textures back keeps copies.
struct SdlTextureHandle {
    SdlRenderer* owner = nullptr;
    SDL_Texture* texture = nullptr;
    Image pixels;  // while no renderer holds the texture, or kept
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

bool sameColor(const Vertex& a, const Vertex& b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; }

// A texel edge from a texture coordinate, when the coordinate falls on one.
bool texelEdge(float t, int size, int& out) {
    float texel = t * float(size);
    out = int(std::lround(texel));
    return t >= 0 && t <= 1 && std::fabs(texel - float(out)) < 1e-3f;
}

// SDL's rasterizer drops the fraction of a vertex's position.
float pixelEdge(float x) { return std::floor(x); }

}  // namespace

SdlRenderer::SdlRenderer(SDL_Renderer* renderer, Size canvas, bool presents)
    : renderer_(renderer), canvas_(canvas), presents_(presents) {
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    SDL_RendererInfo info;
    const bool known = SDL_GetRendererInfo(renderer_, &info) == 0;
    software_ = known && (info.flags & SDL_RENDERER_SOFTWARE);
    readsBack_ = known && (info.flags & SDL_RENDERER_TARGETTEXTURE);
}

SdlRenderer::~SdlRenderer() {
    if (canvasTexture_) SDL_DestroyTexture(canvasTexture_);
    // SDL_DestroyRenderer frees every texture; the handles must not try
    // again, and keep what they show for the next renderer.
    for (SdlTextureHandle* h : handles_) {
        if (h->pixels.empty()) h->pixels = readBack(h->texture);
        h->owner = nullptr;
        h->texture = nullptr;
    }
    SDL_DestroyRenderer(renderer_);
}

Image SdlRenderer::readBack(SDL_Texture* texture) {
    Image out;
    int w = 0, h = 0;
    if (!texture || SDL_QueryTexture(texture, nullptr, nullptr, &w, &h) != 0 || w <= 0 || h <= 0) return out;
    flush();
    SDL_Texture* copy = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_TARGET, w, h);
    if (!copy) return out;
    // Mid-frame, the frame's target, scale and clip come back afterwards.
    SDL_Texture* previous = SDL_GetRenderTarget(renderer_);
    float sx = 1, sy = 1;
    SDL_RenderGetScale(renderer_, &sx, &sy);
    SDL_Rect clip{};
    const bool clipped = SDL_RenderIsClipEnabled(renderer_);
    SDL_RenderGetClipRect(renderer_, &clip);
    if (SDL_SetRenderTarget(renderer_, copy) == 0) {
        // An exact copy: no blending, no filtering, no tint.
        SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
        SDL_SetTextureScaleMode(texture, SDL_ScaleModeNearest);
        SDL_SetTextureColorMod(texture, 255, 255, 255);
        SDL_SetTextureAlphaMod(texture, 255);
        Image image{w, h, std::vector<uint8_t>(size_t(w) * size_t(h) * 4)};
        if (SDL_RenderCopy(renderer_, texture, nullptr, nullptr) == 0 &&
            SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, image.rgba.data(), w * 4) == 0)
            out = std::move(image);
        SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
        SDL_SetRenderTarget(renderer_, previous);
        SDL_RenderSetScale(renderer_, sx, sy);
        if (clipped) SDL_RenderSetClipRect(renderer_, &clip);
    }
    SDL_DestroyTexture(copy);
    return out;
}

void SdlRenderer::startFrame() {
    present();
    SDL_RenderSetClipRect(renderer_, nullptr);
    clipped_ = false;
    vertices_.clear();
    indices_.clear();
    rects_.clear();
    batchTexture_ = nullptr;
    callsThisFrame_ = 0;
}

bool SdlRenderer::useCanvas() {
    onCanvas_ = false;
    if (!presents_) return false;
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer_, &info) != 0 || !(info.flags & SDL_RENDERER_TARGETTEXTURE)) return false;
    // The letterboxed area in output pixels: the canvas is drawn at the
    // resolution it is shown at.
    SDL_Rect viewport;
    float sx = 1, sy = 1;
    SDL_RenderGetViewport(renderer_, &viewport);
    SDL_RenderGetScale(renderer_, &sx, &sy);
    int w = int(std::lround(viewport.w * sx)), h = int(std::lround(viewport.h * sy));
    if (w <= 0 || h <= 0) return false;
    if (!canvasTexture_ || w != canvasPixelsW_ || h != canvasPixelsH_) {
        if (canvasTexture_) SDL_DestroyTexture(canvasTexture_);
        canvasKept_ = false;
        canvasTexture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_TARGET, w, h);
        if (!canvasTexture_) return false;
        SDL_SetTextureBlendMode(canvasTexture_, SDL_BLENDMODE_NONE);
        SDL_SetTextureScaleMode(canvasTexture_, SDL_ScaleModeNearest);
        canvasPixelsW_ = w;
        canvasPixelsH_ = h;
    }
    if (SDL_SetRenderTarget(renderer_, canvasTexture_) != 0) {
        canvasKept_ = false;
        return false;
    }
    SDL_RenderSetScale(renderer_, float(w) / canvas_.width, float(h) / canvas_.height);
    onCanvas_ = true;
    return true;
}

void SdlRenderer::beginFrame(const Color4& clear) {
    startFrame();
    canvasKept_ = useCanvas();
    surfaceKept_ = !presents_;
    SDL_SetRenderDrawColor(renderer_, clear.r, clear.g, clear.b, clear.a);
    SDL_RenderClear(renderer_);
}

bool SdlRenderer::beginPartialFrame() {
    if (presents_ ? !canvasKept_ : !surfaceKept_) return false;
    startFrame();
    if (presents_ && !useCanvas()) {
        canvasKept_ = false;
        return false;
    }
    // A canvas made again (the window was resized) holds nothing yet.
    return !presents_ || canvasKept_;
}

void SdlRenderer::repaintArea(const engine::Rect& area, const Color4& clear) {
    flush();
    // Whole canvas points, top-left origin.
    SDL_Rect r{int(std::floor(area.minX())), int(std::floor(canvas_.height - area.maxY())),
               int(std::ceil(area.size.width)), int(std::ceil(area.size.height))};
    SDL_RenderSetClipRect(renderer_, &r);
    clip_ = r;
    clipped_ = true;
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, clear.r, clear.g, clear.b, clear.a);
    SDL_RenderFillRect(renderer_, &r);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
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
    const int count = checkedTriangleCount(vertices, vertexCount, indices, indexCount);
    if (count <= 0) return;

    if ((!indices_.empty() || !rects_.empty()) && sdlTexture != batchTexture_) flush();
    batchTexture_ = sdlTexture;
    // SDL's software triangle rasterizer is many times slower than its
    // blitter, and most of a frame is upright sprites, panels and gradient
    // backdrops.
    Rect rect;
    if (software_ && indices && vertexCount == 4 && count == 6 && asRect(sdlTexture, opaque, vertices, indices, rect)) {
        rect.at = indices_.size();
        rects_.push_back(rect);
        return;
    }
    for (int i = 0; i < vertexCount && opaque; ++i) opaque = vertices[i].a == 255;
    batchOpaque_ = (indices_.empty() || batchOpaque_) && opaque;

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

bool SdlRenderer::asRect(SDL_Texture* texture, bool textureOpaque, const Vertex* v, const int* indices,
                         Rect& out) const {
    // The corners must be those of an upright rectangle, each used once...
    float x0 = std::min({v[0].x, v[1].x, v[2].x, v[3].x}), x1 = std::max({v[0].x, v[1].x, v[2].x, v[3].x});
    float y0 = std::min({v[0].y, v[1].y, v[2].y, v[3].y}), y1 = std::max({v[0].y, v[1].y, v[2].y, v[3].y});
    if (!(x0 < x1 && y0 < y1)) return false;
    int corner[4];
    int seen = 0;
    for (int i = 0; i < 4; ++i) {
        bool right = v[i].x == x1, top = v[i].y == y1;
        if ((!right && v[i].x != x0) || (!top && v[i].y != y0)) return false;
        corner[i] = (right ? 1 : 0) | (top ? 2 : 0);
        seen |= 1 << corner[i];
    }
    if (seen != 15) return false;
    // ...and the two triangles must split it along a diagonal: each leaves
    // out one corner, and the two left out are opposite.
    int missing[2];
    for (int t = 0; t < 2; ++t) {
        int used = 0;
        for (int k = 0; k < 3; ++k) used |= 1 << corner[indices[t * 3 + k]];
        if (__builtin_popcount(used) != 3) return false;
        missing[t] = __builtin_ctz(~used & 15);
    }
    if ((missing[0] ^ missing[1]) != 3) return false;

    // One colour, or (untextured) a gradient along one axis.
    const Vertex* byCorner[4];
    for (int i = 0; i < 4; ++i) byCorner[corner[i]] = &v[i];
    const Vertex &bottomLeft = *byCorner[0], &bottomRight = *byCorner[1], &topLeft = *byCorner[2], &topRight = *byCorner[3];
    out.shade = Rect::Flat;
    out.color = {topLeft.r, topLeft.g, topLeft.b, topLeft.a};
    out.color2 = out.color;
    if (!sameColor(topLeft, topRight) || !sameColor(topLeft, bottomLeft) || !sameColor(topLeft, bottomRight)) {
        if (texture) return false;
        if (sameColor(topLeft, topRight) && sameColor(bottomLeft, bottomRight)) {
            out.shade = Rect::Vertical;
            out.color2 = {bottomLeft.r, bottomLeft.g, bottomLeft.b, bottomLeft.a};
        } else if (sameColor(topLeft, bottomLeft) && sameColor(topRight, bottomRight)) {
            out.shade = Rect::Horizontal;
            out.color2 = {topRight.r, topRight.g, topRight.b, topRight.a};
        } else {
            return false;
        }
    }

    // The texture must run along the axes and meet texel edges.
    out.flip = SDL_FLIP_NONE;
    if (texture) {
        int w = 0, h = 0;
        if (SDL_QueryTexture(texture, nullptr, nullptr, &w, &h) != 0) return false;
        float uLeft = 0, uRight = 0, vTop = 0, vBottom = 0;
        for (int i = 0; i < 4; ++i) {
            float& u = (corner[i] & 1) ? uRight : uLeft;
            float& t = (corner[i] & 2) ? vTop : vBottom;
            if (i == 0 || corner[i] == (corner[0] ^ 3)) {
                u = v[i].u;
                t = v[i].v;
            }
        }
        for (int i = 0; i < 4; ++i)
            if (v[i].u != ((corner[i] & 1) ? uRight : uLeft) || v[i].v != ((corner[i] & 2) ? vTop : vBottom))
                return false;
        int a, b, c, d;
        if (!texelEdge(uLeft, w, a) || !texelEdge(uRight, w, b) || !texelEdge(vTop, h, c) ||
            !texelEdge(vBottom, h, d) || a == b || c == d)
            return false;
        if (a > b) out.flip = SDL_RendererFlip(out.flip | SDL_FLIP_HORIZONTAL);
        if (c > d) out.flip = SDL_RendererFlip(out.flip | SDL_FLIP_VERTICAL);
        out.source = {std::min(a, b), std::min(c, d), std::abs(b - a), std::abs(d - c)};
    }
    // The engine's y grows upwards, the canvas's downwards. SDL places a
    // copy or fill itself, as it does when it spots such a quad among
    // triangles; gradient bands need whole pixels, covering what the
    // rasterizer would.
    out.dest = {x0, canvas_.height - y1, x1 - x0, y1 - y0};
    if (out.shade != Rect::Flat) {
        float left = pixelEdge(x0), right = pixelEdge(x1);
        float top = pixelEdge(canvas_.height - y1), bottom = pixelEdge(canvas_.height - y0);
        out.from = out.shade == Rect::Vertical ? top : left;
        out.to = out.shade == Rect::Vertical ? bottom : right;
        // Only the bands on the canvas are drawn: far-off edges cost nothing.
        left = std::max(left, 0.0f);
        top = std::max(top, 0.0f);
        right = std::min(right, canvas_.width);
        bottom = std::min(bottom, canvas_.height);
        out.dest = {left, top, right - left, bottom - top};
    }
    out.opaque = textureOpaque && out.color.a == 255 && out.color2.a == 255;
    return true;
}

void SdlRenderer::fillShaded(const Rect& rect) {
    // Bands of pixels that come out the same colour share one fill; the
    // colour is the one at the band's pixel centres, as the rasterizer does.
    bool vertical = rect.shade == Rect::Vertical;
    int first = int(vertical ? rect.dest.y : rect.dest.x);
    int end = first + int(vertical ? rect.dest.h : rect.dest.w);
    // Bands outside the area being repainted would be clipped away anyway.
    if (clipped_) {
        const int from = vertical ? clip_.y : clip_.x, to = from + (vertical ? clip_.h : clip_.w);
        first = std::max(first, from);
        end = std::min(end, to);
        if (first >= end) return;
    }
    const SDL_Color &a = rect.color, &b = rect.color2;
    auto colorAt = [&](int p) {
        float t = std::clamp((float(p) + 0.5f - rect.from) / (rect.to - rect.from), 0.0f, 1.0f);
        auto mix = [t](uint8_t x, uint8_t y) { return uint8_t(std::lround(float(x) + (float(y) - float(x)) * t)); };
        return SDL_Color{mix(a.r, b.r), mix(a.g, b.g), mix(a.b, b.b), mix(a.a, b.a)};
    };
    int start = first;
    SDL_Color c = colorAt(start);
    for (int p = first + 1; p <= end; ++p) {
        SDL_Color next = p < end ? colorAt(p) : c;
        if (p < end && next.r == c.r && next.g == c.g && next.b == c.b && next.a == c.a) continue;
        SDL_FRect band = vertical ? SDL_FRect{rect.dest.x, float(start), rect.dest.w, float(p - start)}
                                  : SDL_FRect{float(start), rect.dest.y, float(p - start), rect.dest.h};
        SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, c.a);
        SDL_RenderFillRectF(renderer_, &band);
        start = p;
        c = next;
    }
}

void SdlRenderer::drawRect(const Rect& rect) {
    if (rect.dest.w <= 0 || rect.dest.h <= 0) return;
    SDL_BlendMode mode = rect.opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND;
    const SDL_Color& c = rect.color;
    if (!batchTexture_) {
        SDL_SetRenderDrawBlendMode(renderer_, mode);
        if (rect.shade != Rect::Flat) return fillShaded(rect);
        SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, c.a);
        SDL_RenderFillRectF(renderer_, &rect.dest);
        return;
    }
    SDL_SetTextureBlendMode(batchTexture_, mode);
    SDL_SetTextureColorMod(batchTexture_, c.r, c.g, c.b);
    SDL_SetTextureAlphaMod(batchTexture_, c.a);
    if (rect.flip == SDL_FLIP_NONE) SDL_RenderCopyF(renderer_, batchTexture_, &rect.source, &rect.dest);
    else SDL_RenderCopyExF(renderer_, batchTexture_, &rect.source, &rect.dest, 0, nullptr, rect.flip);
    SDL_SetTextureColorMod(batchTexture_, 255, 255, 255);
    SDL_SetTextureAlphaMod(batchTexture_, 255);
}

void SdlRenderer::drawGeometry(size_t from, size_t to) {
    if (from >= to) return;
    // Blending an opaque source gives the source itself; copying it is
    // the same picture for far less work in the software renderer.
    SDL_BlendMode mode = batchOpaque_ ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND;
    if (batchTexture_) SDL_SetTextureBlendMode(batchTexture_, mode);
    else SDL_SetRenderDrawBlendMode(renderer_, mode);
    SDL_RenderGeometry(renderer_, batchTexture_, vertices_.data(), int(vertices_.size()), indices_.data() + from,
                       int(to - from));
}

void SdlRenderer::flush() {
    if (!indices_.empty() || !rects_.empty()) {
        size_t done = 0;
        for (const Rect& rect : rects_) {
            drawGeometry(done, rect.at);
            done = rect.at;
            drawRect(rect);
        }
        drawGeometry(done, indices_.size());
        ++callsThisFrame_;
    }
    vertices_.clear();
    indices_.clear();
    rects_.clear();
}

void SdlRenderer::endFrame() {
    flush();
    SDL_RenderSetClipRect(renderer_, nullptr);
    clipped_ = false;
    if (onCanvas_) {
        onCanvas_ = false;
        copyCanvasToOutput();
    }
    callsLastFrame_ = callsThisFrame_;
    SDL_RenderFlush(renderer_);
    if (presents_) framePending_ = true;
}

void SdlRenderer::copyCanvasToOutput() {
    SDL_SetRenderTarget(renderer_, nullptr);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    SDL_Rect whole{0, 0, int(canvas_.width), int(canvas_.height)};
    SDL_RenderCopy(renderer_, canvasTexture_, nullptr, &whole);
}

bool SdlRenderer::showKept() {
    if (!presents_ || !canvasKept_ || !canvasTexture_) return false;
    copyCanvasToOutput();
    SDL_RenderFlush(renderer_);
    framePending_ = false;
    SDL_RenderPresent(renderer_);
    return true;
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
    auto* handle = new SdlTextureHandle{this, t, readsBack_ ? Image() : image, allOpaque(image)};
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
    if (handle->owner) {
        if (handle->pixels.empty()) handle->pixels = handle->owner->readBack(handle->texture);
        handle->owner->forget(handle);
    }
    handle->texture = upload(handle->pixels);
    if (!handle->texture) return nullptr;
    handle->owner = this;
    handles_.insert(handle);
    if (readsBack_) handle->pixels = Image();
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
