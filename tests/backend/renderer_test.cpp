// The SDL renderer on an offscreen view, driven with raw triangles: where
// they land, how they blend, how draws batch, and that bad input and
// textures outliving their renderer are harmless.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/ref.h"
#include "engine_backend/backend.h"

namespace {

using engine::Color4;
using engine::Image;
using engine::Texture;
using engine::Vertex;

// Draws raw triangles on a small offscreen canvas and checks single pixels of the frame read back,
// and for batching and refused input also the number of draw calls. Most tests share a fixture
// with a fresh view each; the lifetime and size tests make their own views, because they control
// when a view is created or destroyed. Coordinates in the tests have y upwards, and at() turns
// them into image rows.
constexpr int kW = 64, kH = 48;

struct Pixel {
    int r, g, b, a;
};

// Pixel under the engine point (x, y) (origin bottom-left).
Pixel at(const Image& img, int x, int y) {
    // Image rows run down, so y = 12 in a 48-row image is row 35. Nothing is range-checked: the
    // point must lie inside a frame that was really read.
    const uint8_t* p = &img.rgba[(size_t(img.height - 1 - y) * img.width + x) * 4];
    return {p[0], p[1], p[2], p[3]};
}

void expectNear(const Pixel& p, int r, int g, int b, const char* where, int tolerance = 2) {
    // Alpha is not compared, only the three colour channels.
    EXPECT_NEAR(p.r, r, tolerance) << where;
    EXPECT_NEAR(p.g, g, tolerance) << where;
    EXPECT_NEAR(p.b, b, tolerance) << where;
}

// Two triangles covering [x0, x1] x [y0, y1], texture v = 0 at the top.
struct Quad {
    Vertex v[4];
    int idx[6] = {0, 1, 2, 2, 1, 3};
    // The corners run top-left, top-right, bottom-left, bottom-right. Tests that change or reorder
    // single vertices count on this order.
    Quad(float x0, float y0, float x1, float y1, Color4 c = {255, 255, 255, 255}) {
        v[0] = {x0, y1, c.r, c.g, c.b, c.a, 0, 0};
        v[1] = {x1, y1, c.r, c.g, c.b, c.a, 1, 0};
        v[2] = {x0, y0, c.r, c.g, c.b, c.a, 0, 1};
        v[3] = {x1, y0, c.r, c.g, c.b, c.a, 1, 1};
    }
    void draw(engine::Renderer& r, const Texture* t = nullptr) const { r.drawTriangles(t, v, 4, idx, 6); }
};

Image solidImage(int w, int h, Color4 c) {
    Image img;
    img.width = w;
    img.height = h;
    for (int i = 0; i < w * h; ++i) img.rgba.insert(img.rgba.end(), {c.r, c.g, c.b, c.a});
    return img;
}

class RendererTest : public ::testing::Test {
protected:
    void SetUp() override {
        view = engine::backend::makeOffscreenView(kW, kH);
        ASSERT_TRUE(view);
    }
    engine::Renderer& r() { return view->renderer(); }
    Image frame() {
        Image img;
        EXPECT_TRUE(r().readPixels(img));
        return img;
    }
    // A texture owned by the test (the renderer hands out one reference).
    engine::RefPtr<Texture> texture(const Image& img) {
        engine::RefPtr<Texture> t(r().createTexture(img, ""));
        // The RefPtr already holds its own reference here, so dropping the creator's leaves it as
        // the sole owner. A refused image comes back as an empty pointer.
        if (t) t->release();
        return t;
    }
    std::unique_ptr<engine::View> view;
};

TEST_F(RendererTest, SolidQuadLandsWithYUp) {
    EXPECT_EQ(view->frameSize(), engine::Size(kW, kH));
    r().beginFrame({0, 0, 0, 255});
    Quad(10, 5, 30, 20, {255, 0, 0, 255}).draw(r());
    r().endFrame();
    Image img = frame();
    ASSERT_EQ(img.width, kW);
    ASSERT_EQ(img.height, kH);
    // If y were not flipped, the quad would show at heights 28 to 43: this point would be black
    // and the one at (20, 30) red.
    expectNear(at(img, 20, 12), 255, 0, 0, "inside");
    expectNear(at(img, 11, 6), 255, 0, 0, "near the bottom-left corner");
    expectNear(at(img, 20, 30), 0, 0, 0, "above");
    expectNear(at(img, 40, 12), 0, 0, 0, "right of it");
    expectNear(at(img, 20, 2), 0, 0, 0, "below");
}

TEST_F(RendererTest, StraightAlphaBlendsOverWhatIsThere) {
    r().beginFrame({0, 0, 255, 255});
    // Alpha 128 leaves 255 * 128 / 255 = 128 of the red and 127 / 255 of the blue beneath it.
    Quad(0, 0, kW, kH, {255, 0, 0, 128}).draw(r());
    r().endFrame();
    expectNear(at(frame(), 32, 24), 128, 0, 127, "half red over blue");
}

TEST_F(RendererTest, TextureIsUprightAndTinted) {
    // Quadrants, rows top to bottom: red green / blue white. (SDL's software
    // rasterizer maps u = 1 onto the last texel's centre, so the quadrants
    // are a few texels wide and sampled away from their borders.)
    Image img = solidImage(16, 16, {});
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            uint8_t* p = &img.rgba[size_t(y * 16 + x) * 4];
            bool right = x >= 8, bottom = y >= 8;
            // Red is on where both flags agree, which is top-left (red alone) and bottom-right
            // (where green and blue join it to make white).
            p[0] = (right == bottom) ? 255 : 0;
            p[1] = right ? 255 : 0;
            p[2] = bottom ? 255 : 0;
            p[3] = 255;
        }
    auto t = texture(img);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->pixelWidth(), 16);
    r().beginFrame({0, 0, 0, 255});
    Quad(0, 0, 32, 32).draw(r(), t.get());
    // The one-texel texture is a temporary and loses its last reference at the end of this
    // statement, before endFrame. Its quad must still come out green.
    Quad(40, 0, 60, 20, {0, 255, 0, 255}).draw(r(), texture(solidImage(1, 1, {255, 255, 255, 255})).get());
    r().endFrame();
    Image out = frame();
    expectNear(at(out, 4, 28), 255, 0, 0, "top-left", 4);
    expectNear(at(out, 28, 28), 0, 255, 0, "top-right", 4);
    expectNear(at(out, 4, 4), 0, 0, 255, "bottom-left", 4);
    expectNear(at(out, 28, 4), 255, 255, 255, "bottom-right", 4);
    expectNear(at(out, 50, 10), 0, 255, 0, "white texture tinted green");
}

