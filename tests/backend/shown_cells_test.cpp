// Which parts of a picture can change a pixel, and a sprite's quad cut down
// to them: the cut must cover every shown cell of the quad exactly once,
// with the texture coordinates the whole quad gives there.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "shown_cells.h"

namespace {

using engine::Image;
using engine::Vertex;
using engine::backend::ShownCells;
using engine::backend::shownCells;
using engine::backend::trimQuad;

// A see-through picture with the given texels set to alpha `a`.
Image picture(int w, int h, std::vector<std::pair<int, int>> texels, uint8_t a = 255) {
    Image image{w, h, std::vector<uint8_t>(size_t(w) * size_t(h) * 4, 0)};
    for (auto [x, y] : texels) image.rgba[(size_t(y) * size_t(w) + size_t(x)) * 4 + 3] = a;
    return image;
}

Image block(int w, int h, int x0, int y0, int x1, int y1) {
    std::vector<std::pair<int, int>> texels;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) texels.push_back({x, y});
    return picture(w, h, texels);
}

std::string shownAsText(const ShownCells& cells) {
    std::string out;
    for (int r = 0; r < cells.rows; ++r) {
        for (int c = 0; c < cells.columns; ++c) out += cells.shown[size_t(r * cells.columns + c)] ? '#' : '.';
        out += '/';
    }
    return out;
}

TEST(ShownCells, ACellShowsWhatFilteringCanReachFromInsideIt) {
    struct Case {
        const char* what;
        Image image;
        int columns, rows;
        std::string shown;
    };
    const std::vector<Case> cases = {
        // 32 x 16 texels: 4 x 2 cells of 8.
        {"nothing", picture(32, 16, {}), 4, 2, "..../..../"},
        {"one texel inside a cell", picture(32, 16, {{12, 4}}), 4, 2, ".#../..../"},
        {"a texel at a cell's left edge also shows in the cell before", picture(32, 16, {{16, 3}}), 4, 2,
         ".##./..../"},
        {"and at its right edge in the cell after", picture(32, 16, {{15, 3}}), 4, 2, ".##./..../"},
        {"at a row's edge in the row beside", picture(32, 16, {{4, 7}}), 4, 2, "#.../#.../"},
        {"a texel a step in from the edges shows in its own cell alone", picture(32, 24, {{9, 9}, {14, 14}}), 4, 3,
         "..../.#../..../"},
        {"the faintest texel counts", picture(32, 16, {{28, 12}}, 1), 4, 2, "..../...#/"},
        {"at the picture's corner, no cell beyond", picture(32, 16, {{31, 15}}), 4, 2, "..../...#/"},
        // 20 texels: cells of 7, 7 and 6.
        {"a side that does not divide evenly", picture(20, 8, {{14, 0}}), 3, 1, ".##/"},
        // Large pictures keep to 16 cells a side.
        {"a large picture", picture(540, 40, {{0, 0}}), 16, 5,
         "#.............../................/................/................/................/"},
    };
    for (const Case& c : cases) {
        const ShownCells cells = shownCells(c.image);
        EXPECT_EQ(cells.columns, c.columns) << c.what;
        EXPECT_EQ(cells.rows, c.rows) << c.what;
        EXPECT_EQ(shownAsText(cells), c.shown) << c.what;
    }
    Image opaque{4, 4, std::vector<uint8_t>(64, 255)};
    EXPECT_EQ(shownCells(opaque).columns, 0) << "an opaque picture has nothing to leave out";
    EXPECT_EQ(shownCells(Image{}).columns, 0) << "an empty picture";
    EXPECT_EQ(shownCells(Image{4, 4, std::vector<uint8_t>(8, 0)}).columns, 0) << "pixels missing";
}

// A sprite's quad as the engine draws one: corners (0,0) (w,0) (0,h) (w,h)
// from (x, y), texture coordinates u0..u1 and v0..v1 with v1 at the bottom.
struct Quad {
    Vertex corners[4];
    int indices[6] = {0, 1, 2, 2, 1, 3};
};

Quad quad(float x, float y, float w, float h, float u0 = 0, float v0 = 0, float u1 = 1, float v1 = 1) {
    Quad q;
    const float xs[4] = {x, x + w, x, x + w}, ys[4] = {y, y, y + h, y + h};
    const float us[4] = {u0, u1, u0, u1}, vs[4] = {v1, v1, v0, v0};
    for (int i = 0; i < 4; ++i) q.corners[i] = Vertex{xs[i], ys[i], 200, 100, 50, 180, us[i], vs[i]};
    return q;
}

// Where in the quad a texture coordinate lands.
struct Mapping {
    float x, y, w, h, u0, v0, u1, v1;
    float xOf(float u) const { return x + (u - u0) / (u1 - u0) * w; }
    float yOf(float v) const { return y + (v1 - v) / (v1 - v0) * h; }
};

