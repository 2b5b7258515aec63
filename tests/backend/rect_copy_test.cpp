// The software renderer copies and fills upright quads instead of
// rasterizing them: fills must give the picture the rasterizer gives for the
// same triangles sent unindexed, copies the texels they were cut from.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "engine/ref.h"
#include "engine_backend/backend.h"

namespace {

using engine::Color4;
using engine::Image;
using engine::Texture;
using engine::Vertex;

// Draws one quad at a time on a small offscreen canvas and reads the frame back. render() sends
// the same two triangles either with indices or spelled out as six vertices, and untextured quads
// are compared between those two forms. Textured quads go only the indexed way and are compared
// with colours worked out from the blocks() image, so that test also depends on the backdrop
// colour render() clears to.
constexpr int kW = 64, kH = 48;

// Corners bottom-left, bottom-right, top-left, top-right; v = 0 at the top.
struct Quad {
    Vertex v[4];
    int idx[6] = {0, 1, 2, 2, 1, 3};
};

// The bottom edge y0 takes v1 and the top edge y1 takes v0, so the image's first row ends up on
// top. Passing u0 > u1 or v0 > v1 mirrors the picture without moving a corner.
Quad quad(float x0, float y0, float x1, float y1, Color4 c, float u0 = 0, float v0 = 0, float u1 = 1, float v1 = 1) {
    Quad q;
    q.v[0] = {x0, y0, c.r, c.g, c.b, c.a, u0, v1};
    q.v[1] = {x1, y0, c.r, c.g, c.b, c.a, u1, v1};
    q.v[2] = {x0, y1, c.r, c.g, c.b, c.a, u0, v0};
    q.v[3] = {x1, y1, c.r, c.g, c.b, c.a, u1, v0};
    return q;
}

void paint(Vertex& v, Color4 c) {
    v.r = c.r;
    v.g = c.g;
    v.b = c.b;
    v.a = c.a;
}

// 8 x 8 texels in 2 x 2 blocks of distinct colours, half of them translucent.
Image blocks() {
    // Texel (5, 6) gets red 5 / 2 * 80 = 160, green 6 / 2 * 80 = 240, blue 0 and alpha 160. The
    // largest product is 3 * 80 = 240, which still fits a byte.
    Image img;
    img.width = img.height = 8;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            img.rgba.insert(img.rgba.end(), {uint8_t(x / 2 * 80), uint8_t(y / 2 * 80), uint8_t(x < 4 ? 255 : 0),
                                             uint8_t(y < 4 ? 255 : 160)});
    return img;
}

struct Case {
    const char* what;
    Quad q;
};

// Fills and gradients, all of which the rasterizer draws alike on every
// renderer; the last is no upright quad and must be left to the rasterizer.
std::vector<Case> untextured() {
    std::vector<Case> out = {
        {"solid", quad(3, 4, 40, 30, {200, 40, 10, 255})},
        {"translucent solid", quad(3, 4, 40, 30, {20, 240, 10, 100})},
        {"fractional edges", quad(3.7f, 4.2f, 40.8f, 29.2f, {200, 40, 10, 255})},
        {"partly off the canvas", quad(-10, -5, 30, 70, {90, 90, 250, 255})},
    };
    Quad vertical = quad(2, 3, 60, 45, {250, 0, 30, 255});
    paint(vertical.v[0], {0, 200, 90, 255});
    paint(vertical.v[1], {0, 200, 90, 255});
    out.push_back({"top to bottom gradient", vertical});
    Quad across = quad(2, 3, 60, 45, {250, 0, 30, 200});
    paint(across.v[1], {0, 200, 90, 40});
    paint(across.v[3], {0, 200, 90, 40});
    out.push_back({"translucent left to right gradient", across});
    Quad loose = quad(2.7f, 3.2f, 60.8f, 44.6f, {250, 0, 30, 255});
    paint(loose.v[0], {0, 200, 90, 255});
    paint(loose.v[1], {0, 200, 90, 255});
    out.push_back({"gradient with fractional edges", loose});
    // Only 64 of the 6000 units lie on the canvas, just right of the quad's middle, so red runs
    // from 125 to about 122 there. A ramp started at the canvas edge instead of the quad's edge
    // would begin at 250.
    Quad far = quad(-3000, 3, 3000, 45, {250, 0, 30, 255});
    paint(far.v[1], {0, 200, 90, 255});
    paint(far.v[3], {0, 200, 90, 255});
    out.push_back({"gradient far wider than the canvas", far});
    // One corner differs, so triangle 0, 1, 2 is flat and the whole fade lies in triangle 2, 1, 3.
    // No single ramp across or down gives this picture.
    Quad corners = quad(2, 3, 60, 45, {250, 0, 30, 255});
    paint(corners.v[3], {0, 0, 250, 255});
    out.push_back({"four-corner gradient", corners});
    return out;
}

struct TexturedCase {
    const char* what;
    Color4 tint;
    float u0, v0, u1, v1;
};

class RectCopyTest : public ::testing::Test {
protected:
    void SetUp() override {
        view = engine::backend::makeOffscreenView(kW, kH);
        ASSERT_TRUE(view);
        texture = view->renderer().createTexture(blocks(), "");
        ASSERT_NE(texture, nullptr);
    }
    void TearDown() override {
        // TearDown runs even when an assertion ended SetUp early, so the texture may still be
        // null. It is released here while the view that made it is alive.
        if (texture) texture->release();
    }
    // Draws over a backdrop that shows blending, then reads the frame.
    Image render(const Quad& q, const Texture* t, bool indexed) {
        engine::Renderer& r = view->renderer();
        r.beginFrame({30, 60, 90, 255});
        if (indexed) {
            r.drawTriangles(t, q.v, 4, q.idx, 6);
        } else {
            Vertex tri[6];
            // Expanding through idx keeps the triangles and their corner order the same as in the
            // indexed draw, so only the way they are sent differs.
            for (int i = 0; i < 6; ++i) tri[i] = q.v[q.idx[i]];
            r.drawTriangles(t, tri, 6, nullptr, 0);
        }
        r.endFrame();
        Image img;
        EXPECT_TRUE(r.readPixels(img));
        return img;
    }
    std::unique_ptr<engine::View> view;
    Texture* texture = nullptr;
};

TEST_F(RectCopyTest, UntexturedQuadsLookAsRasterized) {
    for (const Case& c : untextured()) {
        Image fast = render(c.q, nullptr, true), slow = render(c.q, nullptr, false);
        ASSERT_EQ(fast.rgba.size(), slow.rgba.size()) << c.what;
        int worst = 0, off = 0;
        for (size_t i = 0; i < fast.rgba.size(); ++i) {
            int d = std::abs(int(fast.rgba[i]) - int(slow.rgba[i]));
            worst = std::max(worst, d);
            // Differences of 1 or 2 count as rounding; one channel of one pixel beyond that fails
            // the case. The worst value only serves the message.
            if (d > 2) ++off;
        }
        EXPECT_EQ(off, 0) << c.what << ": worst channel difference " << worst;
    }
}

// The rasterizer places texels a little unevenly, so textured copies are
// checked against the texels themselves, away from the blocks' borders.
TEST_F(RectCopyTest, TexturedQuadsShowTheirTexelsTintedAndBlended) {
    const TexturedCase cases[] = {
        {"whole texture", {255, 255, 255, 255}, 0, 0, 1, 1},
        {"tinted and faded", {255, 128, 0, 128}, 0, 0, 1, 1},
        {"part of the texture", {255, 255, 255, 255}, 0.25f, 0.5f, 0.75f, 1},
        {"mirrored across", {255, 255, 255, 255}, 1, 0, 0, 1},
        {"mirrored upside down", {255, 255, 255, 255}, 0, 1, 1, 0},
    };
    const Image texels = blocks();
    // The quad covers x and y from 8 to 40, well inside the canvas, so a margin of backdrop is
    // left on every side. With the whole texture each texel is 4 pixels wide.
    constexpr float x0 = 8, y0 = 8, side = 32;
    for (const TexturedCase& c : cases) {
        Image img = render(quad(x0, y0, x0 + side, y0 + side, c.tint, c.u0, c.v0, c.u1, c.v1), texture, true);
        int checked = 0;
        for (int py = 0; py < kH; ++py)
            for (int px = 0; px < kW; ++px) {
                // Engine points have y upwards; the image's rows run down.
                float fx = (px + 0.5f - x0) / side, fy = (y0 + side - (kH - py - 0.5f)) / side;
                const uint8_t* got = &img.rgba[(size_t(py) * kW + px) * 4];
                if (fx < 0 || fx > 1 || fy < 0 || fy > 1) {
                    EXPECT_EQ(got[0], 30) << c.what << " outside at " << px << "," << py;
                    continue;
                }
                // Pixel column 20 has fx = 12.5 / 32 = 0.39, so tx = 3.125 and texel column 3 for
                // the whole texture. Mirrored across it gives tx = 4.875 and column 4.
                float tx = (c.u0 + fx * (c.u1 - c.u0)) * 8, ty = (c.v0 + fy * (c.v1 - c.v0)) * 8;
                float bx = std::fmod(tx, 2.0f), by = std::fmod(ty, 2.0f);
                // A block is 2 texels wide, so this keeps only samples within 0.4 texel of its
                // centre, where a small shift in sampling still hits the same colour.
                if (bx < 0.6f || bx > 1.4f || by < 0.6f || by > 1.4f) continue;
                const uint8_t* t = &texels.rgba[(size_t(ty) * 8 + size_t(tx)) * 4];
                int alpha = t[3] * c.tint.a / 255;
                const int tint[3] = {c.tint.r, c.tint.g, c.tint.b}, backdrop[3] = {30, 60, 90};
                for (int k = 0; k < 3; ++k) {
                    // Tint first, then blend over the backdrop. For green 160 with alpha 160 under
                    // the tint (255, 128, 0, 128): alpha is 80, tinted green 80, and (80 * 80 + 60
                    // * 175) / 255 = 66.
                    int want = (t[k] * tint[k] / 255 * alpha + backdrop[k] * (255 - alpha)) / 255;
                    EXPECT_NEAR(got[k], want, 3) << c.what << " at " << px << "," << py << " channel " << k;
                }
                ++checked;
            }
        // Guards against the border filter skipping everything: the whole texture leaves 16 x 16 =
        // 256 pixels to check, the half-size part 12 x 12 = 144.
        EXPECT_GT(checked, 64) << c.what;
    }
}

}  // namespace
