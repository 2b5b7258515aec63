// Whether a picture's quad covers a box of pixels: what lets a renderer
// leave out the clear under an opaque background.
#include <gtest/gtest.h>

#include <vector>

#include "triangle_check.h"

namespace {

using engine::Vertex;
using engine::backend::coversBox;

// Runs a table of quads through coversBox against one fixed pixel box and compares each answer
// with the expected one. The helper builds upright quads, and some cases then spoil their corners
// or indices. Corners and indices are kept as separate lists so a case can have too many of one or
// too few of the other.
struct Shape {
    std::vector<Vertex> corners;
    std::vector<int> indices;
};

// Corners in the engine's order, (x0,y0) (x1,y0) (x0,y1) (x1,y1).
Shape rect(float x0, float y0, float x1, float y1, std::vector<int> indices = {0, 1, 2, 2, 1, 3}) {
    Shape s;
    // Coordinates are not sorted, so rect(20, 20, 10, 10) gives the same four points starting from
    // the opposite corner.
    for (auto [x, y] : {std::pair{x0, y0}, {x1, y0}, {x0, y1}, {x1, y1}})
        s.corners.push_back(Vertex{x, y, 255, 255, 255, 255, 0, 0});
    s.indices = std::move(indices);
    return s;
}

// The outermost pixel centres lie at 10.5 and 19.5, but an edge at 10.3 is already refused while
// 10.2 passes, so the accepted shortfall is between 0.2 and 0.3 pixels.
TEST(CoversBox, OnlyAnUprightRectangleHoldingEveryPixelCentreCovers) {
    struct Case {
        const char* what;
        Shape shape;
        double scale;
        bool covers;
    };
    Shape diamond = rect(0, 0, 0, 0);
    // This diamond does contain the box: its corner (10, 10) is 5 + 5 = 10 from the centre, within
    // 15. Only its being turned makes the expected answer false.
    diamond.corners = {{15, 0, 255, 255, 255, 255, 0, 0}, {30, 15, 255, 255, 255, 255, 0, 0},
                       {0, 15, 255, 255, 255, 255, 0, 0}, {15, 30, 255, 255, 255, 255, 0, 0}};
    Shape skewed = rect(9, 9, 21, 21);
    // The shape still contains the box, so the refusal must come from the corner check.
    skewed.corners[3].x = 22;
    Shape fan = rect(9, 9, 21, 21);
    fan.corners.push_back(Vertex{15, 25, 255, 255, 255, 255, 0, 0});
    // The box is pixels 10..20 both ways.
    const std::vector<Case> cases = {
        {"the box itself", rect(10, 10, 20, 20), 1, true},
        {"larger", rect(0, 0, 100, 100), 1, true},
        {"in points at twice the pixels", rect(5, 5, 10, 10), 2, true},
        {"corners listed the other way round", rect(20, 20, 10, 10), 1, true},
        {"the other diagonal", rect(10, 10, 20, 20, {0, 1, 3, 0, 3, 2}), 1, true},
        {"short of a rounding's margin", rect(10.2f, 10, 20, 19.8f), 1, true},
        {"short by more on the left", rect(10.3f, 10, 20, 20), 1, false},
        {"on the right", rect(10, 10, 19.7f, 20), 1, false},
        {"at the bottom", rect(10, 10.3f, 20, 20), 1, false},
        {"at the top", rect(10, 10, 20, 19.7f), 1, false},
        {"too small in points", rect(5, 5, 10, 10), 1, false},
        {"two triangles on one half", rect(0, 0, 30, 30, {0, 1, 2, 0, 1, 2}), 1, false},
        {"neighbouring corners left out", rect(0, 0, 30, 30, {0, 1, 2, 0, 1, 3}), 1, false},
        {"an index past the corners", rect(0, 0, 30, 30, {0, 1, 2, 2, 1, 4}), 1, false},
        {"turned", diamond, 1, false},
        {"a corner off the rectangle", skewed, 1, false},
        {"five corners", fan, 1, false},
        {"no width", rect(15, 0, 15, 30), 1, false},
        {"one triangle", rect(0, 0, 30, 30, {0, 1, 2}), 1, false},
    };
    // One scale serves both axes: points 5..10 at scale 2 are pixels 10..20.
    for (const Case& c : cases)
        EXPECT_EQ(coversBox(c.shape.corners.data(), int(c.shape.corners.size()), c.shape.indices.data(),
                            int(c.shape.indices.size()), c.scale, c.scale, 10, 10, 20, 20),
                  c.covers)
            << c.what;
}

}  // namespace