TEST_F(RendererTest, ConsecutiveDrawsWithOneTextureShareACall) {
    auto a = texture(solidImage(1, 1, {255, 0, 0, 255}));
    auto b = texture(solidImage(1, 1, {0, 255, 0, 255}));
    const Texture* A = a.get();
    const Texture* B = b.get();
    struct Case {
        const char* what;
        std::vector<const Texture*> draws;
        int calls;
    } cases[] = {
        {"nothing", {}, 0},
        {"three solid", {nullptr, nullptr, nullptr}, 1},
        {"runs of A and B", {A, A, B, B, A}, 3},
        {"solid between textured", {A, nullptr, A}, 3},
        {"one texture", {B, B, B, B}, 1},
    };
    // A null texture counts as a kind of its own, so A, null, A takes three calls, just as A A | B
    // B | A does. The quads are 4 wide and 5 apart, so overlap plays no part in the count.
    for (const auto& c : cases) {
        r().beginFrame({0, 0, 0, 255});
        float x = 0;
        for (const Texture* t : c.draws) {
            Quad(x, 0, x + 4, 4).draw(r(), t);
            x += 5;
        }
        r().endFrame();
        EXPECT_EQ(r().drawCallsLastFrame(), c.calls) << c.what;
    }
}

TEST_F(RendererTest, ReadingMidFrameDrawsWhatIsBatched) {
    r().beginFrame({0, 0, 0, 255});
    Quad(0, 0, kW, kH, {0, 255, 0, 255}).draw(r());
    // The frame is read before endFrame, so readPixels itself has to draw the pending batch;
    // otherwise only the black clear colour would show.
    expectNear(at(frame(), 10, 10), 0, 255, 0, "batched quad");
}

TEST_F(RendererTest, BadGeometryDrawsNothing) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    r().beginFrame({0, 0, 0, 255});
    Quad q(0, 0, kW, kH, {255, 0, 0, 255});
    // Four vertices allow indices 0 to 3, so 4 is the first one past the end.
    int outOfRange[6] = {0, 1, 2, 2, 1, 4};
    int negative[6] = {0, 1, -1, 2, 1, 3};
    r().drawTriangles(nullptr, q.v, 4, outOfRange, 6);
    r().drawTriangles(nullptr, q.v, 4, negative, 6);
    r().drawTriangles(nullptr, nullptr, 4, q.idx, 6);
    r().drawTriangles(nullptr, q.v, 0, q.idx, 6);
    r().drawTriangles(nullptr, q.v, 4, q.idx, 2);  // not a whole triangle
    Quad broken = q;
    // Corner 3 belongs only to the second triangle, yet no draw call is expected at all: one bad
    // vertex discards the whole draw, not just its triangle.
    broken.v[3].x = nan;
    broken.draw(r());
    Quad huge = q;
    huge.v[1].x = std::numeric_limits<float>::infinity();
    huge.draw(r());
    r().endFrame();
    EXPECT_EQ(r().drawCallsLastFrame(), 0);
    expectNear(at(frame(), 32, 24), 0, 0, 0, "untouched");
}

