// Design-canvas metrics, the banner's reserved height, shared colours and
// fonts, and the names of the digit and blossom images.
#include "util/UtilitiesView.h"

#include <cmath>
#include <cstdint>
#include <string>

#include "engine/director.h"

namespace {

constexpr float kDesignWidth = 1080.0f;
constexpr float kDesignAspect = 0.5625f;  // 9 : 16
// The banner grows by 54080 / 1080 points for every whole 320 points of
// window width; integer arithmetic keeps the truncation exact.
constexpr int64_t kBannerStep = 54080;

}  // namespace

float UtilitiesView::getFitDisplaySize(float size, float width) {
    return size * width / kDesignWidth;
}

float UtilitiesView::fitSize1280(float size) {
    engine::Size win = engine::Director::instance().getWinSize();
    float fitted = size * win.width / kDesignWidth;
    // Without a height there is no aspect to correct for.
    if (win.height > 0) {
        float aspect = win.width / win.height;
        if (aspect > kDesignAspect) fitted *= kDesignAspect / aspect;
    }
    return fitted;
}

float UtilitiesView::bannerAdHeight(bool shown) {
    if (!shown) return 0;
    float width = engine::Director::instance().getWinSize().width;
    if (!(width >= 320.0f) || !std::isfinite(width)) return 0;
    int64_t k = static_cast<int64_t>(width / 320.0f);
    return static_cast<float>(k * kBannerStep / 1080);
}

engine::Color4 UtilitiesView::getBackgroundColor() { return {96, 118, 183, 255}; }
engine::Color3 UtilitiesView::getShadowColor() { return {64, 64, 64}; }
engine::Color3 UtilitiesView::getTextColorB() { return {129, 122, 172}; }

std::string UtilitiesView::getSystemFont() { return "Arial"; }
std::string UtilitiesView::getCustomFont() { return "fonts/msyh.ttf"; }
std::string UtilitiesView::getNumberFont() { return "fonts/msyh.ttf"; }

std::string UtilitiesView::getNumberL(int digit) {
    if (digit < 0 || digit > 9) return "num_l_none.png";
    return "num_l_" + std::to_string(digit) + ".png";
}

std::string UtilitiesView::getNumberM(int digit) {
    if (digit < 0 || digit > 9) return "num_m_none.png";
    return "num_m_" + std::to_string(digit) + ".png";
}

std::string UtilitiesView::getSakuraM(int level) {
    if (level < 1 || level > 6) level = 1;
    return "icon_center_mini_sakura0" + std::to_string(level) + ".png";
}
