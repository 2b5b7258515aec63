// Sprites, labels, gradients and dots as the renderer receives them.
#include <cmath>

#include "engine/label.h"
#include "engine/sprite.h"
#include "engine_fixture.h"

using namespace engine;
using enginetest::EngineTest;

namespace {

// Nodes are added to the fixture's scene, advancing the clock draws a frame, and the draw calls
// kept by the test renderer are then inspected. In a quad, vertex 0 is the bottom-left corner, 2
// the top-left and 3 the top-right, with y growing upwards. Textures and fake text use opaque
// white images of four bytes per pixel, so no image or font file has to be loaded. Label tests
// install a fake rasterizer whose sizes follow from the text length, which makes sizes and redraw
// counts predictable.
Image blank(int w, int h) { return {w, h, std::vector<uint8_t>(size_t(w * h * 4), 255)}; }

TEST_F(EngineTest, TextureSpriteSizeFollowsTheContentScale) {
    // Sizes are in points, pixels divided by this factor: 64x32 pixels become 32x16.
    director().setContentScaleFactor(2);
    Texture* t = TextureCache::instance().addImage(blank(64, 32), "card.png");
    Sprite* s = Sprite::createWithTexture(t);
    EXPECT_EQ(s->getContentSize(), Size(32, 16));
    EXPECT_EQ(s->getAnchorPoint(), Vec2(0.5f, 0.5f));
    EXPECT_EQ(s->textureFile(), "card.png");
    s->setContentSize({100, 50});  // stretched, not tiled
    s->setColor({10, 20, 30});
    // With the anchor in the middle, a 100x50 sprite at (50, 25) covers (0, 0) to (100, 50), so
    // vertex 3 lies at (100, 50).
    s->setPosition(50, 25);
    scene()->addChild(s);
    advance(1.0 / 60);
    ASSERT_EQ(renderer().lastFrame().size(), 1u);
    const auto& call = renderer().lastFrame()[0];
    EXPECT_EQ(call.texture, t);
    EXPECT_FLOAT_EQ(call.vertices[3].x, 100);
    EXPECT_FLOAT_EQ(call.vertices[3].y, 50);
    EXPECT_FLOAT_EQ(call.vertices[3].u, 1);
    EXPECT_FLOAT_EQ(call.vertices[3].v, 0) << "the image top is at the quad top";
    EXPECT_EQ(call.vertices[0].g, 20) << "tint";
}

TEST_F(EngineTest, SpriteWhoseFileFailsDrawsNothing) {
    Sprite* s = Sprite::create("no-such-file.png");
    // A failed load still yields a usable node of size zero, so the caller can add it to a scene
    // like any other.
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->getContentSize(), Size(0, 0));
    EXPECT_EQ(s->textureFile(), "");
    scene()->addChild(s);
    advance(1.0 / 60);
    EXPECT_TRUE(renderer().lastFrame().empty());
}

TEST_F(EngineTest, SolidSpriteDrawsItsColourOverTheTextureRect) {
    Sprite* s = Sprite::create();
    s->setColor({73, 52, 146});
    s->setTextureRect({0, 0, 400, 60});
    // The rect alone gives the size. Centred on (200, 400), the left edge is 200 - 200 = 0 and the
    // bottom edge 400 - 30 = 370.
    s->setPosition(200, 400);
    scene()->addChild(s);
    advance(1.0 / 60);
    ASSERT_EQ(renderer().lastFrame().size(), 1u);
    const auto& call = renderer().lastFrame()[0];
    EXPECT_EQ(call.texture, nullptr);
    EXPECT_FLOAT_EQ(call.vertices[0].x, 0);
    EXPECT_FLOAT_EQ(call.vertices[0].y, 370);
    EXPECT_EQ(call.vertices[0].b, 146);
}

TEST_F(EngineTest, GradientRunsFromStartAtTheTopToEndAtTheBottom) {
    // The direction (0, -1) points down the screen, so the first colour belongs to the top edge.
    // No size is passed; the layer takes 400x800 by itself.
    auto* g = LayerGradient::create({84, 105, 173, 255}, {96, 118, 183, 255}, {0, -1});
    EXPECT_EQ(g->getContentSize(), Size(400, 800));
    scene()->addChild(g);
    advance(1.0 / 60);
    const auto& v = renderer().lastFrame().at(0).vertices;
    EXPECT_EQ(v[0].r, 96) << "bottom-left";
    EXPECT_EQ(v[2].r, 84) << "top-left";
    EXPECT_EQ(v[3].b, 173);
}

