// The menu's layout and its animations at chosen instants: where the buttons
// sit, how they hop in, how the hints rise and breathe, how a star twinkles,
// and that the star field stays twelve slots over a long run.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <vector>

#include "engine/services.h"
#include "menu_fixture.h"
#include "scenes/GameMode.h"
#include "scenes/RandomStreams.h"
#include "util/SaveData.h"

namespace {

using menu_test::item;
using menu_test::MenuTest;
using menu_test::showNewMenu;
using menu_test::worldCentre;

// Tolerance in canvas units for positions and sizes. Opacities use 1 instead because they are
// whole numbers, and scales use 1e-3 because a breathing step is only 0.025.
constexpr float kTol = 1e-2f;

// Direct children of the menu layer with the star image at a z-order.
std::vector<engine::Sprite*> starsAt(MainMenu* menu, int z) {
    // The pointers are borrowed: the menu drops a star once it has faded, so a caller that looks
    // at one after that must hold its own reference. Stars are at z-order 2 and their shadows at
    // 1.
    std::vector<engine::Sprite*> out;
    for (auto* child : menu->getChildren()) {
        auto* s = dynamic_cast<engine::Sprite*>(child);
        if (s && s->textureFile() == "icon_background_star.png" && s->getLocalZOrder() == z) out.push_back(s);
    }
    return out;
}

size_t nodeCount(engine::Node* root) {
    // Starts at 1 for the root itself, so a leaf counts 1 and the total covers the whole subtree.
    size_t n = 1;
    for (auto* c : root->getChildren()) n += nodeCount(c);
    return n;
}

// ---- layout ----

struct LayoutCase {
    // One window size with the sizes it must produce. Only the button size is cut to a whole
    // number: width 1079 expects 539 for the buttons but about 159.85 for optionSide. rowY is the
    // height of the bottom row's centres, for example 0.618 * 160 + 150 = 248.88 at width 1080.
    int width, height;
    float buttonSize, optionSide, rowY;
};

// Not built on MenuTest, because each case needs a harness with its own window size.
class MenuLayout : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(MenuLayout, ButtonsSitWhereTheDesignPutsThem) {
    const LayoutCase& c = GetParam();
    harness::HarnessOptions options;
    options.width = c.width;
    options.height = c.height;
    harness::Harness h(options);
    MainMenu* menu = menu_test::bootMenu(h);
    ASSERT_NE(menu, nullptr);
    h.advance(3.0);  // everything has come in and settled

    const engine::Size vs = engine::Director::instance().getVisibleSize();
    const float b = c.buttonSize;
    EXPECT_FLOAT_EQ(menu->getButtonSize(), b);

    struct Expect {
        const char* control;
        float x, y, side;
    };
    // Centres follow from the button size and the visible size. At 1080 x 1920 with b = 540, order
    // is expected at (297, 1056), position at (746.28, 1382.4) and matrix at (799.2, 614.4). The
    // three option buttons stand one optionSide apart, so they touch without overlapping.
    const Expect expects[] = {
        {"mode:order", 0.55f * b, 0.55f * vs.height, b},
        {"mode:position", vs.width - 0.618f * b, 0.72f * vs.height, b},
        {"mode:matrix", vs.width - 0.52f * b, 0.32f * vs.height, b},
        {"btn_bgm_on.png", 0.618f * c.optionSide, c.rowY, c.optionSide},
        {"btn_se_on.png", 1.618f * c.optionSide, c.rowY, c.optionSide},
        {"btn_notification.png", 2.618f * c.optionSide, c.rowY, c.optionSide},
    };
    for (const Expect& e : expects) {
        SCOPED_TRACE(e.control);
        engine::MenuItemSprite* button = menu_test::control(h, e.control);
        ASSERT_NE(button, nullptr);
        // World coordinates are compared because each button sits inside a parent node, which is
        // the one that is placed and animated.
        const engine::Vec2 centre = worldCentre(button);
        EXPECT_NEAR(centre.x, e.x, kTol);
        EXPECT_NEAR(centre.y, e.y, kTol);
        const engine::Rect box = button->worldRect();
        EXPECT_NEAR(box.size.width, e.side, kTol);
        EXPECT_NEAR(box.size.height, e.side, kTol);
        // The fade runs on the parent, so the button's own opacity would not show an unfinished
        // entrance.
        EXPECT_EQ(button->getParent()->getOpacity(), 255);
    }

