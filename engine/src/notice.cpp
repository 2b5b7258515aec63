// The window's notice line: text set from any thread, shown from the next
// step and taken down when its time is up.
#include "engine/notice.h"

#include <algorithm>
#include <limits>

#include "draw_util.h"
#include "engine/action.h"
#include "engine/director.h"

namespace engine {

Notice& Notice::instance() {
    static Notice notice;
    return notice;
}

void Notice::setFont(const std::string& fontFile) {
    std::lock_guard lock(mutex_);
    if (font_ == fontFile) return;
    font_ = fontFile;
    label_.reset();
}

void Notice::show(std::string text, double seconds) {
    {
        std::lock_guard lock(mutex_);
        next_ = std::move(text);
        nextSeconds_ = std::max(0.0, seconds);
        nextWaits_ = true;
    }
    Director::instance().wakeLoop();
}

std::string Notice::text() const {
    std::lock_guard lock(mutex_);
    return nextWaits_ ? next_ : text_;
}

void Notice::clear() {
    std::lock_guard lock(mutex_);
    font_.clear();
    text_.clear();
    next_.clear();
    left_ = nextSeconds_ = 0;
    nextWaits_ = false;
    label_.reset();
}

void Notice::step(double dt) {
    std::lock_guard lock(mutex_);
    if (nextWaits_) {
        nextWaits_ = false;
        if (next_ != text_) label_.reset();
        text_ = std::move(next_);
        next_.clear();
        // Counted from this step on: the step that shows it takes none.
        left_ = text_.empty() || nextSeconds_ <= 0 ? 0 : nextSeconds_;
        if (left_ <= 0) text_.clear();
        return;
    }
    if (text_.empty()) return;
    left_ -= dt;
    // Frames of float time add up to a hair short of the whole.
    if (left_ <= kTimeEpsilon) {
        text_.clear();
        label_.reset();
    }
}

double Notice::secondsUntilDue() const {
    std::lock_guard lock(mutex_);
    if (nextWaits_) return 0;
    if (text_.empty()) return std::numeric_limits<double>::infinity();
    return std::max(0.0, left_);
}

void Notice::dropTexture() {
    std::lock_guard lock(mutex_);
    label_.reset();
}

void Notice::draw(Renderer& renderer, const Size& winSize) {
    std::lock_guard lock(mutex_);
    if (text_.empty() || font_.empty() || winSize.width <= 0 || winSize.height <= 0) return;
    // Sized to the window, so it reads the same at any window size.
    const float fontSize = std::max(8.0f, winSize.height / 40.0f);
    const float width = winSize.width * 0.9f;
    if (!label_ || labelFontSize_ != fontSize || labelWidth_ != width) {
        label_ = Label::createWithTTF(text_, font_, fontSize, Size(), TextHAlign::Center, TextVAlign::Center);
        label_->setMaxLineWidth(width);
        labelFontSize_ = fontSize;
        labelWidth_ = width;
    }
    const Size textSize = label_->getContentSize();
    const float pad = fontSize * 0.5f;
    const float bandHeight = textSize.height + 2 * pad;
    const float bottom = winSize.height * 0.08f;
    Affine band;
    band.ty = bottom;
    const Color4 shade(0, 0, 0, 200);
    const Color4 corners[4] = {shade, shade, shade, shade};
    static const float noUv[4] = {0, 0, 0, 0};
    detail::drawQuad(renderer, nullptr, band, Size(winSize.width, bandHeight), noUv, corners, 1.0f);
    label_->setPosition(Vec2(winSize.width / 2, bottom + bandHeight / 2));
    label_->visit(renderer, Affine(), 1.0f);
}

}  // namespace engine
