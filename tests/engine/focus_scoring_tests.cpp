// Where an arrow moves the keyboard focus among controls laid out freely:
// a control straight ahead wins over a nearer one off to the side, unless
// the side one is near enough, and nothing behind or level counts.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/focus.h"
#include "engine/menu.h"
#include "engine/sprite.h"
#include "engine_fixture.h"

using namespace engine;
using enginetest::EngineTest;

namespace {

struct Control {
    const char* name;
    float x, y;  // centre, y up
    float w = 40, h = 40;
};

class FocusScoring : public EngineTest {
protected:
    // The first control is where the focus starts.
    void layOut(const std::vector<Control>& controls) {
        for (const Control& c : controls) {
            Sprite* box = Sprite::create();
            box->setTextureRect({0, 0, c.w, c.h});
            auto* item = MenuItemSprite::create(box, nullptr, nullptr);
            item->setName(c.name);
            item->setPosition(c.x, c.y);
            scene()->addChild(Menu::create(item));
        }
        nav.handleKey(scene(), kKeyEnter);  // no focus yet: lands on the first control
    }
    std::string afterKey(int key) {
        nav.handleKey(scene(), key);
        Node* now = nav.focused(scene());
        return now ? now->getName() : "(none)";
    }
    FocusNavigator nav;
};

TEST_F(FocusScoring, TheArrowPicksTheControlAPlayerExpects) {
    const int D = kKeyDown, U = kKeyUp, L = kKeyLeft, R = kKeyRight;
    struct Case {
        const char* what;
        std::vector<Control> controls;
        int key;
        const char* expected;
    } cases[] = {
        {"straight ahead beats nearer but well off to the side",
         {{"from", 100, 400}, {"aside", 160, 470}, {"ahead", 100, 560}}, U, "ahead"},
        {"a little off the line and near beats straight ahead and far",
         {{"from", 100, 400}, {"aside", 150, 430}, {"ahead", 220, 400}}, R, "aside"},
        {"the same layout turned: down",
         {{"from", 200, 600}, {"aside", 260, 530}, {"ahead", 200, 440}}, D, "ahead"},
        {"the same layout turned: left",
         {{"from", 300, 400}, {"aside", 250, 370}, {"ahead", 180, 400}}, L, "aside"},
        {"a wide control straight below beats a narrow one below it",
         {{"from", 200, 600, 40, 40}, {"wide", 200, 500, 300, 40}, {"narrow", 200, 450}}, D, "wide"},
        {"level with the focus is not below it",
         {{"from", 100, 400}, {"level", 300, 400}}, D, "from"},
        {"behind is not ahead",
         {{"from", 200, 400}, {"behind", 200, 300}, {"far behind", 200, 100}}, U, "from"},
        {"the nearer of two straight ahead",
         {{"from", 200, 200}, {"far", 200, 700}, {"near", 200, 400}}, U, "near"},
        {"of two alike off to either side, the one drawn first",
         {{"from", 200, 400}, {"left", 140, 300}, {"right", 260, 300}}, D, "left"},
    };
    for (const auto& c : cases) {
        SetUp();  // a fresh scene
        layOut(c.controls);
        EXPECT_EQ(afterKey(c.key), c.expected) << c.what;
        nav.clear();
        TearDown();
    }
}

// The ring is a band of even width all round the focused control, with
// nothing missing and nothing over the control itself.
TEST_F(FocusScoring, TheRingIsABandAllRoundTheFocusedControl) {
    layOut({{"only", 200, 300, 120, 60}});
    ASSERT_TRUE(nav.ringShown(scene()));
    renderer().beginFrame({});
    nav.draw(renderer(), scene());
    renderer().endFrame();
    double area = 0, minX = 1e9, minY = 1e9, maxX = -1e9, maxY = -1e9;
    for (const auto& call : renderer().lastFrame())
        for (size_t i = 0; i + 2 < call.indices.size(); i += 3) {
            const Vertex &a = call.vertices[call.indices[i]], &b = call.vertices[call.indices[i + 1]],
                         &c = call.vertices[call.indices[i + 2]];
            area += std::fabs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) / 2;
            for (const Vertex* v : {&a, &b, &c}) {
                minX = std::min(minX, double(v->x)), maxX = std::max(maxX, double(v->x));
                minY = std::min(minY, double(v->y)), maxY = std::max(maxY, double(v->y));
                // Off the control's inside: at most on its edge.
                EXPECT_FALSE(v->x > 140.5 && v->x < 259.5 && v->y > 270.5 && v->y < 329.5) << v->x << "," << v->y;
            }
        }
    const double w = 120, h = 60, t = 140 - minX;
    EXPECT_GE(t, 2) << "a ring too thin to see";
    EXPECT_NEAR(maxX, 260 + t, 0.01);
    EXPECT_NEAR(minY, 270 - t, 0.01);
    EXPECT_NEAR(maxY, 330 + t, 0.01);
    EXPECT_NEAR(area, 2 * t * (w + 2 * t) + 2 * t * h, 0.5) << "the band has gaps or overlaps";
}

}  // namespace
