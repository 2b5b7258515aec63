// Design-canvas metrics, the banner's reserved height and the digit and
// blossom image names.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "toolkit_fixture.h"
#include "util/UtilitiesView.h"

namespace {

using toolkit_test::useWindow;

// The result is size * width / 1080, so 250 on a width of 720 gives 250 * 720 / 1080 = 166.67. A
// width of 1080 leaves a length unchanged.
TEST(FitDisplaySize, ScalesDesignLengthsByVisibleWidth) {
    struct Case { float size, width, expected; };
    const Case cases[] = {
        {250, 720, 166.666672f}, {250, 1080, 250}, {250, 1440, 333.333344f},
        {1080, 720, 720},        {0, 1440, 0},     {160, 1080, 160},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.size << " on " << c.width);
        EXPECT_FLOAT_EQ(UtilitiesView::getFitDisplaySize(c.size, c.width), c.expected);
    }
}

struct WindowCase {
    float width, height;
    // Rises in steps with the width: 0 at 319, 50 at 320, 100 at 720, 250 at 1600. The 319 and 320
    // rows pin the first step.
    float banner;     // bannerAdHeight(true)
    // The smaller of width / 1080 and height / 1920. For 1600 x 2560 that is min(1.481, 1.333), so
    // the height decides.
    float fitFactor;  // fitSize1280(s) / s
};

// gtest finds this through argument-dependent lookup, so it has to stay in the namespace of
// WindowCase.
void PrintTo(const WindowCase& c, std::ostream* os) { *os << c.width << " x " << c.height; }

class WindowMetrics : public ::testing::TestWithParam<WindowCase> {
protected:
    // The metrics take no window argument, so the window must have its size before the test body
    // calls them.
    void SetUp() override { useWindow(GetParam().width, GetParam().height); }
    // The director is a shared instance; without the reset this window size would carry over into
    // later tests.
    void TearDown() override { engine::Director::instance().reset(); }
};

TEST_P(WindowMetrics, BannerHeight) {
    EXPECT_EQ(UtilitiesView::bannerAdHeight(true), GetParam().banner);
    EXPECT_EQ(UtilitiesView::bannerAdHeight(false), 0.0f);
}

TEST_P(WindowMetrics, FitSize1280) {
    for (float s : {1.0f, 100.0f, 1920.0f})
        EXPECT_FLOAT_EQ(UtilitiesView::fitSize1280(s), s * GetParam().fitFactor) << s;
}

INSTANTIATE_TEST_SUITE_P(
    Windows, WindowMetrics,
    ::testing::Values(
        WindowCase{319, 568, 0, 319.0f / 1080},
        WindowCase{320, 569, 50, 320.0f / 1080},
        WindowCase{480, 854, 50, 480.0f / 1080},
        WindowCase{720, 1280, 100, 720.0f / 1080},
        WindowCase{1079, 1919, 150, 1079.0f / 1080},
        WindowCase{1080, 1920, 150, 1.0f},
        WindowCase{1080, 1800, 150, 0.9375f},   // aspect 0.6: height decides
        WindowCase{1080, 2340, 150, 1.0f},      // taller than 9:16: width decides
        WindowCase{1440, 2560, 200, 1440.0f / 1080},
        WindowCase{1600, 2560, 250, 2560.0f / 1920}),
    [](const ::testing::TestParamInfo<WindowCase>& info) {
        // gtest needs unique names within a suite, so no two rows may share both width and height.
        return std::to_string(int(info.param.width)) + "x" + std::to_string(int(info.param.height));
    });

// A height of 0 would make the height ratio 0 and shrink every length to nothing. The width ratio
// alone gives 1080 * 720 / 1080 = 720.
TEST(FitSize1280, WithoutWindowHeightUsesWidthOnly) {
    useWindow(720, 0);
    EXPECT_FLOAT_EQ(UtilitiesView::fitSize1280(1080), 720);
    engine::Director::instance().reset();
}

TEST(ImageNames, DigitsAndBlossoms) {
    struct Case { std::string actual, expected; };
    // Digits outside 0..9 give the "none" name, while blossom numbers outside 1..6 fall back to
    // 01. The smallest int is written as -2147483647 - 1 because 2147483648 does not fit an int.
    const Case cases[] = {
        {UtilitiesView::getNumberM(0), "num_m_0.png"},
        {UtilitiesView::getNumberM(9), "num_m_9.png"},
        {UtilitiesView::getNumberM(-1), "num_m_none.png"},
        {UtilitiesView::getNumberM(10), "num_m_none.png"},
        {UtilitiesView::getNumberL(0), "num_l_0.png"},
        {UtilitiesView::getNumberL(7), "num_l_7.png"},
        {UtilitiesView::getNumberL(10), "num_l_none.png"},
        {UtilitiesView::getNumberL(-2147483647 - 1), "num_l_none.png"},
        {UtilitiesView::getSakuraM(1), "icon_center_mini_sakura01.png"},
        {UtilitiesView::getSakuraM(6), "icon_center_mini_sakura06.png"},
        {UtilitiesView::getSakuraM(0), "icon_center_mini_sakura01.png"},
        {UtilitiesView::getSakuraM(7), "icon_center_mini_sakura01.png"},
        {UtilitiesView::getSakuraM(-5), "icon_center_mini_sakura01.png"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.actual, c.expected);
}

}  // namespace