TEST_F(EngineTest, DotIsATriangleFanWithReusedBuffers) {
    DrawNode* d = DrawNode::create(2);
    d->drawDot({0, 0}, 10, {255, 0, 0, 255});
    d->setPosition(100, 100);
    scene()->addChild(d);
    advance(1.0 / 60);
    const auto& call = renderer().lastFrame().at(0);
    // One centre plus 32 rim points make 33 vertices, and 32 triangles of three indices make 96.
    // The last triangle closes the circle by using the first rim point again.
    EXPECT_EQ(call.vertices.size(), 33u);
    EXPECT_EQ(call.indices.size(), 96u);
    EXPECT_FLOAT_EQ(call.vertices[0].x, 100);
    // Vertex 0 is the centre, so the rim starts at 1.
    for (size_t i = 1; i < call.vertices.size(); ++i)
        EXPECT_NEAR(std::hypot(call.vertices[i].x - 100, call.vertices[i].y - 100), 10, 1e-3);
}

// A rasterizer that makes an image of 10 px per character, one line high.
class FakeRasterizer : public TextRasterizer {
public:
    Image render(const std::string& text, const TextStyle& style, float scale) override {
        // A positive width selects the fixed box; otherwise the text sets it. "abc" gives 30x20,
        // which at scale 2 becomes an image of 60x40 pixels.
        Size box = style.dimensions.width > 0 ? style.dimensions : Size(float(10 * text.size()), 20);
        Image img = blank(int(box.width * scale), int(box.height * scale));
        return img;
    }
};

class LabelTest : public EngineTest {
protected:
    void TearDown() override {
        // The rasterizer is global, so the fake would otherwise carry over into later tests.
        setTextRasterizer(nullptr);
        EngineTest::TearDown();
    }
};

TEST_F(LabelTest, SizedToTheTextOrItsDimensionsAndRasterizedOnlyOnChange) {
    setTextRasterizer(std::make_unique<FakeRasterizer>());
    director().setContentScaleFactor(2);
    Label* free = Label::createWithTTF("abc", "fonts/msyh.ttf", 12);
    EXPECT_EQ(free->getContentSize(), Size(30, 20));
    EXPECT_EQ(free->getAnchorPoint(), Vec2(0.5f, 0.5f));
    EXPECT_TRUE(free->hasVisibleGlyphs());
    Label* fixed = Label::createWithTTF("", "fonts/msyh.ttf", 12, {300, 60});
    // With dimensions given, even an empty text keeps its full box; only the glyph test tells it
    // apart.
    EXPECT_EQ(fixed->getContentSize(), Size(300, 60));
    EXPECT_FALSE(fixed->hasVisibleGlyphs());

    scene()->addChild(free);
    // Creation and the size queries may already have rasterized the text, so the count is compared
    // with this value and not with zero.
    const int before = free->rasterizeCount();
    free->setString("abc");
    free->setAlignment(TextHAlign::Left, TextVAlign::Top);
    advance(0.1);
    EXPECT_EQ(free->rasterizeCount(), before) << "same text and style: nothing redone";
    // The label named fixed is not in the scene, so this texture belongs to free.
    EXPECT_EQ(renderer().texturesMade(), 1);
    free->setString("abcd");
    // The new size is available before the next frame. The count below rises by exactly one, so
    // this query and the draw share one rasterization.
    EXPECT_EQ(free->getContentSize(), Size(40, 20));
    advance(0.1);
    EXPECT_EQ(free->rasterizeCount(), before + 1);
    EXPECT_EQ(renderer().texturesMade(), 2);
}

TEST_F(LabelTest, WithoutARasterizerTheTextAndDimensionsRemain) {
    setTextRasterizer(nullptr);
    Label* l = Label::createWithTTF("hello", "fonts/msyh.ttf", 12, {200, 50});
    scene()->addChild(l);
    advance(1.0 / 60);
    EXPECT_EQ(l->getString(), "hello");
    EXPECT_EQ(l->getContentSize(), Size(200, 50));
    // With no image there is no draw call at all, not even an empty quad of the label's size.
    EXPECT_TRUE(renderer().lastFrame().empty());
}

TEST_F(LabelTest, TextColourTintsTheQuad) {
    setTextRasterizer(std::make_unique<FakeRasterizer>());
    Label* l = Label::createWithTTF("hi", "fonts/msyh.ttf", 12);
    l->setTextColor({10, 20, 30, 128});
    l->setOpacity(128);
    scene()->addChild(l);
    advance(1.0 / 60);
    const auto& v = renderer().lastFrame().at(0).vertices;
    EXPECT_EQ(v[0].r, 10);
    // Text alpha and node opacity multiply: 128 * 128 / 255 is about 64. Red stays 10, so the
    // colour is not scaled by alpha.
    EXPECT_EQ(v[0].a, 64);
}

}  // namespace