    // One plate per mode, covering the upper edge of its button.
    auto plates = h.visibleSprites("bg_menu_hint_base.png");
    // The checks below take plates[0] as the first mode's plate, so they also depend on the plates
    // being found in mode order.
    ASSERT_EQ(plates.size(), gameModes().size());
    EXPECT_NEAR(plates[0]->getPositionX(), 0.55f * b, kTol);
    EXPECT_NEAR(plates[0]->getPositionY(), 0.55f * vs.height + 0.52f * b, kTol);
    // The plate scales with the width and is not cut to a whole size: 324 x 162 at width 1080
    // becomes 216 x 108 at 720.
    EXPECT_NEAR(plates[0]->getContentSize().width, 324 * vs.width / 1080, kTol);
    EXPECT_NEAR(plates[0]->getContentSize().height, 162 * vs.width / 1080, kTol);
}

// At width 1079 the row keeps the full 150, though plain scaling would give about 149.86. That gap
// is wider than kTol, so the case tells the two apart.
INSTANTIATE_TEST_SUITE_P(Screens, MenuLayout,
                         ::testing::Values(LayoutCase{1080, 1920, 540, 160, 0.618f * 160 + 150},
                                           LayoutCase{720, 1280, 360, 720 * 160 / 1080.0f,
                                                      0.618f * (720 * 160 / 1080.0f) + 100},
                                           // 539.5 is cut to a whole size.
                                           LayoutCase{1079, 1918, 539, 1079 * 160 / 1080.0f,
                                                      0.618f * (1079 * 160 / 1080.0f) + 150}));

TEST_F(MenuTest, HintsShowTheirLocalizedTextsInTheHintColour) {
    h->advance(2.0);
    auto labels = h->findAllOf<engine::Label>();
    // Hints must be the only labels in the scene. Another label on the menu would fail this count,
    // and could shift labels[0] in the breathing test.
    ASSERT_EQ(labels.size(), gameModes().size());
    for (auto* label : labels) {
        EXPECT_EQ(label->getColor(), (engine::Color3{129, 122, 172}));
        EXPECT_FLOAT_EQ(label->getContentSize().width, 324);
        EXPECT_FLOAT_EQ(label->getContentSize().height, 162);
        EXPECT_FLOAT_EQ(label->style().fontSize, 64);
        EXPECT_EQ(label->style().fontFile, "fonts/msyh.ttf");
    }
    EXPECT_EQ(h->visibleTexts().size(), gameModes().size()) << "the English strings file has every mode's hint";
}

// ---- animations at chosen instants ----

// The hops and the stars draw from streams of their own, so a mode more or
// less moves no star. Star slot 0 is lit, 3 s long, after a 1 s delay,
// colour 4; the other slots stay dark.
std::vector<uint32_t> hopDraws() { return {0, 1180, 2359}; }  // delays 0.382, 0.5, 0.6179
// Eight draws per slot, twelve slots, 96 in all. The first two place the star of slot 0: 100 + 120
// = 220 and 100 + 1560 = 1660. The order matters: if a star takes one draw more or fewer, every
// later value shifts and the expectations of the star test no longer hold.
std::vector<uint32_t> starDraws() {
    std::vector<uint32_t> v = {120, 1560, 10, 0, 1, 1, 2, 4};
    const std::vector<uint32_t> dark = {0, 0, 0, 0, 0, 0, 0, 0};
    for (int i = 1; i < 12; ++i) v.insert(v.end(), dark.begin(), dark.end());
    return v;
}

// Must run before the menu under test is built, since the entrance takes its draws from these
// sources.
void scriptMenuDraws() {
    // Anything else the menu draws reads zeros.
    engine::setRandomSource(std::make_shared<harness::FixedRandom>(std::vector<uint32_t>{0}));
    // Each request for a stream makes a new source that starts at its first number, so a menu
    // built later does not carry on where an earlier one stopped.
    engine::setRandomStreams([](const std::string& name) -> std::shared_ptr<engine::RandomSource> {
        if (name == kMenuHopStream) return std::make_shared<harness::FixedRandom>(hopDraws());
        if (name == kStarFieldStream) return std::make_shared<harness::FixedRandom>(starDraws());
        return std::make_shared<harness::FixedRandom>(std::vector<uint32_t>{0});
    });
}

// Puts the menu on a known timeline: scripted draws fix every delay, and at() moves to absolute
// times counted from the menu's creation.
class MenuTimeline : public MenuTest {
protected:
    void SetUp() override {
        MenuTest::SetUp();
        scriptMenuDraws();
        // A new menu is needed because one made before the script was installed would have used
        // other draws. Its creation is time 0 for at().
        menu = showNewMenu(*h);
        ASSERT_NE(menu, nullptr);
        // The first three modes hop in with the first three hop draws.
        order = menu_test::control(*h, "mode:" + gameModes().at(0).id)->getParent();
        // The parent nodes are kept because visibility, height, opacity and running actions are
        // all checked on them, not on the buttons inside.
        position = menu_test::control(*h, "mode:" + gameModes().at(1).id)->getParent();
        matrix = menu_test::control(*h, "mode:" + gameModes().at(2).id)->getParent();
    }
    // Advances to `t` seconds after the entrance.
    void at(double t) {
        // Time only runs forwards, so a test must list its instants in rising order. A failed
        // assertion leaves this helper only; the calling test goes on at the old time.
        ASSERT_GE(t, now);
        h->advance(t - now);
        now = t;
    }
    double now = 0;
    engine::Node *order = nullptr, *position = nullptr, *matrix = nullptr;
};

TEST_F(MenuTimeline, GameButtonsHopInAfterTheirOwnDelays) {
    // Hops start at 0.382, 0.5 and 0.6179 s, rise for 0.15 s and come back in 0.15 s.
    const float lift = 540 * 0.05f;
    // The heights stand in mode order, like the menus array, so that Point::button indexes both.
    const float y0[] = {0.55f * 1920, 0.72f * 1920, 0.32f * 1920};
    engine::Node* menus[] = {order, position, matrix};
    struct Point {
        double t;
        int button;
        bool visible;
        float lifts;
        int opacity;
    };
    // A delay is 0.382 s plus the draw / 10000, so draw 1180 gives 0.5 s. For button 0 the hop
    // starts at 0.382, is half way up at 0.457, on top at 0.532 (27 above its place) and back at
    // 0.682. The invisible rows sample each button about 10 ms before its start.
    const Point points[] = {
        {0.372, 0, false, 0, 0},    {0.457, 0, true, 0.5f, 127}, {0.49, 1, false, 0, 0},
        {0.532, 0, true, 1, 255},   {0.575, 1, true, 0.5f, 127}, {0.608, 2, false, 0, 0},
        {0.65, 1, true, 1, 255},    {0.682, 0, true, 0, 255},    {0.6929, 2, true, 0.5f, 127},
        {0.7679, 2, true, 1, 255},  {0.8, 1, true, 0, 255},      {0.9179, 2, true, 0, 255},
    };
    for (const Point& p : points) {
        SCOPED_TRACE(testing::Message() << "t = " << p.t << ", button " << p.button);
        at(p.t);
        engine::Node* m = menus[p.button];
        EXPECT_EQ(m->isVisible(), p.visible);
        EXPECT_NEAR(m->getPositionY(), y0[p.button] + p.lifts * lift, kTol);
        // Before its hop a button is hidden by visibility, so its opacity is not pinned down for
        // that time.
        if (p.visible) {
            EXPECT_NEAR(m->getOpacity(), p.opacity, 1);
        }
    }
    // Nothing may still run: a hop plays once and leaves the button at rest.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(menus[i]->getNumberOfRunningActions(), 0u) << i;
}

TEST_F(MenuTimeline, BottomRowFadesInOverTwoSeconds) {
    auto* bgm = item(*h, "btn_bgm_on.png")->getParent();
    auto* bgmOff = item(*h, "btn_bgm_off.png")->getParent();
    auto* bell = item(*h, "btn_notification.png")->getParent();
    EXPECT_EQ(bgm->getOpacity(), 0);
    at(1.0);
    // Half of 255 is 127.5, so the tolerance of 1 accepts rounding either way.
    EXPECT_NEAR(bgm->getOpacity(), 127, 1);
    EXPECT_NEAR(bell->getOpacity(), 127, 1);
    at(2.0);
    EXPECT_EQ(bgm->getOpacity(), 255);
    EXPECT_EQ(bell->getOpacity(), 255);
    // Both music buttons exist at the same time. The one that does not match the setting stays
    // hidden and gets no fade, which could otherwise bring it into view.
    EXPECT_FALSE(bgmOff->isVisible());
    EXPECT_EQ(bgmOff->getNumberOfRunningActions(), 0u);
}

TEST_F(MenuTest, WithMusicOffTheOffButtonFadesInAndTheOnButtonStaysStill) {
    // Saved before the new menu is built, because the choice between the two buttons is made at
    // that point.
    SaveData::saveBool("UDKEY_PLAY_BGM", false);
    showNewMenu(*h);
    auto* on = item(*h, "btn_bgm_on.png")->getParent();
    auto* off = item(*h, "btn_bgm_off.png")->getParent();
    EXPECT_FALSE(on->isVisible());
    EXPECT_EQ(on->getNumberOfRunningActions(), 0u);
    EXPECT_TRUE(off->isVisible());
    EXPECT_EQ(off->getOpacity(), 0);
    h->advance(2.0);
    EXPECT_EQ(off->getOpacity(), 255);
}

TEST_F(MenuTimeline, HintsRiseSettleAndBreathe) {
    // Picked by image alone, since the plates are still at opacity 0 here.
    auto plates = h->findAll([](engine::Node* n) {
        auto* s = dynamic_cast<engine::Sprite*>(n);
        return s && s->textureFile() == "bg_menu_hint_base.png";
    });
    auto labels = h->findAllOf<engine::Label>();
    ASSERT_EQ(plates.size(), gameModes().size());
    ASSERT_EQ(labels.size(), gameModes().size());
    engine::Node* plate = plates[0];
    engine::Node* text = labels[0];
    // The plate rests at 1056 + 280.8 = 1336.8, on the upper edge of the first button. The rise of
    // 16.2 is a tenth of the plate's height.
    const float y0 = 0.55f * 1920 + 0.52f * 540;
    const float rise = 16.2f;

    struct Point {
        double t;
        float y;
        int plateOpacity, textOpacity;
        float plateSx, plateSy, textSx, textSy;
    };
    // The hint starts at 1.382 s, one second after its button's hop, then rises for 0.25 s and
    // sinks for 0.25 s. Breathing goes from widest to tallest in 1.5 s, so a breath lasts 3 s and
    // the last row, 6 s after 3.382, repeats those scales. The plate stops at opacity 240 and
    // stretches one axis at a time, while the text reaches 255 and shrinks on the other axis.
    const Point points[] = {
        {1.38, y0, 0, 0, 1, 1, 1, 1},                              // still waiting, unseen
        {1.507, y0 + rise / 2, 120, 127, 1, 1, 1, 1},              // half way up
        {1.632, y0 + rise, 240, 255, 1, 1, 1, 1},                  // full sight
        {1.757, y0 + rise / 2, 240, 255, 1, 1, 1, 1},              // coming back
        {1.882, y0, 240, 255, 1, 1, 1, 1},                         // settled
        {2.632, y0, 240, 255, 1.025f, 1, 1.025f, 0.975f},          // first widening
        {3.382, y0, 240, 255, 1.05f, 1, 1.05f, 0.95f},             // widest
        {4.882, y0, 240, 255, 1, 1.05f, 0.95f, 1.05f},             // tallest
        {1.882 + 6 + 1.5, y0, 240, 255, 1.05f, 1, 1.05f, 0.95f},   // two breaths later
    };
    for (const Point& p : points) {
        SCOPED_TRACE(testing::Message() << "t = " << p.t);
        at(p.t);
        // Unlike the buttons, a waiting hint counts as visible; only its opacity of 0 hides it.
        EXPECT_TRUE(plate->isVisible());
        EXPECT_NEAR(plate->getPositionY(), p.y, kTol);
        EXPECT_NEAR(text->getPositionY(), p.y, kTol);
        EXPECT_NEAR(plate->getOpacity(), p.plateOpacity, 1);
        EXPECT_NEAR(text->getOpacity(), p.textOpacity, 1);
        EXPECT_NEAR(plate->getScaleX(), p.plateSx, 1e-3);
        EXPECT_NEAR(plate->getScaleY(), p.plateSy, 1e-3);
        EXPECT_NEAR(text->getScaleX(), p.textSx, 1e-3);
        EXPECT_NEAR(text->getScaleY(), p.textSy, 1e-3);
    }
}

TEST_F(MenuTimeline, ALitStarSwellsDriftsAndGivesWayToTheNext) {
    // Index 0 is slot 0, the only lit one in the scripted draws. This holds while no star has been
    // replaced yet.
    engine::Sprite* star = starsAt(menu, 2).at(0);
    engine::Sprite* shadow = starsAt(menu, 1).at(0);
    // x = 100 + 120 mod 880, y = 100 + 1560 mod 1720, rotation 55 - 45.
    EXPECT_EQ(star->getPosition().x, 220);
    EXPECT_EQ(star->getPosition().y, 1660);
    EXPECT_EQ(star->getRotation(), 10);
    EXPECT_EQ(shadow->getRotation(), 10);
    EXPECT_EQ(star->getColor(), (engine::Color3{226, 118, 151}));
    EXPECT_EQ(shadow->getColor(), (engine::Color3{64, 64, 64}));
    // The star starts at opacity 128, not 0; scale 0 is what keeps it out of sight during the
    // delay.
    EXPECT_EQ(star->getOpacity(), 128);
    EXPECT_EQ(shadow->getOpacity(), 0);
    EXPECT_EQ(star->getScale(), 0);

    at(1.0);  // the delay is over
    EXPECT_NEAR(star->getScale(), 0, 1e-6);
    // The swell runs from 1 s to 4 s, so every value is at its midpoint: opacity between 128 and
    // 255 is 191.5, and the drift of 5 each way has reached 2.5.
    at(2.5);  // half way to full size
    EXPECT_NEAR(star->getScaleX(), 0.5f, 1e-3);
    EXPECT_NEAR(star->getOpacity(), 191, 1);
    EXPECT_NEAR(star->getPositionX(), 217.5f, kTol);
    EXPECT_NEAR(star->getPositionY(), 1662.5f, kTol);
    EXPECT_NEAR(shadow->getOpacity(), 64, 1);
    at(4.0);  // full size, 5% of its size up-left; the shadow a quarter of that down-right
    EXPECT_NEAR(star->getScaleX(), 1, 1e-3);
    EXPECT_NEAR(star->getScaleY(), 1, 1e-3);
    EXPECT_EQ(star->getOpacity(), 255);
    EXPECT_NEAR(star->getPositionX(), 215, kTol);
    EXPECT_NEAR(star->getPositionY(), 1665, kTol);
    EXPECT_NEAR(shadow->getScaleX(), 1, 1e-3);
    EXPECT_EQ(shadow->getOpacity(), 128);
    EXPECT_NEAR(shadow->getPositionX(), 221.25f, kTol);
    EXPECT_NEAR(shadow->getPositionY(), 1658.75f, kTol);
    // The fade runs from 4 s to 7 s, so a thirtieth is left: opacity 255 / 30 = 8.5, and x is 220
    // - 5 / 30 = 219.83.
    at(6.9);  // fading back home
    EXPECT_LT(star->getOpacity(), 10);
    EXPECT_NEAR(star->getPositionX(), 219.83f, 0.02f);

    // The menu lets go of both sprites at about 7 s. Without these references the getParent()
    // calls below would read freed nodes.
    engine::RefPtr<engine::Sprite> keepStar(star), keepShadow(shadow);
    at(7.05);  // gone, and slot 0 has a new star
    EXPECT_EQ(star->getParent(), nullptr);
    EXPECT_EQ(shadow->getParent(), nullptr);
    // Still twelve in each layer although a pair has gone, so the replacement came in the same
    // step for star and shadow.
    EXPECT_EQ(starsAt(menu, 2).size(), 12u);
    EXPECT_EQ(starsAt(menu, 1).size(), 12u);
}

// ---- a long run ----

TEST(MenuLongRun, StarFieldKeepsTwelveSlotsTwinklingForTenMinutes) {
    // A small window keeps ten minutes of drawn frames quick.
    harness::HarnessOptions options;
    options.width = 108;
    options.height = 192;
    std::unique_ptr<harness::Harness> h = std::make_unique<harness::Harness>(options);
    MainMenu* menu = menu_test::bootMenu(*h);
    ASSERT_NE(menu, nullptr);
    h->advance(10.0);
    // Counted after ten seconds, when the entrances are over, so the figure holds only the lasting
    // nodes.
    const size_t nodes = nodeCount(h->scene());
    int litLate = 0;
    const int frames = 600 * 60;
    for (int frame = 0; frame < frames; ++frame) {
        h->advance(1.0 / 60);
        const auto stars = starsAt(menu, 2);
        // Checked after every step, not just at the end, so that a slot left empty or filled twice
        // for a moment is caught as well.
        ASSERT_EQ(stars.size(), 12u) << "frame " << frame;
        ASSERT_EQ(starsAt(menu, 1).size(), 12u) << "frame " << frame;
        // Only the last ten seconds count, 600 of 36000 frames. The sum is of stars per frame, so
        // one star above half size for a second adds about 60.
        if (frame >= frames - 10 * 60)
            for (auto* star : stars) litLate += star->getScaleX() > 0.5f;
    }
    // Equal, not merely bounded: each star that leaves must be replaced one for one, with nothing
    // left behind anywhere in the scene.
    EXPECT_EQ(nodeCount(h->scene()), nodes);
    EXPECT_GT(litLate, 0) << "stars still light up after ten minutes";
}

}  // namespace
