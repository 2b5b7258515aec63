// Plain value types shared by every part of the engine: points, sizes,
// rectangles, colours and the 2D affine transform used for drawing.
#pragma once

#include <cstdint>

namespace engine {

// Holds geometry and colour as small copyable values with no heap storage or shared state. Rect is
// built from a Vec2 and a Size, Color4 converts to and from Color3, and Affine maps Vec2 points.
// Equality, where defined, is exact, so floats that differ only by rounding compare unequal.
struct Vec2 {
    float x = 0, y = 0;
    Vec2() = default;
    Vec2(float x_, float y_) : x(x_), y(y_) {}
    Vec2 operator+(const Vec2& o) const { return {x + o.x, y + o.y}; }
    Vec2 operator-(const Vec2& o) const { return {x - o.x, y - o.y}; }
    Vec2 operator*(float s) const { return {x * s, y * s}; }
    bool operator==(const Vec2& o) const { return x == o.x && y == o.y; }
};

struct Size {
    float width = 0, height = 0;
    Size() = default;
    Size(float w, float h) : width(w), height(h) {}
    bool operator==(const Size& o) const { return width == o.width && height == o.height; }
};

struct Rect {
    Vec2 origin;
    Size size;
    Rect() = default;
    Rect(float x, float y, float w, float h) : origin(x, y), size(w, h) {}
    float minX() const { return origin.x; }
    float minY() const { return origin.y; }
    float maxX() const { return origin.x + size.width; }
    float maxY() const { return origin.y + size.height; }
    // Edges count as inside, so a point on the border between two touching rectangles is in both.
    bool contains(const Vec2& p) const {
        return p.x >= minX() && p.x <= maxX() && p.y >= minY() && p.y <= maxY();
    }
};

struct Color3 {
    uint8_t r = 255, g = 255, b = 255;
    Color3() = default;
    Color3(uint8_t r_, uint8_t g_, uint8_t b_) : r(r_), g(g_), b(b_) {}
    bool operator==(const Color3& o) const { return r == o.r && g == o.g && b == o.b; }
    bool operator!=(const Color3& o) const { return !(*this == o); }
    static Color3 white() { return {255, 255, 255}; }
    static Color3 black() { return {0, 0, 0}; }
};

struct Color4 {
    uint8_t r = 255, g = 255, b = 255, a = 255;
    Color4() = default;
    Color4(uint8_t r_, uint8_t g_, uint8_t b_, uint8_t a_) : r(r_), g(g_), b(b_), a(a_) {}
    // Explicit, so a Color3 cannot silently become an opaque Color4.
    explicit Color4(const Color3& c, uint8_t a_ = 255) : r(c.r), g(c.g), b(c.b), a(a_) {}
    Color3 rgb() const { return {r, g, b}; }
    bool operator==(const Color4& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
};

// Maps local node coordinates to parent (or world) coordinates:
// x' = a*x + c*y + tx, y' = b*x + d*y + ty.
struct Affine {
    // The defaults are the identity; (a, b) is where the x unit vector lands and (c, d) the y one.
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
    Vec2 apply(const Vec2& p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    // this * o: first o, then this.
    Affine operator*(const Affine& o) const {
        // Order matters: a move by (10, 0) times a scale of 2 sends (1, 0) to (12, 0), while the
        // reverse product gives (22, 0).
        return {a * o.a + c * o.b, b * o.a + d * o.b, a * o.c + c * o.d, b * o.c + d * o.d,
                a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
    }
    Affine inverted() const {
        float det = a * d - b * c;
        // A zero scale flattens the plane and has no inverse; the identity returned instead avoids
        // dividing by zero.
        if (det == 0) return {};
        float ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
        // The old translation goes through the inverted matrix and is negated: scale 2 with tx 10
        // gives ia 0.5 and tx -5, taking 12 back to 1.
        return {ia, ib, ic, id, -(ia * tx + ic * ty), -(ib * tx + id * ty)};
    }
};

}  // namespace engine
