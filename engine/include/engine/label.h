// TrueType text label. The text is rasterized once per change of text or
// style and drawn as one textured quad.
#pragma once

#include <string>

#include "engine/node.h"
#include "engine/services.h"

namespace engine {

class Label : public Node {
public:
    // dimensions 0 x 0: the label is sized to its text.
    static Label* createWithTTF(const std::string& text, const std::string& fontFile,
                                float fontSize, const Size& dimensions = Size(),
                                TextHAlign hAlign = TextHAlign::Left,
                                TextVAlign vAlign = TextVAlign::Top);
    void setString(const std::string& text);
    const std::string& getString() const { return text_; }
    void setMaxLineWidth(float width);
    void setDimensions(const Size& dimensions);
    void setAlignment(TextHAlign h, TextVAlign v);
    // Text colour (the label's tint).
    void setTextColor(const Color4& c);
    const TextStyle& style() const { return style_; }
    // True when the rasterized text has at least one covered pixel.
    bool hasVisibleGlyphs();
    void draw(Renderer& renderer, const Affine& world, float opacity) override;

    // Times the text was rasterized (it happens only when text or style change).
    int rasterizeCount() const { return rasterizeCount_; }

protected:
    Label();
    void relayout();
    std::string text_;
    TextStyle style_;
    Image image_;  // the rasterized text until its texture is made
    RefPtr<Texture> texture_;
    bool textureDirty_ = true, visibleGlyphs_ = false;
    uint8_t textAlpha_ = 255;
    int rasterizeCount_ = 0;
};

}  // namespace engine