// Checks what a proper cut must be: rectangles of two triangles each, in
// the quad's colour, at the whole quad's texture coordinates, that do not
// overlap and together cover exactly `shownArea` of the quad (in points).
void expectCut(const std::vector<Vertex>& vertices, const std::vector<int>& indices, const Mapping& m,
               double shownArea, const char* what) {
    ASSERT_EQ(vertices.size() % 4, 0u) << what;
    ASSERT_EQ(indices.size(), vertices.size() / 4 * 6) << what;
    double area = 0;
    struct Box {
        double x0, y0, x1, y1;
    };
    std::vector<Box> boxes;
    for (size_t r = 0; r < vertices.size(); r += 4) {
        double x0 = 1e9, y0 = 1e9, x1 = -1e9, y1 = -1e9;
        for (size_t k = r; k < r + 4; ++k) {
            const Vertex& v = vertices[k];
            EXPECT_NEAR(v.x, m.xOf(v.u), 1e-3) << what;
            EXPECT_NEAR(v.y, m.yOf(v.v), 1e-3) << what;
            EXPECT_TRUE(v.r == 200 && v.g == 100 && v.b == 50 && v.a == 180) << what;
            x0 = std::min(x0, double(v.x));
            x1 = std::max(x1, double(v.x));
            y0 = std::min(y0, double(v.y));
            y1 = std::max(y1, double(v.y));
        }
        // The two triangles of each rectangle split it along a diagonal.
        const int* t = &indices[r / 4 * 6];
        double twice = 0;
        for (int k = 0; k < 6; k += 3) {
            const Vertex &a = vertices[size_t(t[k])], &b = vertices[size_t(t[k + 1])], &c = vertices[size_t(t[k + 2])];
            twice += std::fabs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y));
        }
        EXPECT_NEAR(twice / 2, (x1 - x0) * (y1 - y0), 1e-2) << what;
        for (const Box& o : boxes)
            EXPECT_FALSE(x0 < o.x1 - 1e-4 && o.x0 < x1 - 1e-4 && y0 < o.y1 - 1e-4 && o.y0 < y1 - 1e-4)
                << what << ": two rectangles overlap";
        boxes.push_back({x0, y0, x1, y1});
        area += (x1 - x0) * (y1 - y0);
    }
    EXPECT_NEAR(area, shownArea, 1e-2) << what;
}

TEST(ShownCells, AQuadIsCutToItsShownCells) {
    // 64 x 64 texels, 8 x 8 cells of 8; content in texels 16..31 x 8..23
    // shows in cells 1..4 x 0..3: 4 x 4 cells of 8 texels.
    const ShownCells cells = shownCells(block(64, 64, 16, 8, 32, 24));
    struct Case {
        const char* what;
        Quad q;
        Mapping m;
        double shownArea;
    };
    const std::vector<Case> cases = {
        {"drawn at twice its size", quad(10, 20, 128, 128), {10, 20, 128, 128, 0, 0, 1, 1}, 64.0 * 64},
        {"squeezed", quad(0, 0, 32, 128), {0, 0, 32, 128, 0, 0, 1, 1}, 16.0 * 64},
        {"mirrored", quad(100, 0, -64, 64), {100, 0, -64, 64, 0, 0, 1, 1}, 32.0 * 32},
        // Texels 12..44 of the picture: cells 1..4 of it are seen from 12 to 40.
        {"part of the picture", quad(0, 0, 32, 64, 12 / 64.f, 0, 44 / 64.f, 1), {0, 0, 32, 64, 12 / 64.f, 0, 44 / 64.f, 1},
         28.0 * 32},
    };
    std::vector<Vertex> vertices;
    std::vector<int> indices;
    for (const Case& c : cases) {
        ASSERT_TRUE(trimQuad(cells, c.q.corners, 4, c.q.indices, 6, vertices, indices)) << c.what;
        expectCut(vertices, indices, c.m, c.shownArea, c.what);
    }

    // Content at each edge of the picture: the first and last rows and
    // columns are cut like any other.
    struct EdgeCase {
        const char* what;
        Image image;
    };
    const std::vector<EdgeCase> edges = {
        {"the top row only", block(64, 64, 16, 0, 32, 4)},
        {"the bottom row only", block(64, 64, 16, 60, 32, 64)},
        {"the left column only", block(64, 64, 0, 16, 4, 32)},
        {"the right column only", block(64, 64, 60, 16, 64, 32)},
    };
    for (const EdgeCase& e : edges) {
        const Quad q = quad(0, 0, 64, 64);
        ASSERT_TRUE(trimQuad(shownCells(e.image), q.corners, 4, q.indices, 6, vertices, indices)) << e.what;
        expectCut(vertices, indices, {0, 0, 64, 64, 0, 0, 1, 1}, 32.0 * 8, e.what);
    }

    // Cells of an uneven shape: a ring leaves its middle out, and the rows
    // that show the same columns are one band.
    Image ring = block(64, 64, 0, 0, 64, 64);
    for (int y = 16; y < 48; ++y)
        for (int x = 16; x < 48; ++x) ring.rgba[(size_t(y) * 64 + size_t(x)) * 4 + 3] = 0;
    const Quad q = quad(0, 0, 64, 64);
    ASSERT_TRUE(trimQuad(shownCells(ring), q.corners, 4, q.indices, 6, vertices, indices));
    expectCut(vertices, indices, {0, 0, 64, 64, 0, 0, 1, 1}, 64.0 * 64 - 16.0 * 16, "a ring");
    EXPECT_EQ(vertices.size(), 4u * 4) << "a ring: top band, two sides, bottom band";
}

