// Sprite and button factories: resized images (and images that fail to
// load), solid and rounded rectangles, the backdrop and menu items.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <tuple>

#include "engine/menu.h"
#include "engine/services.h"
#include "toolkit_fixture.h"
#include "util/UtilitiesView.h"

namespace {

using engine::Size;
using engine::Vec2;
using V = UtilitiesView;

// Images of known sizes, written for each test.
const char* kWide = "wide.png";      // 32 x 8
const char* kTall = "tall.png";      // 8 x 32
const char* kSquare = "square.png";  // 32 x 32
const char* kMissing = "no_such_image.png";

class SpriteFactory : public toolkit_test::StageTest {
protected:
    // The base class goes first: it resets the director and starts the empty scene. A failed
    // ASSERT in here ends the set-up, and the test body is then not run.
    void SetUp() override {
        StageTest::SetUp();
        std::string tmpl = (std::filesystem::temp_directory_path() / "brindle-sprites-XXXXXX").string();
        // mkdtemp replaces the six X's inside tmpl itself, so dir_ can only be taken from tmpl
        // after this call.
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir_ = tmpl;
        for (auto [name, w, h] : {std::tuple{kWide, 32, 8}, {kTall, 8, 32}, {kSquare, 32, 32}}) {
            engine::Image image;
            image.width = w;
            image.height = h;
            // Four bytes a pixel, all 200, alpha included: 32 x 8 gives 1024 bytes. The tests look
            // at sizes and tints, not at these values.
            image.rgba.assign(size_t(w) * size_t(h) * 4, 200);
            ASSERT_TRUE(engine::writeImageFile(image, (dir_ / name).string())) << name;
        }
        // The search paths are shared by the whole process, so they are copied before the scratch
        // folder is added, and TearDown puts the copy back.
        savedPaths_ = engine::FileUtils::instance().searchPaths();
        engine::FileUtils::instance().addSearchPath(dir_.string() + "/");
    }
    void TearDown() override {
        engine::FileUtils::instance().setSearchPaths(savedPaths_);
        // Cached textures would outlive the scratch files they came from and could reach a later
        // test that uses the same names.
        engine::TextureCache::instance().removeAll();
        StageTest::TearDown();
        std::filesystem::remove_all(dir_);
    }

private:
    std::filesystem::path dir_;
    std::vector<std::string> savedPaths_;
};

TEST_F(SpriteFactory, TestImagesLoadAtTheirPixelSize) {
    // Guards the cases below: they rely on these sizes.
    EXPECT_EQ(engine::Sprite::create(kWide)->getContentSize(), Size(32, 8));
    EXPECT_EQ(engine::Sprite::create(kTall)->getContentSize(), Size(8, 32));
    EXPECT_EQ(engine::Sprite::create(kSquare)->getContentSize(), Size(32, 32));
}

// The extent a node covers on screen: its content rectangle through its
// transform, which is what the renderer draws the picture over.
Size drawnSize(const engine::Node* node) {
    // Two opposite corners are enough while a node is only moved and scaled; for a rotated node
    // the differences would not be its width and height. fabs keeps the result positive for a
    // mirrored node.
    const Size c = node->getContentSize();
    const Vec2 a = node->convertToWorldSpace({0, 0}), b = node->convertToWorldSpace({c.width, c.height});
    return Size(std::fabs(b.x - a.x), std::fabs(b.y - a.y));
}

TEST_F(SpriteFactory, ResizeSpriteIsDrawnAtTheSizeAsked) {
    struct Case { const char* file; float w, h; };
    const Case cases[] = {
        {kSquare, 32, 32},   // its own size
        {kSquare, 64, 16},
        {kWide, 16, 16},
        {kTall, 160, 160},
        {kMissing, 160, 90},  // nothing loaded: still the size asked
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.file << " to " << c.w << " x " << c.h);
        engine::Sprite* s = V::createResizeSprite(c.file, c.w, c.h);
        EXPECT_EQ(drawnSize(s), Size(c.w, c.h));
        EXPECT_EQ(s->getContentSize(), Size(c.w, c.h));
        // With the anchor in the middle, the position given to the longer overload below is the
        // sprite's centre, not its corner.
        EXPECT_EQ(s->getAnchorPoint(), Vec2(0.5f, 0.5f));
        // A stock pulse back to scale 1 ends where it started.
        s->setScale(1.0f);
        // This holds only when the size asked is in the content size and not in the scale: a 32 x
        // 32 picture stretched to 64 x 16 by scale alone would fall back to 32 x 32 here.
        EXPECT_EQ(drawnSize(s), Size(c.w, c.h));

        engine::Sprite* placed = V::createResizeSprite(c.file, c.w, c.h, 7, 9);
        EXPECT_EQ(drawnSize(placed), Size(c.w, c.h));
        EXPECT_EQ(placed->getPosition(), Vec2(7, 9));
    }
}

