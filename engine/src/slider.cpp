// The slider widget: a bar, a progress fill from the left and a thumb.
#include <algorithm>

#include "engine/director.h"
#include "engine/menu.h"

namespace engine {

namespace {

// The band that takes a touch is at least this share of the visible width
// tall: 48 CSS px on a 390-px-wide phone, over the usual 44-px guideline.
// Only the touch area grows; the picture stays as it is.
constexpr float kTouchBandShare = 48.0f / 390.0f;

}  // namespace

Slider* Slider::create(const std::string& barFile, const std::string& progressFile, const std::string& thumbFile,
                       const std::string& thumbPressedFile, const std::string& thumbDisabledFile) {
    auto* slider = new Slider();
    slider->init();
    slider->setAnchorPoint({0.5f, 0.5f});
    slider->thumbFile_ = thumbFile;
    slider->thumbPressedFile_ = thumbPressedFile;
    slider->thumbDisabledFile_ = thumbDisabledFile;
    slider->bar_ = Sprite::create(barFile);
    slider->progress_ = Sprite::create(progressFile);
    slider->thumb_ = Sprite::create(thumbFile);
    slider->progressImage_ = slider->progress_->getContentSize();
    for (Sprite* part : {slider->bar_, slider->progress_}) {
        part->setAnchorPoint({0, 0});
        slider->addChild(part);
    }
    slider->addChild(slider->thumb_);
    slider->setContentSize(slider->bar_->getContentSize());
    slider->layoutParts();
    slider->autorelease();
    return slider;
}

void Slider::layoutParts() {
    const Size bar = getContentSize();
    const float span = max_ - min_;
    const float fraction = span > 0 ? (value_ - min_) / span : 0;
    // The fill shows the left part of its image, stretched over that part of the bar.
    if (progress_->getTexture()) {
        progress_->setTextureRect({0, 0, progressImage_.width * fraction, progressImage_.height});
        progress_->setContentSize({bar.width * fraction, bar.height});
    }
    thumb_->setPosition(bar.width * fraction, bar.height / 2);
}

void Slider::showThumb(const std::string& file) {
    if (file.empty()) return;
    // Keep the size the thumb had, so a pressed image of another size does not jump.
    const Size size = thumb_->getContentSize();
    if (Texture* t = TextureCache::instance().addImage(file)) {
        thumb_->setTexture(t);
        if (size.width > 0 && size.height > 0) thumb_->setContentSize(size);
    }
}

void Slider::setMinimumValue(float v) {
    min_ = v;
    if (max_ < min_) max_ = min_;
    value_ = std::clamp(value_, min_, max_);
    layoutParts();
}

void Slider::setMaximumValue(float v) {
    max_ = v;
    if (min_ > max_) min_ = max_;
    value_ = std::clamp(value_, min_, max_);
    layoutParts();
}

void Slider::setValue(float v) {
    v = std::clamp(v, min_, max_);
    if (v == value_) return;
    value_ = v;
    layoutParts();
    if (onChange_) {
        RefPtr<Node> keep(this);
        auto handler = onChange_;
        handler(this);
    }
}

void Slider::setEnabled(bool e) {
    if (e == enabled_) return;
    enabled_ = e;
    if (!e) tracking_ = false;
    showThumb(e ? thumbFile_ : thumbDisabledFile_);
}

float Slider::valueForWorldPoint(const Vec2& world) const {
    const float width = getContentSize().width;
    if (width <= 0) return min_;
    const float fraction = std::clamp(convertToNodeSpace(world).x / width, 0.0f, 1.0f);
    return min_ + (max_ - min_) * fraction;
}

bool Slider::onTouchBegan(const Vec2& world) {
    if (!enabled_ || !isVisibleInTree()) return false;
    const Vec2 local = convertToNodeSpace(world);
    const Size bar = getContentSize();
    const Rect thumb = thumb_->getBoundingBox();
    // The bar's band is at least as tall as the thumb, which is easier to
    // hit, and as a fingertip (in the slider's own units, whatever its scale).
    const float unitsPerPoint = convertToWorldSpace({0, 1}).y - convertToWorldSpace({0, 0}).y;
    const float finger = kTouchBandShare * Director::instance().getVisibleSize().width /
                         (unitsPerPoint > 0 ? unitsPerPoint : 1.0f);
    const float bandLow = std::min({0.0f, thumb.minY(), bar.height / 2 - finger / 2});
    const float bandHigh = std::max({bar.height, thumb.maxY(), bar.height / 2 + finger / 2});
    const bool onBar = local.x >= 0 && local.x <= bar.width && local.y >= bandLow && local.y <= bandHigh;
    if (!onBar && !thumb.contains(local)) return false;
    tracking_ = true;
    showThumb(thumbPressedFile_);
    setValue(valueForWorldPoint(world));
    return true;
}

void Slider::onTouchMoved(const Vec2& world) {
    if (tracking_) setValue(valueForWorldPoint(world));
}

void Slider::onTouchEnded(const Vec2& world) {
    (void)world;
    if (!tracking_) return;
    tracking_ = false;
    showThumb(enabled_ ? thumbFile_ : thumbDisabledFile_);
    if (onTouchEnd_) {
        RefPtr<Node> keep(this);
        auto handler = onTouchEnd_;
        handler(this);
    }
}

void Slider::onTouchCancelled() {
    if (!tracking_) return;
    tracking_ = false;
    showThumb(enabled_ ? thumbFile_ : thumbDisabledFile_);
}

}  // namespace engine
