// Scenes, full-screen layers and the two-colour gradient layer.
#include <cmath>

#include "draw_util.h"
#include "engine/director.h"
#include "engine/sprite.h"

namespace engine {

// Sizes scenes and layers to the window and draws a gradient as one quad with a colour at each
// corner. Scene and Layer read the window size in init(), so the Director must know it before they
// are created. LayerGradient::draw() measures each corner along the direction and mixes the two
// colours by that position.
Scene* Scene::create() { return createAutoreleased<Scene>(); }

bool Scene::init() {
    setAnchorPoint({0, 0});
    setContentSize(Director::instance().getWinSize());
    return true;
}

Layer* Layer::create() { return createAutoreleased<Layer>(); }

bool Layer::init() {
    setAnchorPoint({0, 0});
    setContentSize(Director::instance().getWinSize());
    return true;
}

LayerGradient* LayerGradient::create(const Color4& start, const Color4& end, const Vec2& direction) {
    auto* layer = new LayerGradient();
    layer->init();
    layer->start_ = start;
    layer->end_ = end;
    // A zero direction is ignored, as draw() divides by its length.
    if (direction.x != 0 || direction.y != 0) layer->direction_ = direction;
    layer->autorelease();
    return layer;
}

void LayerGradient::draw(Renderer& renderer, const Affine& world, float opacity) {
    const Size& size = getContentSize();
    if (size.width <= 0 || size.height <= 0) return;
    // Each corner takes the colour of where it lies along the direction:
    // start at the far end behind it, end at the far end ahead.
    const float len = std::hypot(direction_.x, direction_.y);
    const Vec2 dir(direction_.x / len, direction_.y / len);
    const Vec2 local[4] = {{0, 0}, {size.width, 0}, {0, size.height}, {size.width, size.height}};
    float proj[4], lo = 0, hi = 0;
    for (int i = 0; i < 4; ++i) {
        // For a 100 by 50 layer and direction (0, -1), the corners project to 0, 0, -50 and -50.
        // The two at y 50 then get the start colour and the two at y 0 the end colour.
        proj[i] = local[i].x * dir.x + local[i].y * dir.y;
        lo = i == 0 ? proj[i] : std::min(lo, proj[i]);
        hi = i == 0 ? proj[i] : std::max(hi, proj[i]);
    }
    const Color3 tint = getColor();
    Color4 corners[4];
    for (int i = 0; i < 4; ++i) {
        const float t = hi > lo ? (proj[i] - lo) / (hi - lo) : 0;
        auto mix = [t](uint8_t a, uint8_t b) { return float(a) + (float(b) - float(a)) * t; };
        // The node's colour scales red, green and blue only: 200 under a tint of 128 becomes about
        // 100. Alpha is just mixed, and opacity is handed to drawQuad() separately.
        corners[i] = Color4(detail::toByte(mix(start_.r, end_.r) * tint.r / 255.0f),
                            detail::toByte(mix(start_.g, end_.g) * tint.g / 255.0f),
                            detail::toByte(mix(start_.b, end_.b) * tint.b / 255.0f), detail::toByte(mix(start_.a, end_.a)));
    }
    static const float noUv[4] = {0, 0, 0, 0};
    detail::drawQuad(renderer, nullptr, world, size, noUv, corners, opacity);
}

}  // namespace engine
