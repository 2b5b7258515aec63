// The engine's Renderer on top of an SDL_Renderer, shared by the window and
// the offscreen view. Private to the engine library.
#pragma once

#include <SDL.h>

#include <unordered_set>
#include <vector>

#include "engine/renderer.h"

namespace engine::backend {

struct SdlTextureHandle;

class SdlRenderer : public Renderer {
public:
    // Takes ownership of renderer. canvas is the drawing size in points.
    // presents: a window renderer whose frames are shown by present().
    SdlRenderer(SDL_Renderer* renderer, Size canvas, bool presents);
    ~SdlRenderer() override;
    SdlRenderer(const SdlRenderer&) = delete;
    SdlRenderer& operator=(const SdlRenderer&) = delete;

    Size surfaceSize() const override { return canvas_; }
    void beginFrame(const Color4& clear) override;
    // An offscreen surface keeps its pixels; a window's frames are drawn
    // into a canvas texture that keeps them and is copied to the window.
    bool beginPartialFrame() override;
    void repaintArea(const engine::Rect& area, const Color4& clear) override;
    void drawTriangles(const Texture* texture, const Vertex* vertices, int vertexCount,
                       const int* indices, int indexCount) override;
    // Flushes; a window frame stays in the back buffer until present() so
    // that readPixels can still see it.
    void endFrame() override;
    bool readPixels(Image& out) override;
    Texture* createTexture(const Image& image, const std::string& file) override;
    // Counts runs of one texture, however many SDL calls a run takes.
    int drawCallsLastFrame() const override { return callsLastFrame_; }

    // Shows the finished frame of a window renderer (no-op when none waits).
    void present();
    // Shows the last whole frame again from the kept canvas, letterboxed
    // for the output's size now; false when no canvas is kept.
    bool showKept();
    SDL_Renderer* sdl() const { return renderer_; }

    // Texture bookkeeping used by the handles.
    void forget(SdlTextureHandle* handle);

private:
    // An axis-aligned quad the software renderer copies or fills instead of
    // rasterizing, waiting at its place in the batch.
    struct Rect {
        enum Shade { Flat, Vertical, Horizontal };
        size_t at;  // the number of batched indices drawn before it
        SDL_Rect source;
        SDL_FRect dest;
        SDL_Color color;  // of the top or left edge when shaded
        SDL_Color color2;  // of the bottom or right edge
        float from, to;  // the shaded edges in canvas pixels
        Shade shade;
        SDL_RendererFlip flip;
        bool opaque;
    };
    bool asRect(SDL_Texture* texture, bool textureOpaque, const Vertex* v, const int* indices, Rect& out) const;
    void drawRect(const Rect& rect);
    void fillShaded(const Rect& rect);
    void drawGeometry(size_t from, size_t to);
    void flush();
    void startFrame();
    bool useCanvas();
    void copyCanvasToOutput();
    SDL_Texture* textureFor(const Texture& texture);
    SDL_Texture* upload(const Image& image);
    // A texture's pixels as RGBA; empty on failure.
    Image readBack(SDL_Texture* texture);

    SDL_Renderer* renderer_;
    Size canvas_;
    bool presents_;
    bool software_ = false, readsBack_ = false;
    bool framePending_ = false;
    // The window's canvas, in output pixels; it holds the last whole frame
    // once canvasKept_ is set.
    SDL_Texture* canvasTexture_ = nullptr;
    int canvasPixelsW_ = 0, canvasPixelsH_ = 0;
    bool canvasKept_ = false, onCanvas_ = false, surfaceKept_ = false;
    // The area a partial frame is repainting, in canvas points.
    SDL_Rect clip_{};
    bool clipped_ = false;
    std::vector<SDL_Vertex> vertices_;
    std::vector<int> indices_;
    std::vector<Rect> rects_;
    SDL_Texture* batchTexture_ = nullptr;
    bool batchOpaque_ = false;
    int callsThisFrame_ = 0, callsLastFrame_ = 0;
    std::unordered_set<SdlTextureHandle*> handles_;
};

}  // namespace engine::backend
