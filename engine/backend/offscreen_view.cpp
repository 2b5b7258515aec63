// A view that draws into an RGBA32 surface in memory with SDL's software
// renderer; needs no display, so tests and the headless demo use it.
#include <SDL.h>

#include <memory>

#include "engine_backend/backend.h"
#include "sdl_renderer.h"

namespace engine::backend {

namespace {

class OffscreenView : public View {
public:
    OffscreenView(SDL_Surface* surface, std::unique_ptr<SdlRenderer> renderer)
        : surface_(surface), renderer_(std::move(renderer)) {}
    ~OffscreenView() override {
        renderer_.reset();  // the renderer draws into the surface: it goes first
        SDL_FreeSurface(surface_);
    }
    Size frameSize() const override { return renderer_->surfaceSize(); }
    Renderer& renderer() override { return *renderer_; }
    bool pollEvents() override { return true; }

private:
    SDL_Surface* surface_;
    std::unique_ptr<SdlRenderer> renderer_;
};

}  // namespace

std::unique_ptr<View> makeOffscreenView(int width, int height) {
    if (width <= 0 || height <= 0 || int64_t(width) * height > kMaxImagePixels) return nullptr;
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
    if (!surface) return nullptr;
    SDL_Renderer* sdl = SDL_CreateSoftwareRenderer(surface);
    if (!sdl) {
        SDL_FreeSurface(surface);
        return nullptr;
    }
    auto renderer = std::make_unique<SdlRenderer>(sdl, Size(float(width), float(height)), false);
    return std::make_unique<OffscreenView>(surface, std::move(renderer));
}

}  // namespace engine::backend