TEST_F(SpriteFactory, ResizeSpriteReusesAnExistingSprite) {
    engine::Sprite* s = engine::Sprite::create(kWide);
    // A scale left from earlier use must not survive the resize: 64 x 4 at scale 3 would be drawn
    // as 192 x 12.
    s->setScale(3.0f);
    EXPECT_EQ(V::resizeSprite(s, 64, 4), s);
    EXPECT_EQ(drawnSize(s), Size(64, 4));
    EXPECT_EQ(s->getContentSize(), Size(64, 4));
}

TEST_F(SpriteFactory, SolidRectangleHasTheColourAndSize) {
    engine::Sprite* s = V::createResizeSprite(engine::Color3(10, 20, 30), 120, 45);
    // No picture stands behind the rectangle, so its look comes from the colour and content size
    // alone.
    EXPECT_EQ(s->getTexture(), nullptr);
    EXPECT_EQ(s->getColor(), engine::Color3(10, 20, 30));
    EXPECT_EQ(s->getContentSize(), Size(120, 45));
    EXPECT_FLOAT_EQ(s->getScaleX(), 1);
    EXPECT_FLOAT_EQ(s->getScaleY(), 1);
}

TEST_F(SpriteFactory, RoundSpriteHasNineTaggedPieces) {
    struct Case { float w, h, r; };
    const Case cases[] = {
        {300, 200, 20},
        {200, 100, 50},  // r is half the height: no inner height
        {80, 120, 40},   // r is half the width: no inner width
        {100, 100, 50},  // nothing but the discs has area
        {90, 60, 0},     // square corners
    };
    const engine::Color3 colour(200, 100, 50);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << " x " << c.h << " r " << c.r);
        // The inner rectangle is what remains after taking r off each side: 300 x 200 with r 20
        // leaves 260 x 160, and 100 x 100 with r 50 leaves 0 x 0.
        const float iw = c.w - 2 * c.r, ih = c.h - 2 * c.r, r = c.r;
        engine::Sprite* inner = V::createRoundSprite(colour, c.w, c.h, c.r);
        EXPECT_EQ(inner->getTag(), 0);
        EXPECT_EQ(inner->getContentSize(), Size(iw, ih));
        EXPECT_EQ(inner->getColor(), colour);

        struct Piece { Size size; Vec2 at; };
        // Top, bottom, left and right strips, placed by their centres in the inner rectangle's
        // coordinates, whose origin is its lower left corner. For 300 x 200 with r 20 the top
        // strip is 260 x 20 at (130, 170), so it touches the inner edge at y 160 and ends at 180.
        const Piece strips[] = {
            {{iw, r}, {iw / 2, ih + r / 2}},
            {{iw, r}, {iw / 2, -r / 2}},
            {{r, ih}, {-r / 2, ih / 2}},
            {{r, ih}, {iw + r / 2, ih / 2}},
        };
        // The discs sit on the inner rectangle's corners, so each reaches r beyond it, as far as
        // the strips do.
        const Vec2 corners[] = {{0, ih}, {iw, ih}, {0, 0}, {iw, 0}};

        const auto& children = inner->getChildren();
        // Fatal on a mismatch, because the loop indexes eight children.
        ASSERT_EQ(children.size(), 8u);
        for (int i = 0; i < 8; ++i) {
            SCOPED_TRACE(testing::Message() << "piece " << i + 1);
            engine::Node* piece = children[i];
            // Child order and tags must agree: tags 1 to 4 are the strips, 5 to 8 the discs, and
            // the inner rectangle itself has 0.
            EXPECT_EQ(piece->getTag(), i + 1);
            EXPECT_EQ(inner->getChildByTag(i + 1), piece);
            if (i < 4) {
                auto* strip = dynamic_cast<engine::Sprite*>(piece);
                ASSERT_NE(strip, nullptr);
                EXPECT_EQ(strip->getContentSize(), strips[i].size);
                EXPECT_EQ(strip->getPosition(), strips[i].at);
                EXPECT_EQ(strip->getColor(), colour);
            } else {
                auto* disc = dynamic_cast<engine::DrawNode*>(piece);
                ASSERT_NE(disc, nullptr);
                // Pieces 4 to 7 map to corners 0 to 3.
                EXPECT_EQ(disc->getPosition(), corners[i - 4]);
                ASSERT_EQ(disc->dots().size(), 1u);
                EXPECT_EQ(disc->dots()[0].center, Vec2(0, 0));
                EXPECT_FLOAT_EQ(disc->dots()[0].radius, r);
                EXPECT_EQ(disc->dots()[0].color, engine::Color4(colour, 255));
            }
        }
    }
}

