// A steady frame (actions, timers, drawing) allocates nothing on the heap.
#include <atomic>
#include <cstdlib>
#include <new>

#include "engine/action.h"
#include "engine/label.h"
#include "engine/sprite.h"
#include "engine_fixture.h"

// The replaced operators pair malloc with free on purpose; GCC cannot see that.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace {
// Replaces the global operator new and delete for the whole program and counts allocations while a
// flag is set. The test builds a busy scene, lets it run for ten steps, then counts over sixty
// more and expects zero.
std::atomic<bool> counting{false};
std::atomic<long> allocations{0};
}  // namespace

void* operator new(std::size_t size) {
    if (counting) ++allocations;
    // malloc(0) may return null, which would look like a failure here, so an empty request asks
    // for one byte.
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    if (counting) ++allocations;
    return std::malloc(size ? size : 1);
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

using namespace engine;

namespace {

// Counts draw calls without keeping them, so it allocates nothing itself.
class CountingRenderer : public Renderer {
public:
    Size surfaceSize() const override { return {400, 800}; }
    void beginFrame(const Color4&) override {}
    void drawTriangles(const Texture*, const Vertex*, int, const int*, int) override { ++calls; }
    void endFrame() override {}
    bool readPixels(Image&) override { return false; }
    Texture* createTexture(const Image& image, const std::string& file) override {
        return new Texture(image.width, image.height, nullptr, file);
    }
    long calls = 0;
};

class CountingView : public View {
public:
    Size frameSize() const override { return {400, 800}; }
    Renderer& renderer() override { return renderer_; }
    bool pollEvents() override { return true; }
    CountingRenderer renderer_;
};

TEST(FrameAllocation, SteadyFramesAllocateNothing) {
    auto& director = Director::instance();
    director.reset();
    auto view = std::make_unique<CountingView>();
    // Moving the unique_ptr hands over ownership but leaves the view where it is, so this
    // reference stays valid.
    CountingRenderer& renderer = view->renderer_;
    director.setView(std::move(view));
    Scene* scene = Scene::create();
    director.runWithScene(scene);
    Image pixels{8, 8, std::vector<uint8_t>(8 * 8 * 4, 255)};
    for (int i = 0; i < 50; ++i) {
        Sprite* s = Sprite::createWithTexture(TextureCache::instance().addImage(pixels, "p.png"));
        // A cycle lasts 0.4 s, so the measured second also includes restarts of the repeat.
        s->runAction(RepeatForever::create(
            Sequence::create({MoveBy::create(0.1f, {1, 0}), FadeTo::create(0.1f, 10), MoveBy::create(0.1f, {-1, 0}),
                              FadeTo::create(0.1f, 255)})));
        scene->addChild(s, i % 3);
    }
    DrawNode* dots = DrawNode::create();
    dots->drawDot({10, 10}, 5, {255, 0, 0, 255});
    scene->addChild(dots);
    scene->addChild(LayerGradient::create({0, 0, 0, 255}, {255, 255, 255, 255}, {0, -1}), -1);
    int ticks = 0;
    scene->schedule([&](float) { ++ticks; }, 0.05f, "tick");
    for (int i = 0; i < 10; ++i) director.step(1.0 / 60);  // warm up buffers

    // The setup and warm-up stay out of the count, and counting ends before the checks because the
    // test framework may allocate.
    allocations = 0;
    counting = true;
    for (int i = 0; i < 60; ++i) director.step(1.0 / 60);
    counting = false;
    EXPECT_EQ(allocations, 0);
    // Guards against a hollow pass: 70 steps give about 23 ticks at 0.05 s.
    EXPECT_GT(ticks, 10);
    // 60 * 50 is one draw call per sprite in each measured step. The warm-up steps count here too.
    EXPECT_GT(renderer.calls, 60 * 50);
    director.reset();
}

}  // namespace
