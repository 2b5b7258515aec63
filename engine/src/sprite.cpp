// Sprites: a texture stretched over the content box, or a solid rectangle.
#include "engine/sprite.h"

#include "draw_util.h"
#include "engine/director.h"

namespace engine {
namespace {
// A texture's size in points at the director's content scale.
Size pointSize(const Texture& t) {
    // Pixels divided by the scale give points: a texture 200 pixels wide at scale 2 measures 100
    // points.
    float scale = Director::instance().getContentScaleFactor();
    // A zero or negative scale would give an infinite or negative size, so one pixel then counts
    // as one point.
    if (scale <= 0) scale = 1;
    return {float(t.pixelWidth()) / scale, float(t.pixelHeight()) / scale};
}
}  // namespace

Sprite::Sprite() { setAnchorPoint({0.5f, 0.5f}); }

// The load result is not checked: when no texture comes back the sprite is still returned, with an
// empty content size, and draw() paints nothing.
Sprite* Sprite::create(const std::string& file) {
    auto* s = new Sprite();
    s->initWithFile(file);
    s->autorelease();
    return s;
}

Sprite* Sprite::createWithTexture(Texture* texture) {
    auto* s = new Sprite();
    s->initWithTexture(texture);
    s->autorelease();
    return s;
}

Sprite* Sprite::create() {
    auto* s = new Sprite();
    s->init();
    // Set after init(); a later setTexture(), even with null, turns the sprite back into a
    // textured one.
    s->solid_ = true;
    s->autorelease();
    return s;
}

bool Sprite::initWithFile(const std::string& file) {
    setTexture(file);
    return texture_ != nullptr;
}

bool Sprite::initWithTexture(Texture* texture) {
    setTexture(texture);
    return texture_ != nullptr;
}

// Resets both the rectangle and the content size to the whole texture, so a custom
// setTextureRect() or content size has to be applied afterwards.
void Sprite::setTexture(Texture* texture) {
    texture_ = texture;
    solid_ = false;
    rect_ = texture ? Rect(0, 0, pointSize(*texture).width, pointSize(*texture).height) : Rect();
    setContentSize(rect_.size);
}

void Sprite::setTexture(const std::string& file) { setTexture(TextureCache::instance().addImage(file)); }

std::string Sprite::textureFile() const { return texture_ ? texture_->file() : std::string(); }

void Sprite::setTextureRect(const Rect& r) {
    rect_ = r;
    setContentSize(r.size);
}

void Sprite::draw(Renderer& renderer, const Affine& world, float opacity) {
    const Size& size = getContentSize();
    if (size.width <= 0 || size.height <= 0) return;
    const Color4 tint(getColor(), 255);
    const Color4 corners[4] = {tint, tint, tint, tint};
    if (solid_) {
        static const float noUv[4] = {0, 0, 0, 0};
        detail::drawQuad(renderer, nullptr, world, size, noUv, corners, opacity);
        return;
    }
    if (!texture_) return;
    const Size full = pointSize(*texture_);
    if (full.width <= 0 || full.height <= 0) return;
    // Both sizes are in points, so the scale cancels out: x from 25 to 75 on a texture 100 wide
    // gives u from 0.25 to 0.75.
    const float uv[4] = {rect_.minX() / full.width, rect_.minY() / full.height, rect_.maxX() / full.width,
                         rect_.maxY() / full.height};
    detail::drawQuad(renderer, texture_.get(), world, size, uv, corners, opacity);
}

}  // namespace engine
