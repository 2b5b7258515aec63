// The vector-drawing node: filled dots drawn as triangle fans.
#include <cmath>

#include "draw_util.h"
#include "engine/sprite.h"

namespace engine {
namespace {
// drawDot only stores a dot; draw turns all stored dots into one triangle list and sends it in a
// single call. Each dot becomes a centre vertex and a ring of kDotSegments rim vertices, already
// moved to world space, with one triangle per segment.
constexpr int kDotSegments = 32;
}

DrawNode* DrawNode::create(float lineWidth) {
    auto* node = new DrawNode();
    node->init();
    node->lineWidth_ = lineWidth;
    node->autorelease();
    return node;
}

void DrawNode::drawDot(const Vec2& center, float radius, const Color4& color) {
    dots_.push_back({center, radius, color});
}

void DrawNode::draw(Renderer& renderer, const Affine& world, float opacity) {
    if (dots_.empty()) return;
    // Buffers are kept between frames; only a growing dot count allocates.
    vertices_.resize(dots_.size() * (kDotSegments + 1));
    // One dot takes 33 vertices and 96 indices, so two dots take 66 and 192.
    indices_.resize(dots_.size() * kDotSegments * 3);
    size_t v = 0, i = 0;
    const Color3 tint = getColor();
    for (const Dot& dot : dots_) {
        // The node's colour tints each channel: 200 under a tint of 128 gives 25600 / 255, cut to
        // 100. Alpha is left to the opacity.
        const Color4 c(uint8_t(dot.color.r * tint.r / 255), uint8_t(dot.color.g * tint.g / 255),
                       uint8_t(dot.color.b * tint.b / 255), dot.color.a);
        // Indices count from the start of the shared buffer, so each fan is built relative to its
        // own centre.
        const int centre = int(v);
        const Vec2 p = world.apply(dot.center);
        vertices_[v] = {p.x, p.y, 0, 0, 0, 0, 0, 0};
        detail::setColor(vertices_[v++], c, opacity);
        for (int s = 0; s < kDotSegments; ++s) {
            const float angle = float(2 * M_PI) * float(s) / kDotSegments;
            const Vec2 q = world.apply({dot.center.x + dot.radius * std::cos(angle),
                                        dot.center.y + dot.radius * std::sin(angle)});
            vertices_[v] = {q.x, q.y, 0, 0, 0, 0, 0, 0};
            detail::setColor(vertices_[v++], c, opacity);
            indices_[i++] = centre;
            indices_[i++] = centre + 1 + s;
            // The modulo closes the ring: at s = 31 it leads back to the first rim vertex.
            indices_[i++] = centre + 1 + (s + 1) % kDotSegments;
        }
    }
    renderer.drawTriangles(nullptr, vertices_.data(), int(vertices_.size()), indices_.data(), int(indices_.size()));
}

}  // namespace engine
