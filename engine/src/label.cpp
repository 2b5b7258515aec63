// TrueType labels: rasterized once per change, drawn as one textured quad.
#include "engine/label.h"

#include "draw_util.h"
#include "engine/director.h"

namespace engine {

// Turns text into an image and draws it as a tinted quad. Setters that alter the text or its
// layout ignore an unchanged value and otherwise call relayout(), which renders the image, sets
// the content size and marks the texture stale. The texture itself waits for draw(), where a
// renderer is at hand. Colour and alpha are applied as a tint at that point, so changing them
// needs no new image.
Label::Label() {
    setAnchorPoint({0.5f, 0.5f});
    setCascadeOpacityEnabled(true);
}

Label* Label::createWithTTF(const std::string& text, const std::string& fontFile, float fontSize,
                            const Size& dimensions, TextHAlign hAlign, TextVAlign vAlign) {
    auto* label = new Label();
    label->init();
    label->text_ = text;
    label->style_.fontFile = fontFile;
    label->style_.fontSize = fontSize;
    label->style_.dimensions = dimensions;
    label->style_.hAlign = hAlign;
    label->style_.vAlign = vAlign;
    // The fields above are set directly so that the text is rendered once here, not once per
    // setter.
    label->relayout();
    label->autorelease();
    return label;
}

void Label::setString(const std::string& text) {
    if (text == text_) return;
    text_ = text;
    relayout();
}

void Label::setMaxLineWidth(float width) {
    if (width == style_.maxLineWidth) return;
    style_.maxLineWidth = width;
    relayout();
}

void Label::setDimensions(const Size& dimensions) {
    if (dimensions == style_.dimensions) return;
    style_.dimensions = dimensions;
    relayout();
}

void Label::setAlignment(TextHAlign h, TextVAlign v) {
    if (h == style_.hAlign && v == style_.vAlign) return;
    style_.hAlign = h;
    style_.vAlign = v;
    relayout();
}

void Label::setTextColor(const Color4& c) {
    setColor(c.rgb());
    textAlpha_ = c.a;
}

bool Label::hasVisibleGlyphs() { return visibleGlyphs_; }

void Label::relayout() {
    const bool fixed = style_.dimensions.width > 0 && style_.dimensions.height > 0;
    float scale = Director::instance().getContentScaleFactor();
    if (scale <= 0) scale = 1;
    image_ = Image();
    if (TextRasterizer* rasterizer = textRasterizer(); rasterizer && !text_.empty()) {
        image_ = rasterizer->render(text_, style_, scale);
        ++rasterizeCount_;
    }
    visibleGlyphs_ = false;
    // Alpha is every fourth byte, starting at 3. The scan stops at the first one that is not zero,
    // so text of spaces alone can count as having no visible glyphs.
    for (size_t i = 3; i < image_.rgba.size() && !visibleGlyphs_; i += 4) visibleGlyphs_ = image_.rgba[i] != 0;
    texture_.reset();
    textureDirty_ = true;
    // Fixed dimensions need both sides above zero. Otherwise the size comes from the image, turned
    // from pixels back to points: 200 pixels at scale 2 make 100.
    if (fixed) setContentSize(style_.dimensions);
    else if (!image_.empty()) setContentSize({float(image_.width) / scale, float(image_.height) / scale});
    else setContentSize({0, 0});
}

void Label::draw(Renderer& renderer, const Affine& world, float opacity) {
    if (textureDirty_) {
        // Cleared before the attempt, so a failed creation is not repeated every frame; the next
        // relayout() sets it again.
        textureDirty_ = false;
        if (!image_.empty()) {
            texture_ = renderer.createTexture(image_, "");
            if (texture_) {
                texture_->release();  // the RefPtr holds the only reference
                image_ = Image();     // the texture has the pixels now
            }
        }
    }
    const Size& size = getContentSize();
    if (!texture_ || size.width <= 0 || size.height <= 0) return;
    const Color4 tint(getColor(), textAlpha_);
    const Color4 corners[4] = {tint, tint, tint, tint};
    static const float uv[4] = {0, 0, 1, 1};
    detail::drawQuad(renderer, texture_.get(), world, size, uv, corners, opacity);
}

}  // namespace engine
