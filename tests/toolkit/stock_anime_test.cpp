// The stock animations, driven frame by frame at 60 fps: each starts in its
// stated state, passes through the stated values at chosen instants, and
// ends in its stated state at its stated time.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <optional>
#include <vector>

#include "engine/action.h"
#include "toolkit_fixture.h"
#include "util/UtilitiesView.h"

namespace {

using toolkit_test::kFrame;
using toolkit_test::stepFrames;
using V = UtilitiesView;

// State after `frame` frames of 1/60 s since the call (frame 0: at once).
struct Checkpoint {
    // Counted from the call, not from the previous checkpoint, so the entries must be in ascending
    // order.
    int frame;
    float scale;
    int opacity;
    // Left empty, visibility is not checked at this checkpoint.
    std::optional<bool> visible = std::nullopt;
};

// One animation with its expected course. The opening state is often deliberately off, such as
// scale 3, to show which properties the animation resets and which it starts from.
struct AnimeCase {
    const char* name;
    std::function<void(engine::Node*)> before;  // state the target had
    std::function<void(engine::Node*)> run;
    std::vector<Checkpoint> checkpoints;        // the last one is after the end
};

void PrintTo(const AnimeCase& c, std::ostream* os) { *os << c.name; }

// StageTest is already a gtest fixture, so only the parameter interface is added; TestWithParam
// would bring in a second Test base.
class StockAnime : public toolkit_test::StageTest,
                   public ::testing::WithParamInterface<AnimeCase> {};

// Values between checkpoints are linear. PopupOn grows from 1 to 1.2 in 0.125 s and returns to 1
// in 0.25 s. Frame 6 is 0.1 s, four fifths of the rise: scale 1 + 0.2 * 0.8 = 1.16 and opacity 255
// * 0.8 = 204. Frame 15 is half way back, at 1.1.
TEST_P(StockAnime, FollowsItsTimeline) {
    const AnimeCase& c = GetParam();
    engine::Sprite* target = engine::Sprite::create();
    scene->addChild(target);
    target->setPosition(300, 400);
    c.before(target);
    c.run(target);

    int frame = 0;
    for (const Checkpoint& p : c.checkpoints) {
        // Steps only the difference. For frame 0 that is no step at all, which checks what the
        // call sets at once.
        stepFrames(p.frame - frame);
        frame = p.frame;
        SCOPED_TRACE(testing::Message() << "frame " << frame);
        EXPECT_NEAR(target->getScaleX(), p.scale, 1e-3);
        EXPECT_NEAR(target->getScaleY(), p.scale, 1e-3);
        // Opacity is a whole number, so one unit is allowed for rounding.
        EXPECT_NEAR(target->getOpacity(), p.opacity, 1);
        if (p.visible) {
            EXPECT_EQ(target->isVisible(), *p.visible);
        }
    }
    // Needs the last checkpoint to lie after the animation's end, or an action would still be
    // counted.
    EXPECT_EQ(target->getNumberOfRunningActions(), 0u) << "still running after the end";
    // None of these animations may move the target.
    EXPECT_EQ(target->getPosition(), engine::Vec2(300, 400));
}

// For rows where the target's earlier state does not matter.
void noPrior(engine::Node*) {}

// Frames: 0.125 s = 7.5, 0.25 s = 15, 0.375 s = 22.5, 0.55 s = 33.
INSTANTIATE_TEST_SUITE_P(
    Timelines, StockAnime,
    ::testing::Values(
        AnimeCase{"PopupOn",
                  [](engine::Node* n) { n->setScale(3); n->setOpacity(200); },
                  [](engine::Node* n) { V::popupOnAnime(n); },
                  {{0, 1.0f, 0}, {6, 1.16f, 204}, {15, 1.1f, 255}, {22, 1.00667f, 255},
                   {23, 1.0f, 255}}},
        AnimeCase{"PopupOnNoAlphaKeepsStartOpacity",
                  [](engine::Node* n) { n->setScale(0.5f); n->setOpacity(100); },
                  [](engine::Node* n) { V::popupOnNoAlphaAnime(n); },
                  {{0, 1.0f, 100}, {6, 1.16f, 224}, {15, 1.1f, 255}, {23, 1.0f, 255}}},
        AnimeCase{"PopupOnPeakOneOnlyForcesOpacity",
                  [](engine::Node* n) { n->setOpacity(0); },
                  [](engine::Node* n) { V::popupOnAnime(n, 1.0f); },
                  {{0, 1.0f, 0}, {6, 1.0f, 204}, {15, 1.0f, 255}, {23, 1.0f, 255}}},
        AnimeCase{"PopupOnPeak",
                  [](engine::Node* n) { n->setOpacity(255); },
                  [](engine::Node* n) { V::popupOnAnime(n, 1.5f); },
                  {{0, 1.0f, 255}, {6, 1.4f, 255}, {15, 1.25f, 255}, {23, 1.0f, 255}}},
        AnimeCase{"PopupOnPeakAndEnd",
                  [](engine::Node* n) { n->setScale(2); n->setOpacity(51); },
                  [](engine::Node* n) { V::popupOnAnime(n, 1.5f, 0.8f); },
                  {{0, 1.0f, 51}, {6, 1.4f, 214}, {15, 1.15f, 255}, {23, 0.8f, 255}}},
        AnimeCase{"FadeIn",
                  [](engine::Node* n) { n->setOpacity(255); },
                  [](engine::Node* n) { V::fadeInAnime(n, 1.5f); },
                  {{0, 1.5f, 0}, {6, 1.3f, 102}, {14, 1.03333f, 238}, {16, 1.0f, 255}}},
        AnimeCase{"FadeInFromOneOnlyFades", noPrior,
                  [](engine::Node* n) { V::fadeInAnime(n, 1.0f); },
                  {{0, 1.0f, 0}, {6, 1.0f, 102}, {16, 1.0f, 255}}},
        AnimeCase{"FadeOut",
                  [](engine::Node* n) { n->setScale(3); n->setOpacity(10); },
                  [](engine::Node* n) { V::fadeOutAnime(n, 0.5f); },
                  {{0, 1.0f, 255}, {6, 0.8f, 153}, {14, 0.53333f, 17}, {16, 0.5f, 0}}},
        AnimeCase{"FadeOutToOneOnlyFades", noPrior,
                  [](engine::Node* n) { V::fadeOutAnime(n, 1.0f); },
                  {{0, 1.0f, 255}, {6, 1.0f, 153}, {16, 1.0f, 0}}},
        AnimeCase{"PopupOn2Off",
                  [](engine::Node* n) { n->setVisible(false); n->setOpacity(200); n->setScale(2); },
                  [](engine::Node* n) { V::popupOn2OffAnime(n); },
                  {{0, 1.0f, 0, false},
                   {1, 1.02667f, 34, true},
                   {6, 1.16f, 204, true},
                   {23, 1.0f, 255, true},
                   {60, 1.0f, 251, true},    // 1.0 s: 0.625 s into the slow fade to 240
                   {147, 1.0f, 240, true},   // 2.45 s: almost at 240
                   {165, 1.0f, 120, true},   // 2.75 s: half way to 0
                   {179, 1.0f, 8, true},     // 2.983 s: not yet hidden
                   {181, 1.0f, 0, false}}}), // 3.017 s: hidden
    [](const ::testing::TestParamInfo<AnimeCase>& info) { return std::string(info.param.name); });

class StockAnimeStage : public toolkit_test::StageTest {
protected:
    // Adds a sprite to the scene at the given place. The returned pointer is for use within the
    // test; the caller does not release it.
    engine::Sprite* addTarget(float x, float y) {
        engine::Sprite* s = engine::Sprite::create();
        scene->addChild(s);
        s->setPosition(x, y);
        return s;
    }
};

// fRandom(0, 0.25) takes the random value modulo 2501 as ten-thousandths.
TEST_F(StockAnimeStage, InitCardWaitsItsDrawnDelayThenPopsIn) {
    // The random value sets the delay: 1200 gives 0.12 s, so frame 7 at 0.117 s still shows the
    // start state. Frame 13 is 0.097 s into the 0.15 s rise from 0.25 to 1.2, hence 0.25 + 0.95 *
    // 0.644 = 0.862.
    struct Case { uint32_t random; std::vector<Checkpoint> checkpoints; };
    const Case cases[] = {
        {0, {{0, 0.25f, 0}, {6, 0.88333f, 170}, {15, 1.06667f, 255}, {19, 1.0f, 255}}},
        {2500,  // the longest delay, 0.25 s: finished within 0.55 s
         {{0, 0.25f, 0}, {14, 0.25f, 0}, {21, 0.88333f, 170}, {30, 1.06667f, 255},
          {34, 1.0f, 255}}},
        {1200,  // 0.12 s
         {{7, 0.25f, 0}, {13, 0.86222f, 164}, {28, 1.0f, 255}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "random " << c.random);
        // Must come before initCardAnime, which draws the delay.
        toolkit_test::replayRandom({c.random});
        // A fresh card for each row, so no state from the previous row is carried along.
        engine::Sprite* card = addTarget(10, 20);
        V::initCardAnime(card);
        int frame = 0;
        for (const Checkpoint& p : c.checkpoints) {
            stepFrames(p.frame - frame);
            frame = p.frame;
            SCOPED_TRACE(testing::Message() << "frame " << frame);
            EXPECT_NEAR(card->getScale(), p.scale, 1e-3);
            EXPECT_NEAR(card->getOpacity(), p.opacity, 1);
        }
        EXPECT_EQ(card->getNumberOfRunningActions(), 0u);
    }
}

// The first move covers half the swing, later ones the whole of it. One down and up takes 0.382 +
// 0.618 = 1 s, so the low point of 170 falls on whole seconds: frame 60 and again frame 600. At
// frame 30 the sprite has risen 30 * 0.5 / 0.618 = 24.27.
TEST_F(StockAnimeStage, UpDownSwingsAroundTheStartForEver) {
    engine::Sprite* s = addTarget(100, 200);
    V::upDownAnime(s, 30);
    struct Sample { int frame; float y; };
    // Up 30 in 0.618 s, then 60 down in 0.382 s, then 60 up in 0.618 s, ...
    const Sample samples[] = {
        {0, 200}, {30, 224.272f}, {37, 229.935f}, {38, 227.592f},
        {60, 170}, {66, 179.709f}, {600, 170},
    };
    int frame = 0;
    for (const Sample& p : samples) {
        stepFrames(p.frame - frame);
        frame = p.frame;
        SCOPED_TRACE(testing::Message() << "frame " << frame);
        // The downward move runs at about 157 units a second, so 0.1 leaves room for well under a
        // millisecond of drift after ten seconds.
        EXPECT_NEAR(s->getPositionY(), p.y, 0.1);
        EXPECT_FLOAT_EQ(s->getPositionX(), 100);
    }
    // The whole swing is one repeating action, still present after 600 frames.
    EXPECT_EQ(s->getNumberOfRunningActions(), 1u);
}

// Samples at frames 37, 74, 111, 148 and 185 span about three swings. The action must stay alive
// even though nothing moves.
TEST_F(StockAnimeStage, UpDownWithoutDistanceStaysStillButRuns) {
    engine::Sprite* s = addTarget(100, 200);
    V::upDownAnime(s, 0);
    for (int i = 0; i < 5; ++i) {
        stepFrames(37);
        EXPECT_EQ(s->getPosition(), engine::Vec2(100, 200));
    }
    EXPECT_EQ(s->getNumberOfRunningActions(), 1u);
}

TEST_F(StockAnimeStage, PopupOn2OffStopsWhatRanAndRestartsWhenCalledAgain) {
    engine::Sprite* s = addTarget(0, 0);
    // Would bring the sprite to x = 600 within 1 s if it were left running, well before the check
    // at 2 s.
    s->runAction(engine::MoveTo::create(1.0f, engine::Vec2(600, 0)));
    V::popupOn2OffAnime(s);
    stepFrames(120);  // 2 s
    EXPECT_EQ(s->getPosition(), engine::Vec2(0, 0)) << "the earlier move kept running";

    // Called while the first run is still going. The start state must return at once, and a count
    // of one shows that the old run was replaced, not joined.
    V::popupOn2OffAnime(s);
    EXPECT_EQ(s->getOpacity(), 0);
    EXPECT_FLOAT_EQ(s->getScale(), 1.0f);
    EXPECT_EQ(s->getNumberOfRunningActions(), 1u);
    stepFrames(6);
    EXPECT_NEAR(s->getScale(), 1.16f, 1e-3);
    // 6 + 173 = 179 frames since the second call, the last checkpoint before hiding in the
    // timeline table. Two more frames pass the 3 s mark.
    stepFrames(173);  // 2.983 s after the second call
    EXPECT_TRUE(s->isVisible());
    stepFrames(2);
    EXPECT_FALSE(s->isVisible());
    EXPECT_EQ(s->getNumberOfRunningActions(), 0u);
}

// Unlike popupOn2OffAnime, popupOnAnime leaves earlier actions alone. After 15 frames, 0.25 s, the
// 0.5 s move is half way at x = 300 while the popup is at 1.1, and both are still running.
TEST_F(StockAnimeStage, OtherAnimationsAddToWhatRuns) {
    engine::Sprite* s = addTarget(0, 0);
    s->runAction(engine::MoveTo::create(0.5f, engine::Vec2(600, 0)));
    V::popupOnAnime(s);
    stepFrames(15);
    EXPECT_NEAR(s->getPositionX(), 300, 0.5);
    EXPECT_NEAR(s->getScale(), 1.1f, 1e-3);
    EXPECT_EQ(s->getNumberOfRunningActions(), 2u);
}

}  // namespace