TEST_F(RendererTest, UnsequencedTrianglesUseTheirOwnOrder) {
    Quad q(0, 0, kW, kH, {0, 0, 255, 255});
    Vertex tri[6] = {q.v[0], q.v[1], q.v[2], q.v[2], q.v[1], q.v[3]};
    r().beginFrame({0, 0, 0, 255});
    r().drawTriangles(nullptr, tri, 6, nullptr, 0);
    r().endFrame();
    // This point lies in the second triangle, below the diagonal from bottom-left to top-right.
    // Drawing only the first three vertices would leave it black.
    expectNear(at(frame(), 60, 2), 0, 0, 255, "whole canvas");
}

TEST_F(RendererTest, TexturesRefuseBadImages) {
    Image shortBuffer = solidImage(4, 4, {1, 2, 3, 4});
    // A 4 x 4 RGBA image needs 64 bytes; with 20 left, an upload trusting the width and height
    // would read past the buffer.
    shortBuffer.rgba.resize(20);
    EXPECT_EQ(r().createTexture(Image(), "x"), nullptr);
    EXPECT_EQ(r().createTexture(shortBuffer, "x"), nullptr);
}

TEST_F(RendererTest, ATextureOfAnotherKindDrawsNothing) {
    int fake = 0;
    // The handle points at a plain int, so the renderer must notice that the texture is not one of
    // its own before using it. The quad is then dropped, not drawn untextured.
    auto* foreign = new Texture(1, 1, &fake, "fake");
    r().beginFrame({0, 0, 0, 255});
    Quad(0, 0, kW, kH).draw(r(), foreign);
    r().endFrame();
    EXPECT_EQ(r().drawCallsLastFrame(), 0);
    foreign->release();
}

TEST_F(RendererTest, TextureReleasedWhileBatchedIsStillDrawn) {
    Texture* t = r().createTexture(solidImage(1, 1, {255, 255, 0, 255}), "");
    ASSERT_NE(t, nullptr);
    r().beginFrame({0, 0, 0, 255});
    Quad(0, 0, kW, kH).draw(r(), t);
    // Drops the test's only reference while the quad still waits in the batch; the yellow read
    // back below shows that the pixels were still there when it was drawn.
    t->release();
    r().endFrame();
    expectNear(at(frame(), 32, 24), 255, 255, 0, "drawn before the texture went");
}

TEST(RendererLifetime, TextureOutlivesItsViewAndMovesToTheNext) {
    // Its pixels are read back from the renderer that made it, gone or not.
    for (bool firstGone : {true, false}) {
        auto first = engine::backend::makeOffscreenView(kW, kH);
        ASSERT_TRUE(first);
        engine::RefPtr<Texture> t(first->renderer().createTexture(solidImage(2, 2, {0, 200, 100, 128}), "kept.png"));
        t->release();
        if (firstGone) first.reset();  // SDL frees the texture with its renderer; the handle must know

        auto second = engine::backend::makeOffscreenView(kW, kH);
        ASSERT_TRUE(second);
        auto& r = second->renderer();
        r.beginFrame({0, 0, 0, 255});
        // The texture was made by the first renderer, so drawing it here makes the second one take
        // over its pixels, in one round from a renderer already destroyed and in the other from a
        // live one.
        Quad(0, 0, kW, kH).draw(r, t.get());
        r.endFrame();
        Image img;
        ASSERT_TRUE(r.readPixels(img));
        // Over black, alpha 128 halves (0, 200, 100) to (0, 100, 50). Had the alpha been lost on
        // the way, the full 200 and 100 would show.
        expectNear(at(img, 32, 24), 0, 100, 50, "re-uploaded on the new renderer, alpha and all");
        EXPECT_EQ(t->file(), "kept.png");

        // Does nothing in the round where the first view is already gone. In the other round it
        // destroys the texture's former renderer after the move.
        first.reset();
        second.reset();
        t.reset();  // freed after both renderers: no double free
    }
}

TEST(OffscreenView, RefusesImpossibleSizes) {
    EXPECT_EQ(engine::backend::makeOffscreenView(0, 10), nullptr);
    EXPECT_EQ(engine::backend::makeOffscreenView(10, -1), nullptr);
    // 100000 x 100000 is ten billion pixels, more than a 32-bit count can hold.
    EXPECT_EQ(engine::backend::makeOffscreenView(100000, 100000), nullptr);
    auto v = engine::backend::makeOffscreenView(3, 5);
    ASSERT_TRUE(v);
    EXPECT_TRUE(v->pollEvents());
}

}  // namespace