TEST(ShownCells, WhatCannotBeCutIsDrawnAsItIs) {
    const ShownCells cells = shownCells(block(64, 64, 16, 8, 32, 24));
    std::vector<Vertex> vertices(1), kept;
    std::vector<int> indices(1);
    struct Case {
        const char* what;
        Quad q;
        const ShownCells* cells;
    };
    Quad turned = quad(0, 0, 64, 64);
    turned.corners[1].y += 5;
    turned.corners[3].y += 5;
    Quad tinted = quad(0, 0, 64, 64);
    tinted.corners[2].r = 0;
    Quad overlapping = quad(0, 0, 64, 64);
    for (int k = 3; k < 6; ++k) overlapping.indices[k] = overlapping.indices[k - 3];
    Quad adjacentGaps = quad(0, 0, 64, 64);
    // Each triangle leaves out a corner beside the other's: a gap and an overlap.
    const int sameSide[6] = {0, 1, 2, 0, 1, 3};
    std::copy(sameSide, sameSide + 6, adjacentGaps.indices);
    Quad sameCorner = quad(0, 0, 64, 64);
    sameCorner.corners[1].u = sameCorner.corners[0].u;
    Quad offInX = quad(0, 0, 64, 64);
    offInX.corners[3].x += 5;
    Quad offInY = quad(0, 0, 64, 64);
    offInY.corners[3].y += 5;
    Quad outside = quad(0, 0, 64, 64, 0, 0, 1.5f, 1);
    Quad twoPoints = quad(0, 0, 64, 64, 0, 0, 0, 1);
    Quad badIndex = quad(0, 0, 64, 64);
    badIndex.indices[4] = 7;
    const ShownCells opaque = shownCells(Image{8, 8, std::vector<uint8_t>(256, 255)});
    const ShownCells full = shownCells(block(64, 64, 0, 0, 64, 64));
    const ShownCells farCorner = shownCells(picture(64, 64, {{63, 0}}));
    const std::vector<Case> cases = {
        {"a turned quad", turned, &cells},
        {"corners of different colours", tinted, &cells},
        {"two corners at one texture coordinate", sameCorner, &cells},
        {"one corner off the rectangle across", offInX, &cells},
        {"one corner off the rectangle up", offInY, &cells},
        {"two triangles on one half", overlapping, &cells},
        {"triangles leaving out neighbouring corners", adjacentGaps, &cells},
        {"coordinates beyond the picture", outside, &cells},
        {"no width in the picture", twoPoints, &cells},
        {"an index past the corners", badIndex, &cells},
        {"an opaque picture", quad(0, 0, 64, 64), &opaque},
        {"every cell shown", quad(0, 0, 64, 64), &full},
        // Cells 0..1 x 0..1 are all shown: the quad shows them whole.
        {"only shown cells in view", quad(0, 0, 64, 64, 8 / 64.f, 0, 24 / 64.f, 16 / 64.f), &cells},
        {"only the far corner's shown cell in view", quad(0, 0, 8, 8, 56 / 64.f, 0, 1, 8 / 64.f), &farCorner},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(trimQuad(*c.cells, c.q.corners, 4, c.q.indices, 6, vertices, indices)) << c.what;
        EXPECT_TRUE(vertices.empty() && indices.empty()) << c.what;
    }
    const Quad q = quad(0, 0, 64, 64);
    EXPECT_FALSE(trimQuad(cells, q.corners, 3, q.indices, 6, vertices, indices)) << "three corners";
    EXPECT_FALSE(trimQuad(cells, q.corners, 4, nullptr, 6, vertices, indices)) << "no indices";
    EXPECT_FALSE(trimQuad(cells, q.corners, 4, q.indices, 3, vertices, indices)) << "one triangle";

    // Nothing shows: nothing is drawn.
    ASSERT_TRUE(trimQuad(shownCells(picture(64, 64, {})), q.corners, 4, q.indices, 6, vertices, indices));
    EXPECT_TRUE(vertices.empty() && indices.empty());
}

}  // namespace
