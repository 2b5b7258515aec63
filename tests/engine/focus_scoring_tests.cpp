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

// The ring is a band of even width all round the focused control: every
// point of the band is covered, none of the control's inside.
TEST_F(FocusScoring, TheRingIsABandAllRoundTheFocusedControl) {
    layOut({{"only", 200, 300, 120, 60}});  // x 140 ... 260, y 270 ... 330
    ASSERT_TRUE(nav.ringShown(scene()));
    renderer().beginFrame({});
    nav.draw(renderer(), scene());
    renderer().endFrame();
    struct Triangle {
        Vec2 a, b, c;
    };
    std::vector<Triangle> triangles;
    float left = 1e9f;
    for (const auto& call : renderer().lastFrame())
        for (size_t i = 0; i + 2 < call.indices.size(); i += 3) {
            Vec2 p[3];
            for (int k = 0; k < 3; ++k) {
                const Vertex& v = call.vertices[call.indices[i + k]];
                p[k] = {v.x, v.y};
                left = std::min(left, v.x);
            }
            triangles.push_back({p[0], p[1], p[2]});
        }
    auto covered = [&](Vec2 q) {
        for (const Triangle& t : triangles) {
            auto side = [&](Vec2 u, Vec2 v) { return (v.x - u.x) * (q.y - u.y) - (v.y - u.y) * (q.x - u.x); };
            const float s1 = side(t.a, t.b), s2 = side(t.b, t.c), s3 = side(t.c, t.a);
            if ((s1 >= 0 && s2 >= 0 && s3 >= 0) || (s1 <= 0 && s2 <= 0 && s3 <= 0)) return true;
        }
        return false;
    };
    const float t = 140 - left;  // the ring's width, as drawn on the left
    ASSERT_GE(t, 2) << "a ring too thin to see";
    // Points half a step in from each edge, over the ring's box and a margin.
    for (float x = 140 - t - 3.75f; x < 260 + t + 4; x += 0.5f)
        for (float y = 270 - t - 3.75f; y < 330 + t + 4; y += 0.5f) {
            const bool inBox = x > 140 - t && x < 260 + t && y > 270 - t && y < 330 + t;
            const bool inControl = x > 140 && x < 260 && y > 270 && y < 330;
            ASSERT_EQ(covered({x, y}), inBox && !inControl) << "at " << x << "," << y;
        }
}

}  // namespace
