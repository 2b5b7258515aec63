// Cost of drawing a mixed scene (sprites, labels, dots) through the scene
// graph and the SDL renderer, against the same triangles handed straight to
// SDL_RenderGeometry on an identical offscreen target: one call per run of
// triangles that share a texture, the fewest any renderer could make.
#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/director.h"
#include "engine/label.h"
#include "engine/services.h"
#include "engine/sprite.h"
#include "engine_backend/backend.h"

namespace {

// Measures a scene graph traversal with real drawing against a replay of the triangles that such a
// traversal emits. Both benchmarks reset the shared Director, install the text rasterizer and a
// view, and then call buildScene, which hands the scene to the Director. The replay side installs
// a view whose renderer stores triangles instead of drawing them, visits the scene outside the
// timed loop and passes the stored runs to SDL inside it. Each benchmark resets the Director again
// at its end.
constexpr int kW = 540, kH = 960, kSpriteSide = 8;

engine::Image spriteImage() {
    engine::Image img;
    img.width = img.height = kSpriteSide;
    for (int i = 0; i < kSpriteSide * kSpriteSide; ++i)
        img.rgba.insert(img.rgba.end(), {uint8_t(40 + i), 200, uint8_t(255 - i), 255});
    return img;
}

void installText() {
    engine::FileUtils::instance().setSearchPaths({BRINDLE_ASSETS_DIR});
    if (!engine::textRasterizer()) engine::setTextRasterizer(engine::backend::makeTtfRasterizer());
}

// n nodes over the canvas, some turned and faded: of every ten, eight
// sprites sharing one texture, one short label and one dot.
engine::Scene* buildScene(int n) {
    auto& director = engine::Director::instance();
    engine::Texture* texture = engine::TextureCache::instance().addImage(spriteImage(), "bench-sprite");
    auto* scene = engine::Scene::create();
    uint32_t seed = 12345;
    auto next = [&seed](uint32_t range) {
        // The fixed seed repeats the same sequence on each build, so both benchmarks get the same
        // layout for the same n. The arithmetic wraps at 32 bits, and the shift drops the low
        // bits, which are the least random in a generator of this kind.
        seed = seed * 1664525u + 1013904223u;
        return float((seed >> 8) % range);
    };
    for (int i = 0; i < n; ++i) {
        engine::Node* node;
        // Labels fall on i = 8, 18, 28 and so on, and i % 100 leaves only ten different texts, 8
        // to 98, however large n is.
        if (i % 10 == 8) {
            node = engine::Label::createWithTTF(std::to_string(i % 100), "fonts/msyh.ttf", 14);
        } else if (i % 10 == 9) {
            auto* dots = engine::DrawNode::create();
            dots->drawDot({0, 0}, 4, engine::Color4(250, 220, 90, 255));
            node = dots;
        } else {
            node = engine::Sprite::createWithTexture(texture);
        }
        node->setPosition(next(kW), next(kH));
        node->setRotation(next(360));
        node->setOpacity(uint8_t(128 + next(128)));
        scene->addChild(node);
    }
    director.runWithScene(scene);
    // The director gets the scene before the pool is drained; callers use the returned pointer
    // only until they call director.reset().
    engine::AutoreleasePool::current().drain();
    return scene;
}

// Keeps the triangles the scene graph emits, converted as the SDL renderer
// does, as runs per texture; its textures are plain SDL textures of its own.
class RecordingRenderer : public engine::Renderer {
public:
    explicit RecordingRenderer(SDL_Renderer* sdl) : sdl_(sdl) {}
    engine::Size surfaceSize() const override { return {kW, kH}; }
    // Does not clear runs: triangles from successive visits pile up until the caller clears them.
    void beginFrame(const engine::Color4&) override {}
    void drawTriangles(const engine::Texture* texture, const engine::Vertex* v, int vertexCount, const int* idx,
                       int indexCount) override {
        SDL_Texture* t = texture ? static_cast<SDL_Texture*>(texture->handle()) : nullptr;
        // Only neighbouring batches with the same texture are merged, which keeps the drawing
        // order. Batches with textures A, A, B, A give three runs, and a null texture counts as
        // one of its own.
        if (runs.empty() || runs.back().texture != t) runs.push_back({t, {}, {}});
        Run& run = runs.back();
        int base = int(run.vertices.size());
        // The y axis is flipped for SDL, whose origin is at the top: y = 0 becomes 960.
        for (int i = 0; i < vertexCount; ++i)
            run.vertices.push_back({{v[i].x, kH - v[i].y}, {v[i].r, v[i].g, v[i].b, v[i].a}, {v[i].u, v[i].v}});
        // Indices arrive relative to their own batch. If the run already holds 4 vertices, 0, 1, 2
        // become 4, 5, 6.
        for (int i = 0; i < indexCount; ++i) run.indices.push_back(base + idx[i]);
    }
    void endFrame() override {}
    bool readPixels(engine::Image&) override { return false; }
    engine::Texture* createTexture(const engine::Image& img, const std::string& file) override {
        SDL_Texture* t = SDL_CreateTexture(sdl_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, img.width, img.height);
        SDL_UpdateTexture(t, nullptr, img.rgba.data(), img.width * 4);
        SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
        auto* texture = new engine::Texture(img.width, img.height, t, file);
        texture->destroyHandle = [](void* h) { SDL_DestroyTexture(static_cast<SDL_Texture*>(h)); };
        return texture;
    }
    struct Run {
        SDL_Texture* texture;
        std::vector<SDL_Vertex> vertices;
        std::vector<int> indices;
    };
    std::vector<Run> runs;

private:
    SDL_Renderer* sdl_;
};

class RecordingView : public engine::View {
public:
    explicit RecordingView(SDL_Renderer* sdl) : renderer_(sdl) {}
    engine::Size frameSize() const override { return {kW, kH}; }
    engine::Renderer& renderer() override { return renderer_; }
    bool pollEvents() override { return true; }
    RecordingRenderer renderer_;
};

void BM_SceneGraph(benchmark::State& state) {
    auto& director = engine::Director::instance();
    director.reset();
    installText();
    director.setView(engine::backend::makeOffscreenView(kW, kH));
    engine::Scene* scene = buildScene(int(state.range(0)));
    auto& renderer = director.getView()->renderer();
    for (auto _ : state) {
        renderer.beginFrame({0, 0, 0, 255});
        scene->visit(renderer, engine::Affine(), 1.0f);
        renderer.endFrame();
    }
    state.counters["draw_calls"] = renderer.drawCallsLastFrame();
    state.SetItemsProcessed(state.iterations() * state.range(0));
    director.reset();
}

void BM_RawGeometry(benchmark::State& state) {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_Renderer* sdl = SDL_CreateSoftwareRenderer(surface);
    // Triangles without a texture take their blend mode from the renderer, so the faded dots need
    // this; textured ones use the mode set in createTexture.
    SDL_SetRenderDrawBlendMode(sdl, SDL_BLENDMODE_BLEND);
    auto& director = engine::Director::instance();
    director.reset();
    installText();
    auto view = std::make_unique<RecordingView>(sdl);
    // setView takes over the view, so this plain pointer keeps access to the recording; it is not
    // used after the reset below.
    RecordingView* recording = view.get();
    director.setView(std::move(view));
    buildScene(int(state.range(0)))->visit(recording->renderer_, engine::Affine(), 1.0f);
    // The first visit made the label textures: record one clean frame.
    recording->renderer_.runs.clear();
    director.getRunningScene()->visit(recording->renderer_, engine::Affine(), 1.0f);
    const auto& runs = recording->renderer_.runs;
    for (auto _ : state) {
        SDL_SetRenderDrawColor(sdl, 0, 0, 0, 255);
        SDL_RenderClear(sdl);
        for (const auto& run : runs)
            SDL_RenderGeometry(sdl, run.texture, run.vertices.data(), int(run.vertices.size()), run.indices.data(),
                               int(run.indices.size()));
        // SDL may queue render commands; flushing makes the rasterising happen inside the
        // iteration being timed.
        SDL_RenderFlush(sdl);
    }
    state.counters["draw_calls"] = double(runs.size());
    // Counts nodes, not triangles, so items per second can be compared between the two benchmarks
    // and between sizes.
    state.SetItemsProcessed(state.iterations() * state.range(0));
    director.reset();  // its textures go while the SDL renderer still exists
    SDL_DestroyRenderer(sdl);
    SDL_FreeSurface(surface);
}

BENCHMARK(BM_RawGeometry)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SceneGraph)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
