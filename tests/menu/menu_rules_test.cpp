// The menu's rules as plain functions: one star's draws in their order, where
// a star runs from its draws, and which appearances show the full-screen ad.
#include <gtest/gtest.h>

#include <memory>

#include "engine/services.h"
#include "harness.h"
#include "scenes/MainMenu.h"

namespace {

TEST(MenuStarDraw, TakesEightValuesInTheDocumentedOrder) {
    auto source = std::make_shared<harness::FixedRandom>(
        std::vector<uint32_t>{4000000000u, 7, 47, 9, 3, 4, 5, 0xFFFFFFFFu, 123});
    engine::setRandomSource(source);
    const MainMenu::BgStarDraw d = MainMenu::drawBgStar();
    engine::setRandomSource(nullptr);

    EXPECT_EQ(source->drawn(), 8u);
    EXPECT_EQ(d.rx, 4000000000u);
    EXPECT_EQ(d.ry, 7u);
    EXPECT_EQ(d.angle, 45 + 47 % 46);
    EXPECT_EQ(d.startScale, 0);
    EXPECT_EQ(d.targetScale, 1);  // 3 mod 2
    EXPECT_EQ(d.delay, 0);        // 4 mod 2
    EXPECT_EQ(d.duration, 3);     // 1 + 5 mod 3
    EXPECT_EQ(d.colorDraw, 0xFFFFFFFFu);
}

struct PlanCase {
    const char* name;
    MainMenu::BgStarDraw draw;
    float width, height, size;
    float x, y, rotation, drift;
    engine::Color3 color;
};

void PrintTo(const PlanCase& c, std::ostream* os) { *os << c.name; }

class MenuStarPlan : public ::testing::TestWithParam<PlanCase> {};

TEST_P(MenuStarPlan, PlacesTurnsAndTintsTheStar) {
    const PlanCase& c = GetParam();
    const MainMenu::BgStarPlan p = MainMenu::getBgStarPlan(c.draw, c.width, c.height, c.size);
    EXPECT_FLOAT_EQ(p.position.x, c.x);
    EXPECT_FLOAT_EQ(p.position.y, c.y);
    EXPECT_FLOAT_EQ(p.rotation, c.rotation);
    EXPECT_FLOAT_EQ(p.drift, c.drift);
    EXPECT_EQ(p.color, c.color);
    EXPECT_FLOAT_EQ(p.targetScale, float(c.draw.targetScale));
    EXPECT_FLOAT_EQ(p.delay, float(c.draw.delay));
    EXPECT_FLOAT_EQ(p.duration, float(c.draw.duration));
}

MainMenu::BgStarDraw starDraw(uint32_t rx, uint32_t ry, int angle, int64_t target, uint32_t color) {
    MainMenu::BgStarDraw d;
    d.rx = rx;
    d.ry = ry;
    d.angle = angle;
    d.targetScale = target;
    d.delay = 1;
    d.duration = 2;
    d.colorDraw = color;
    return d;
}

INSTANTIATE_TEST_SUITE_P(
    Stars, MenuStarPlan,
    ::testing::Values(
        PlanCase{"at_the_margin", starDraw(0, 0, 45, 0, 0), 1080, 1920, 100, 100, 100, 0, 0, {246, 222, 126}},
        PlanCase{"wraps_the_area", starDraw(880, 1720 + 5, 90, 1, 6), 1080, 1920, 100, 100, 105, 45, 5,
                 {217, 229, 233}},
        // The modulus is unsigned: the largest draw stays positive.
        PlanCase{"largest_draws", starDraw(0xFFFFFFFFu, 0xFFFFFFFFu, 60, 1, 7), 1080, 1920, 100,
                 100 + 4294967295u % 880, 100 + 4294967295u % 1720, 15, 5, {246, 222, 126}},
        // The area length is cut to a whole number before the modulus.
        PlanCase{"fractional_area", starDraw(700, 900, 50, 1, 11), 720, 1280, 66.6667f,
                 66.6667f + 700 % 586, 66.6667f + 900 % 1146, 5, 66.6667f * 0.05f, {226, 118, 151}},
        // Too small to scatter in: the star sits at its margin instead of dividing by zero.
        PlanCase{"no_room", starDraw(12345, 678, 45, 1, 2), 150, 200, 100, 100, 100, 0, 5,
                 {67, 87, 147}}));

TEST(MenuPacing, EveryFifthPositiveCountShowsTheAd) {
    const struct {
        int count;
        bool due;
    } cases[] = {{0, false}, {1, false}, {4, false}, {5, true}, {6, false}, {10, true},
                 {15, true}, {-5, false}, {2147483645, true}, {2147483647, false}};
    for (const auto& c : cases) EXPECT_EQ(MainMenu::getMainInterstitialDue(c.count), c.due) << c.count;
}

}  // namespace
