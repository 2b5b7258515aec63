// Repainting only the areas that changed leaves the same picture as
// drawing the whole frame, on the offscreen view and in a window.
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
};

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
    for (int i = 0; i < 20; ++i) {
        director.step(1.0 / 60);
        ASSERT_FALSE(director.repaintedAreas().empty()) << "frame " << i << " was drawn whole";
    }
    Image partial = read();

    director.drawFrame();
    Image whole = read();
    ASSERT_EQ(partial.width, whole.width);
    ASSERT_EQ(partial.height, whole.height);
    long differing = 0;
    for (size_t i = 0; i < whole.rgba.size(); ++i) differing += partial.rgba[i] != whole.rgba[i];
    EXPECT_EQ(differing, 0);
}

backend::WindowConfig windowConfig() {
    backend::WindowConfig config;
    config.width = kW;
    config.height = kH;
    config.vsync = false;
    return config;
}

INSTANTIATE_TEST_SUITE_P(Views, PartialFrames,
                         ::testing::Values(ViewCase{"offscreen", [] { return backend::makeOffscreenView(kW, kH); }},
                                           ViewCase{"window", [] { return backend::makeWindowView(windowConfig()); }}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
