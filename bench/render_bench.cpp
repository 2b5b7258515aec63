// Cost of drawing sprites through the scene graph and the SDL renderer,
// against the same triangles handed straight to SDL_RenderGeometry on an
// identical offscreen target (one call, no engine in between).
#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/director.h"
#include "engine/sprite.h"
#include "engine_backend/backend.h"

namespace {

constexpr int kW = 540, kH = 960, kSpriteSide = 8;

engine::Image spriteImage() {
    engine::Image img;
    img.width = img.height = kSpriteSide;
    for (int i = 0; i < kSpriteSide * kSpriteSide; ++i)
        img.rgba.insert(img.rgba.end(), {uint8_t(40 + i), 200, uint8_t(255 - i), 255});
    return img;
}

// n sprites sharing one texture, scattered over the canvas, some turned and faded.
engine::Scene* buildScene(int n) {
    auto& director = engine::Director::instance();
    director.reset();
    director.setView(engine::backend::makeOffscreenView(kW, kH));
    engine::Texture* texture = engine::TextureCache::instance().addImage(spriteImage(), "bench-sprite");
    auto* scene = engine::Scene::create();
    uint32_t seed = 12345;
    auto next = [&seed](uint32_t range) {
        seed = seed * 1664525u + 1013904223u;
        return float((seed >> 8) % range);
    };
    for (int i = 0; i < n; ++i) {
        auto* s = engine::Sprite::createWithTexture(texture);
        s->setPosition(next(kW), next(kH));
        s->setRotation(next(360));
        s->setOpacity(uint8_t(128 + next(128)));
        scene->addChild(s);
    }
    director.runWithScene(scene);
    engine::AutoreleasePool::current().drain();
    return scene;
}

// Keeps the triangles the scene graph emits, converted as the SDL renderer does.
class RecordingRenderer : public engine::Renderer {
public:
    engine::Size surfaceSize() const override { return {kW, kH}; }
    void beginFrame(const engine::Color4&) override {}
    void drawTriangles(const engine::Texture*, const engine::Vertex* v, int vertexCount, const int* idx,
                       int indexCount) override {
        int base = int(vertices.size());
        for (int i = 0; i < vertexCount; ++i)
            vertices.push_back({{v[i].x, kH - v[i].y}, {v[i].r, v[i].g, v[i].b, v[i].a}, {v[i].u, v[i].v}});
        for (int i = 0; i < indexCount; ++i) indices.push_back(base + idx[i]);
    }
    void endFrame() override {}
    bool readPixels(engine::Image&) override { return false; }
    engine::Texture* createTexture(const engine::Image&, const std::string&) override { return nullptr; }
    std::vector<SDL_Vertex> vertices;
    std::vector<int> indices;
};

void BM_SceneGraph(benchmark::State& state) {
    engine::Scene* scene = buildScene(int(state.range(0)));
    auto& renderer = engine::Director::instance().getView()->renderer();
    for (auto _ : state) {
        renderer.beginFrame({0, 0, 0, 255});
        scene->visit(renderer, engine::Affine(), 1.0f);
        renderer.endFrame();
    }
    state.counters["draw_calls"] = renderer.drawCallsLastFrame();
    state.SetItemsProcessed(state.iterations() * state.range(0));
    engine::Director::instance().reset();
}

void BM_RawGeometry(benchmark::State& state) {
    RecordingRenderer recorded;
    buildScene(int(state.range(0)))->visit(recorded, engine::Affine(), 1.0f);
    engine::Director::instance().reset();

    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_Renderer* sdl = SDL_CreateSoftwareRenderer(surface);
    engine::Image img = spriteImage();
    SDL_Texture* texture = SDL_CreateTexture(sdl, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, img.width, img.height);
    SDL_UpdateTexture(texture, nullptr, img.rgba.data(), img.width * 4);
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
    for (auto _ : state) {
        SDL_SetRenderDrawColor(sdl, 0, 0, 0, 255);
        SDL_RenderClear(sdl);
        SDL_RenderGeometry(sdl, texture, recorded.vertices.data(), int(recorded.vertices.size()),
                           recorded.indices.data(), int(recorded.indices.size()));
        SDL_RenderFlush(sdl);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    SDL_DestroyRenderer(sdl);
    SDL_FreeSurface(surface);
}

BENCHMARK(BM_RawGeometry)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SceneGraph)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
