// Sprite and button factories: resized images, solid and rounded
// rectangles, the gradient backdrop and two-image menu items.
#include <utility>

#include "engine/check.h"
#include "engine/focus.h"
#include "util/UtilitiesView.h"

namespace {

const engine::Color3 kPressedTint{128, 128, 128};
// From top to bottom the channels rise by only 12, 13 and 10, so the backdrop shades very gently;
// both ends are fully opaque.
const engine::Color4 kGradientTop{84, 105, 173, 255};
const engine::Color4 kGradientBottom{96, 118, 183, 255};

// Needs no image file: the texture rect alone gives the sprite its size, and the colour becomes
// its fill.
engine::Sprite* solidSprite(const engine::Color3& color, float w, float h) {
    engine::Sprite* sprite = engine::Sprite::create();
    sprite->setTextureRect(engine::Rect(0, 0, w, h));
    sprite->setColor(color);
    return sprite;
}

void addPiece(engine::Node* parent, engine::Node* piece, int tag, float x, float y) {
    piece->setPosition(x, y);
    piece->setTag(tag);
    parent->addChild(piece);
}

// The dot is drawn around the node's own origin, so the position given to addPiece is the centre
// of the circle.
engine::DrawNode* disc(const engine::Color3& color, float r) {
    engine::DrawNode* node = engine::DrawNode::create(2);
    node->drawDot(engine::Vec2(0, 0), r, engine::Color4(color, 255));
    return node;
}

}  // namespace

// The tint replaces the sprite's current colour, so a sprite from solidSprite would lose its fill
// and turn grey.
void UtilitiesView::setButtonPress(engine::Sprite* sprite) {
    ENGINE_CHECK(sprite, "setButtonPress needs the sprite to darken, not null");
    sprite->setColor(kPressedTint);
}

// Scales the image evenly until it covers the whole w by h area, letting the longer side overflow.
// A 100x100 image for a 200x100 area compares 20000 > 10000, takes the width and scales by 2,
// giving 200x200.
engine::Sprite* UtilitiesView::getBackgroundSprite(const std::string& file, float w, float h) {
    engine::Sprite* sprite = engine::Sprite::create(file);
    const engine::Size content = sprite->getContentSize();
    // An image that did not load has no size to scale from.
    if (content.width > 0 && content.height > 0) {
        // w / h > cw / ch, without dividing by a zero h.
        bool widthDecides = w * content.height > content.width * h;
        sprite->setScale(widthDecides ? w / content.width : h / content.height);
    }
    sprite->setPosition(w / 2, h / 2);
    return sprite;
}

engine::LayerGradient* UtilitiesView::getBackgroundSprite(float w, float h) {
    engine::LayerGradient* layer =
        engine::LayerGradient::create(kGradientTop, kGradientBottom, engine::Vec2(0, -1));
    layer->setContentSize(engine::Size(w, h));
    layer->setPosition(0, 0);
    return layer;
}

engine::Sprite* UtilitiesView::createResizeSprite(const std::string& file, float w, float h) {
    return resizeSprite(engine::Sprite::create(file), w, h);
}

engine::Sprite* UtilitiesView::createResizeSprite(const std::string& file, float w, float h,
                                                  float x, float y) {
    engine::Sprite* sprite = createResizeSprite(file, w, h);
    sprite->setPosition(x, y);
    return sprite;
}

engine::Sprite* UtilitiesView::createResizeSprite(const engine::Color3& color, float w, float h) {
    return solidSprite(color, w, h);
}

engine::Sprite* UtilitiesView::resizeSprite(engine::Sprite* sprite, float w, float h) {
    ENGINE_CHECK(sprite, "resizeSprite needs a sprite to resize, not null");
    // A sprite draws its picture over its content size, so the size alone
    // makes it w x h; a scale of w / picture as well drew it at w² / picture.
    // Scale 1 also keeps the stock animations' scales relative to this size.
    sprite->setScale(1.0f);
    sprite->setContentSize(engine::Size(w, h));
    return sprite;
}

// Builds the shape from an inner rectangle, four edge strips of thickness r and four corner discs.
// With w 100, h 60 and r 10 the inner part is 80x40 and the top strip is centred at (40, 45). Keep
// r below half the shorter side, or iw or ih drops to zero or less. The returned sprite is the
// inner rectangle, so its own size excludes the border.
engine::Sprite* UtilitiesView::createRoundSprite(const engine::Color3& color, float w, float h,
                                                 float r) {
    const float iw = w - 2 * r;
    const float ih = h - 2 * r;
    engine::Sprite* inner = solidSprite(color, iw, ih);
    inner->setTag(0);
    // Positions are piece centres in the inner rectangle's own space (origin bottom-left).
    addPiece(inner, solidSprite(color, iw, r), 1, iw / 2, ih + r / 2);
    addPiece(inner, solidSprite(color, iw, r), 2, iw / 2, -r / 2);
    addPiece(inner, solidSprite(color, r, ih), 3, -r / 2, ih / 2);
    addPiece(inner, solidSprite(color, r, ih), 4, iw + r / 2, ih / 2);
    // Discs sit on the inner corners, so a quarter of each fills the gap between two strips.
    addPiece(inner, disc(color, r), 5, 0, ih);
    addPiece(inner, disc(color, r), 6, iw, ih);
    addPiece(inner, disc(color, r), 7, 0, 0);
    addPiece(inner, disc(color, r), 8, iw, 0);
    return inner;
}

engine::MenuItemSprite* UtilitiesView::createMenuItemSprite(const std::string& file, float w,
                                                            float h,
                                                            engine::MenuCallback callback) {
    engine::Sprite* normal = createResizeSprite(file, w, h);
    // A second sprite is needed because the pressed tint would otherwise darken the normal state
    // too.
    engine::Sprite* pressed = createResizeSprite(file, w, h);
    setButtonPress(pressed);
    return engine::MenuItemSprite::create(normal, pressed, std::move(callback));
}

engine::Menu* UtilitiesView::createBackMenu(const engine::Size& visibleSize, const engine::Vec2& visibleOrigin,
                                            engine::MenuCallback callback) {
    const float side = getFitDisplaySize(160, visibleSize.width);
    auto* item = createMenuItemSprite("btn_back.png", side, side, std::move(callback));
    item->setName(engine::kBackButtonName);
    const engine::Size size = item->getContentSize();
    item->setPosition(visibleOrigin.x + size.width / 2, visibleOrigin.y + visibleSize.height - size.height / 2);
    auto* menu = engine::Menu::create(item);
    menu->setPosition(0, 0);
    return menu;
}