TEST_F(SpriteFactory, GradientBackdropCoversTheArea) {
    engine::LayerGradient* layer = V::getBackgroundSprite(720, 1280);
    EXPECT_EQ(layer->getContentSize(), Size(720, 1280));
    EXPECT_EQ(layer->getPosition(), Vec2(0, 0));
    EXPECT_EQ(layer->startColor(), engine::Color4(84, 105, 173, 255));
    EXPECT_EQ(layer->endColor(), engine::Color4(96, 118, 183, 255));
    // The plain background colour has to stay equal to the gradient's end colour; changing one
    // alone fails here.
    EXPECT_EQ(layer->endColor(), V::getBackgroundColor());
}

TEST_F(SpriteFactory, ImageBackdropCoversUniformly) {
    struct Case { const char* file; float w, h, scale; };
    const Case cases[] = {
        {kWide, 1080, 1920, 240},   // area narrower than the image: height decides
        {kTall, 1080, 1920, 135},   // area wider than the image: width decides
        {kSquare, 640, 320, 20},
        {kSquare, 320, 640, 20},
        {kSquare, 64, 64, 2},       // equal shapes
        {kWide, 100, 0, 3.125f},    // no height: the width decides, no division by zero
        {kMissing, 1080, 1920, 1},  // nothing loaded: left unscaled
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.file << " over " << c.w << " x " << c.h);
        engine::Sprite* s = V::getBackgroundSprite(c.file, c.w, c.h);
        // The expected scale is the larger of the width and height ratios, used on both axes so
        // the picture keeps its shape. For the 32 x 8 image over 1080 x 1920 these are 33.75 and
        // 240, so 240 covers the area and the width overhangs.
        EXPECT_FLOAT_EQ(s->getScaleX(), c.scale);
        EXPECT_FLOAT_EQ(s->getScaleY(), c.scale);
        // Centred, so whatever overhangs is shared equally by both sides.
        EXPECT_EQ(s->getPosition(), Vec2(c.w / 2, c.h / 2));
    }
}

TEST_F(SpriteFactory, MenuItemHasResizedNormalAndDarkenedPressedImages) {
    engine::Node* pressedBy = nullptr;
    engine::MenuItemSprite* item =
        V::createMenuItemSprite(kSquare, 160, 80, [&](engine::Node* sender) { pressedBy = sender; });
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->getContentSize(), Size(160, 80));
    for (engine::Sprite* image : {item->normalImage(), item->selectedImage()}) {
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->textureFile(), kSquare);
        EXPECT_EQ(drawnSize(image), Size(160, 80));
        EXPECT_EQ(image->getContentSize(), Size(160, 80));
    }
    // The two states need separate sprites: with a shared one the darker tint would show on the
    // unpressed button too.
    EXPECT_NE(item->normalImage(), item->selectedImage());
    EXPECT_EQ(item->normalImage()->getColor(), engine::Color3(255, 255, 255));
    EXPECT_EQ(item->selectedImage()->getColor(), engine::Color3(128, 128, 128));

    // Activates the item directly, without a touch; the callback must receive the item itself as
    // sender.
    item->activate();
    EXPECT_EQ(pressedBy, item);
}

}  // namespace
