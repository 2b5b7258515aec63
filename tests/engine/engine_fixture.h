// A recording renderer, a fake view and a fixture that gives each test a
// fresh director with a running scene, without SDL.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "engine/director.h"
#include "engine/services.h"

namespace enginetest {

struct DrawCall {
    const engine::Texture* texture;
    std::vector<engine::Vertex> vertices;
    std::vector<int> indices;
};

class RecordingRenderer : public engine::Renderer {
public:
    explicit RecordingRenderer(engine::Size size) : size_(size) {}
    engine::Size surfaceSize() const override { return size_; }
    void beginFrame(const engine::Color4& clear) override {
        clear_ = clear;
        frame_.clear();
        ++frames_;
    }
    void drawTriangles(const engine::Texture* texture, const engine::Vertex* vertices, int vertexCount,
                       const int* indices, int indexCount) override {
        frame_.push_back({texture, {vertices, vertices + vertexCount}, {indices, indices + indexCount}});
    }
    void endFrame() override { last_ = frame_; }
    bool readPixels(engine::Image& out) override;
    engine::Texture* createTexture(const engine::Image& image, const std::string& file) override {
        ++texturesMade_;
        return new engine::Texture(image.width, image.height, nullptr, file);
    }

    // Calls of the last finished frame.
    const std::vector<DrawCall>& lastFrame() const { return last_; }
    int frames() const { return frames_; }
    int texturesMade() const { return texturesMade_; }
    engine::Color4 clearColor() const { return clear_; }
    bool failReads = false;

private:
    engine::Size size_;
    engine::Color4 clear_;
    std::vector<DrawCall> frame_, last_;
    int frames_ = 0, texturesMade_ = 0;
};

class FakeView : public engine::View {
public:
    explicit FakeView(engine::Size size) : size_(size), renderer_(size) {}
    engine::Size frameSize() const override { return size_; }
    engine::Renderer& renderer() override { return renderer_; }
    bool pollEvents() override { return true; }
    RecordingRenderer& recorder() { return renderer_; }

private:
    engine::Size size_;
    RecordingRenderer renderer_;
};

// Fresh director with a 400 x 800 fake view and a running, empty scene.
class EngineTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    engine::Director& director() { return engine::Director::instance(); }
    engine::Scene* scene() { return director().getRunningScene(); }
    RecordingRenderer& renderer() { return view_->recorder(); }
    // Steps the director through `seconds` in frames of `frame`; the last
    // frame takes what is left.
    void advance(double seconds, double frame = 1.0 / 60.0);

    FakeView* view_ = nullptr;
};

}  // namespace enginetest
