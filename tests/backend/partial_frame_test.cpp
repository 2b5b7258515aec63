// Repainting only the areas that changed leaves the same picture as
// drawing the whole frame, on the offscreen view and in a window.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "engine/action.h"
#include "engine/director.h"
#include "engine/sprite.h"
#include "engine_backend/backend.h"

namespace {

using namespace engine;

constexpr int kW = 180, kH = 320;

struct ViewCase {
    const char* name;
    std::function<std::unique_ptr<View>()> make;
    bool windowInMemory;  // the window's own pixels can be read back
};

void PrintTo(const ViewCase& c, std::ostream* os) { *os << c.name; }

// The pixels of the newest window's centre kW x kH (the canvas in its
// letterbox), as RGBA.
Image windowPixels() {
    SDL_Window* newest = nullptr;
    for (Uint32 id = 1; id < 1000; ++id)
        if (SDL_Window* w = SDL_GetWindowFromID(id)) newest = w;
    SDL_Surface* shown = newest ? SDL_GetWindowSurface(newest) : nullptr;
    SDL_Surface* rgba = shown ? SDL_ConvertSurfaceFormat(shown, SDL_PIXELFORMAT_RGBA32, 0) : nullptr;
    Image img;
    if (!rgba || rgba->w < kW || rgba->h < kH) return img;
    img.width = kW;
    img.height = kH;
    const int left = (rgba->w - kW) / 2, top = (rgba->h - kH) / 2;
    for (int y = top; y < top + kH; ++y) {
        const auto* row = static_cast<const uint8_t*>(rgba->pixels) + y * rgba->pitch + left * 4;
        img.rgba.insert(img.rgba.end(), row, row + kW * 4);
    }
    SDL_FreeSurface(rgba);
    return img;
}

long differingBytes(const Image& a, const Image& b) {
    if (a.width != b.width || a.height != b.height) return -1;
    long n = 0;
    for (size_t i = 0; i < a.rgba.size(); ++i) n += a.rgba[i] != b.rgba[i];
    return n;
}

class PartialFrames : public ::testing::TestWithParam<ViewCase> {
protected:
    void SetUp() override {
        ASSERT_TRUE(backend::initVideo(true));
        Director::instance().reset();
        Director::instance().setView(GetParam().make());
        ASSERT_NE(Director::instance().getView(), nullptr);
    }
    void TearDown() override { Director::instance().reset(); }

    static Sprite* solid(Color3 c, float w, float h, float x, float y) {
        auto* s = Sprite::create();
        s->setTextureRect(Rect(0, 0, w, h));
        s->setColor(c);
        s->setPosition(x, y);
        return s;
    }
    static Image read() {
        Image img;
        EXPECT_TRUE(Director::instance().getView()->renderer().readPixels(img));
        return img;
    }
};

TEST_P(PartialFrames, MovingNodesLeaveNoTrailsAndTouchNothingElse) {
    auto& director = Director::instance();
    Scene* scene = Scene::create();
    // Partly see-through, so what lies under it (the clear colour) counts too.
    scene->addChild(LayerGradient::create({20, 40, 90, 255}, {200, 120, 40, 120}, {0, -1}), -1);
    Image checker{8, 8, std::vector<uint8_t>(8 * 8 * 4)};
    for (size_t i = 0; i < checker.rgba.size(); i += 4) {
        bool on = ((i / 4) % 8 + (i / 32)) % 2 == 0;
        checker.rgba[i] = on ? 250 : 10;
        checker.rgba[i + 1] = 90;
        checker.rgba[i + 2] = on ? 10 : 250;
        checker.rgba[i + 3] = on ? 255 : 128;
    }
    Sprite* tile = Sprite::createWithTexture(TextureCache::instance().addImage(checker, "checker"));
    tile->setScale(4);
    tile->setPosition(120, 240);
    scene->addChild(tile);
    Sprite* mover = solid({255, 255, 255}, 30, 14, 20, 40);
    mover->setOpacity(180);
    scene->addChild(mover, 2);
    DrawNode* dots = DrawNode::create();
    dots->drawDot({90, 160}, 12, {0, 255, 0, 200});
    scene->addChild(dots, 1);
    director.runWithScene(scene);
    director.step(1.0 / 60);

    mover->runAction(MoveBy::create(0.5f, {110, 190}));
    tile->runAction(RotateBy::create(0.5f, 70));
    dots->runAction(ScaleTo::create(0.5f, 1.4f));
    View* view = director.getView();
    view->present();
    for (int i = 0; i < 20; ++i) {
        director.step(1.0 / 60);
        ASSERT_FALSE(director.repaintedAreas().empty()) << "frame " << i << " was drawn whole";
        // Now and then a frame is drawn but never shown (the loop ended,
        // a present was skipped): the next copy must not take only its own
        // areas. The last such frame is the one before the picture is read.
        if (i != 3 && i != 10 && i != 18) {
            view->present();
            // A copy of the repainted areas alone puts them where they belong.
            if (GetParam().windowInMemory) {
                ASSERT_EQ(differingBytes(windowPixels(), read()), 0) << "frame " << i << " as shown";
            }
        }
    }
    Image partial = read();
    Image shown = GetParam().windowInMemory ? windowPixels() : Image();

    director.drawFrame();
    Image whole = read();
    EXPECT_EQ(differingBytes(partial, whole), 0);
    // Only the repainted areas were copied to the window: it shows the same.
    if (GetParam().windowInMemory) {
        EXPECT_EQ(differingBytes(shown, whole), 0);
    }
}

std::unique_ptr<View> window(backend::WindowConfig::Drawing drawing, int width = kW, int height = kH) {
    backend::WindowConfig config;
    config.width = width;
    config.height = height;
    config.vsync = false;
    config.drawing = drawing;
    return backend::makeWindowView(config);
}

INSTANTIATE_TEST_SUITE_P(
    Views, PartialFrames,
    ::testing::Values(
        ViewCase{"offscreen", [] { return backend::makeOffscreenView(kW, kH); }, false},
        ViewCase{"window_renderer", [] { return window(backend::WindowConfig::Drawing::Renderer); }, false},
        ViewCase{"window_in_memory", [] { return window(backend::WindowConfig::Drawing::Memory); }, true},
        // Wider than the canvas: bars at the sides, the canvas copied at an offset.
        ViewCase{"window_in_memory_letterboxed",
                 [] { return window(backend::WindowConfig::Drawing::Memory, kW + 60); }, true},
        // Taller: bars above and below, the canvas copied lower down.
        ViewCase{"window_in_memory_letterboxed_taller",
                 [] { return window(backend::WindowConfig::Drawing::Memory, kW, kH + 80); }, true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
