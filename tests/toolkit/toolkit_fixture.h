// A headless stage for the toolkit tests: a fake view of a chosen size
// whose renderer only records, a running scene to put nodes in, frame
// stepping at 60 fps and a random source that replays given values.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <ostream>
#include <vector>

#include "engine/director.h"
#include "engine/renderer.h"
#include "engine/services.h"
#include "engine/sprite.h"

namespace engine {
// Readable colours in failure messages.
inline void PrintTo(const Color3& c, std::ostream* os) {
    *os << "(" << int(c.r) << ", " << int(c.g) << ", " << int(c.b) << ")";
}
}  // namespace engine

namespace toolkit_test {

class RecordingRenderer : public engine::Renderer {
public:
    explicit RecordingRenderer(engine::Size size) : size_(size) {}
    engine::Size surfaceSize() const override { return size_; }
    void beginFrame(const engine::Color4&) override { ++frames; }
    void drawTriangles(const engine::Texture*, const engine::Vertex*, int, const int*,
                       int) override {}
    void endFrame() override {}
    bool readPixels(engine::Image&) override { return false; }
    engine::Texture* createTexture(const engine::Image& image, const std::string& file) override {
        return new engine::Texture(image.width, image.height, nullptr, file);
    }
    int frames = 0;

private:
    engine::Size size_;
};

class FakeView : public engine::View {
public:
    FakeView(float w, float h) : size_(w, h), renderer_(size_) {}
    engine::Size frameSize() const override { return size_; }
    engine::Renderer& renderer() override { return renderer_; }
    bool pollEvents() override { return true; }

private:
    engine::Size size_;
    RecordingRenderer renderer_;
};

class ReplayRandom : public engine::RandomSource {
public:
    explicit ReplayRandom(std::vector<uint32_t> values) : values_(std::move(values)) {}
    uint32_t next() override { return values_.empty() ? 0 : values_[pos_++ % values_.size()]; }

private:
    std::vector<uint32_t> values_;
    size_t pos_ = 0;
};

inline void useWindow(float w, float h) {
    engine::Director::instance().reset();
    engine::Director::instance().setView(std::make_unique<FakeView>(w, h));
}

inline void replayRandom(std::vector<uint32_t> values) {
    engine::setRandomSource(std::make_shared<ReplayRandom>(std::move(values)));
}

constexpr double kFrame = 1.0 / 60.0;

inline void stepFrames(int n) {
    for (int i = 0; i < n; ++i) engine::Director::instance().step(kFrame);
}

// A 1080 x 1920 window running an empty scene.
class StageTest : public ::testing::Test {
protected:
    void SetUp() override {
        useWindow(1080, 1920);
        scene = engine::Scene::create();
        engine::Director::instance().runWithScene(scene);
    }
    void TearDown() override {
        engine::setRandomSource(nullptr);
        engine::Director::instance().reset();
    }
    engine::Scene* scene = nullptr;
};

}  // namespace toolkit_test
