// Small drawing helpers shared by the node kinds: bounds of a transformed
// box and emitting one quad.
#pragma once

#include <algorithm>
#include <cmath>

#include "engine/renderer.h"
#include "engine/types.h"

namespace engine::detail {

// Axis-aligned bound of the box (0, 0, size) under t.
Rect boundsOf(const Affine& t, const Size& size);

inline uint8_t toByte(float v) { return uint8_t(std::lround(std::clamp(v, 0.0f, 255.0f))); }

// Colour of a vertex: the tint, with alpha scaled by the opacity factor (0..1).
inline void setColor(Vertex& v, const Color4& c, float opacity) {
    v.r = c.r;
    v.g = c.g;
    v.b = c.b;
    v.a = toByte(float(c.a) * opacity);
}

// One quad over the local box (0, 0, size); uv is (u0, v0, u1, v1) with v0
// at the image top. corners holds a colour per corner: bottom-left,
// bottom-right, top-left, top-right.
void drawQuad(Renderer& renderer, const Texture* texture, const Affine& world, const Size& size,
              const float uv[4], const Color4 corners[4], float opacity);

}  // namespace engine::detail
