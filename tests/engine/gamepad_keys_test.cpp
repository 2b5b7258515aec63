// Controller input as keys, on a fake clock: the stick's dead zone, the
// held repeat, and input no player makes (a stick at full scale for ever,
// hundreds of presses a second, a pad gone mid-press).
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/gamepad.h"
#include "engine/node.h"

using namespace engine;

namespace {

class PadKeys : public ::testing::Test {
protected:
    std::vector<int> keys;
    std::vector<double> at;  // when each key was sent
    double t = 100;
    GamepadKeys pad{[this](int k) {
        keys.push_back(k);
        at.push_back(t);
    }};

    // Runs the clock as a loop would: to each due time, and at `frame` steps.
    void run(double seconds, double frame = 1.0 / 60) {
        const double end = t + seconds;
        while (t < end - 1e-12) {
            t = std::min({end, t + frame, std::max(t, pad.nextDue())});
            pad.update(t);
        }
    }
    void click(PadButton b) {
        pad.button(0, b, true, t);
        pad.button(0, b, false, t);
    }
    void stick(float x, float y) { pad.stick(0, x, y, t); }
};

TEST_F(PadKeys, ButtonsAreTheKeysTheFocusKnows) {
    const struct {
        PadButton button;
        int key;
    } cases[] = {{PadButton::South, kKeyEnter}, {PadButton::Start, kKeyEnter}, {PadButton::East, kKeyBack},
                 {PadButton::Up, kKeyUp},       {PadButton::Down, kKeyDown},   {PadButton::Left, kKeyLeft},
                 {PadButton::Right, kKeyRight}};
    for (const auto& c : cases) {
        keys.clear();
        t += 1;
        click(c.button);
        run(1.0);
        EXPECT_EQ(keys, std::vector<int>{c.key}) << int(c.button);
    }
}

TEST_F(PadKeys, StickPushesPastTheDeadZoneOnce) {
    const struct {
        float x, y;
        std::vector<int> keys;
    } cases[] = {
        {0.3f, 0.0f, {}},  // inside the dead zone
        {0.0f, -0.45f, {}},
        {0.6f, 0.0f, {kKeyRight}},
        {-0.6f, 0.0f, {kKeyLeft}},
        {0.0f, -1.0f, {kKeyUp}},
        {0.0f, 1.0f, {kKeyDown}},
        {0.7f, -0.5f, {kKeyRight}},  // diagonal: the larger part
        {-0.5f, 0.8f, {kKeyDown}},
        {0.7f, 0.7f, {kKeyDown}},  // let go from a diagonal: one step only
        {NAN, 0.0f, {}},  // a broken report is the centre
    };
    for (const auto& c : cases) {
        keys.clear();
        t += 1;
        stick(c.x, c.y);
        run(0.3);  // shorter than the repeat delay
        stick(0, 0);
        run(0.3);
        EXPECT_EQ(keys, c.keys) << c.x << "," << c.y;
    }
}

TEST_F(PadKeys, AStickRestingNearTheEdgeDoesNotPushAgain) {
    // Noise around the push threshold once pushed: it ends only near the centre.
    for (float x : {0.55f, 0.45f, 0.52f, 0.40f, 0.6f, 0.36f, 0.5f}) {
        pad.stick(0, x, 0, t);
        t += 0.02;
    }
    EXPECT_EQ(keys, std::vector<int>{kKeyRight});
    pad.stick(0, 0.2f, 0, t);
    t += 0.2;
    pad.stick(0, 0.6f, 0, t);
    EXPECT_EQ(keys, (std::vector<int>{kKeyRight, kKeyRight}));
}

TEST_F(PadKeys, HeldDirectionRepeatsAfterTheDelay) {
    const PadTiming& timing = pad.timing();
    const double start = t;
    pad.button(0, PadButton::Down, true, t);
    run(1.05);
    pad.button(0, PadButton::Down, false, t);
    run(1.0);
    // At once, then after the delay, then every interval until let go.
    const int expected = 1 + 1 + int(std::floor((1.05 - timing.repeatDelay) / timing.repeatEvery));
    ASSERT_EQ(int(keys.size()), expected);
    EXPECT_DOUBLE_EQ(at[0], start);
    EXPECT_NEAR(at[1], start + timing.repeatDelay, 1e-9);
    for (size_t i = 2; i < at.size(); ++i) EXPECT_NEAR(at[i] - at[i - 1], timing.repeatEvery, 1e-9);
    for (int k : keys) EXPECT_EQ(k, kKeyDown);
    EXPECT_TRUE(std::isinf(pad.nextDue())) << "nothing is held";
}

TEST_F(PadKeys, TurningTheStickMovesTheNewWayAtOnce) {
    stick(1, 0);
    run(0.2);
    stick(0.1f, -1);  // straight round to up, no stop at the centre
    run(0.2);
    EXPECT_EQ(keys, (std::vector<int>{kKeyRight, kKeyUp}));
}

TEST_F(PadKeys, LettingGoOfOneOfTwoDirectionsIsNoStep) {
    const struct {
        PadButton first, second;
        int firstKey, secondKey;
    } cases[] = {{PadButton::Right, PadButton::Up, kKeyRight, kKeyUp},
                 {PadButton::Up, PadButton::Left, kKeyUp, kKeyLeft}};
    for (const auto& c : cases) {
        keys.clear();
        t += 10;
        pad.button(0, c.first, true, t);
        run(0.2);
        pad.button(0, c.second, true, t);
        run(0.2);
        pad.button(0, c.second, false, t);
        run(0.2);
        EXPECT_EQ(keys, (std::vector<int>{c.firstKey, c.secondKey}));
        // The first is still held: it repeats again after a fresh delay.
        run(pad.timing().repeatDelay);
        EXPECT_EQ(keys.back(), c.firstKey);
        pad.button(0, c.first, false, t);
    }
}

TEST_F(PadKeys, AStickAtFullScaleForEverMovesNoFasterThanTheRepeat) {
    stick(1, 0);
    // Reports at full scale with jitter, every 4 ms, for 30 s.
    const double start = t;
    for (int i = 0; i < 7500; ++i) {
        pad.stick(0, i % 2 ? 1.0f : 0.98f, i % 3 ? 0.01f : -0.02f, t);
        t += 0.004;
        pad.update(t);
    }
    const double held = t - start;
    const PadTiming& timing = pad.timing();
    EXPECT_LE(keys.size(), size_t(2 + (held - timing.repeatDelay) / timing.repeatEvery));
    EXPECT_GE(keys.size(), size_t((held - timing.repeatDelay) / timing.repeatEvery) - 1);
    for (size_t i = 1; i < at.size(); ++i) EXPECT_GE(at[i] - at[i - 1], timing.repeatEvery - 1e-6);
}

TEST_F(PadKeys, HundredsOfPressesASecondMoveAndTapNoFasterThanTheRepeat) {
    for (PadButton b : {PadButton::Right, PadButton::South}) {
        keys.clear();
        at.clear();
        t += 10;
        // 500 presses a second for 2 s, as a broken switch or a script might.
        for (int i = 0; i < 1000; ++i) {
            pad.button(0, b, true, t);
            t += 0.001;
            pad.button(0, b, false, t);
            t += 0.001;
            pad.update(t);
        }
        run(1.0);
        EXPECT_LE(keys.size(), size_t(2.0 / pad.timing().repeatEvery) + 1) << int(b);
        EXPECT_GE(keys.size(), size_t(2.0 / pad.timing().repeatEvery) - 1) << int(b);
        for (size_t i = 1; i < at.size(); ++i) EXPECT_GE(at[i] - at[i - 1], pad.timing().repeatEvery - 1e-6);
    }
}

TEST_F(PadKeys, TwoQuickPushesBothMove) {
    // A push inside the gap waits for it rather than being lost.
    click(PadButton::Right);
    t += 0.05;
    click(PadButton::Right);
    EXPECT_EQ(keys.size(), 1u);
    EXPECT_NEAR(pad.nextDue(), t + 0.05, 1e-9);
    run(0.2);
    EXPECT_EQ(keys, (std::vector<int>{kKeyRight, kKeyRight}));
}

TEST_F(PadKeys, APadGoneMidPressLeavesNothingHeld) {
    pad.button(0, PadButton::Left, true, t);
    pad.stick(1, 0, 1, t + 0.2);
    pad.button(1, PadButton::South, true, t + 0.2);
    run(0.3);
    pad.removed(0);
    pad.removed(1);
    keys.clear();
    run(5.0);
    EXPECT_TRUE(keys.empty());
    EXPECT_TRUE(std::isinf(pad.nextDue()));
    // Back with the same id, the button is up: its press taps again at once.
    pad.button(1, PadButton::South, true, t);
    EXPECT_EQ(keys, std::vector<int>{kKeyEnter});
}

TEST_F(PadKeys, TwoPadsShareOneRepeatLimit) {
    pad.button(0, PadButton::Down, true, t);
    pad.button(1, PadButton::Up, true, t);
    run(3.0);
    for (size_t i = 1; i < at.size(); ++i) EXPECT_GE(at[i] - at[i - 1], pad.timing().repeatEvery - 1e-6);
    int downs = 0, ups = 0;
    for (int k : keys) (k == kKeyDown ? downs : ups) += 1;
    EXPECT_GT(downs, 5);
    EXPECT_GT(ups, 5);
}

TEST_F(PadKeys, AButtonHeldDoesNotRepeat) {
    pad.button(0, PadButton::South, true, t);
    pad.button(0, PadButton::South, true, t + 0.5);  // a second report of the same press
    run(3.0);
    EXPECT_EQ(keys, std::vector<int>{kKeyEnter});
}

// What moves while several inputs are held at once: the latest push leads,
// letting go of one falls back to the newest still held without a step of
// its own, and the stick and the D-pad share one direction.
TEST_F(PadKeys, SeveralHeldInputsFollowTheLatestPush) {
    const int U = kKeyUp, R = kKeyRight, L = kKeyLeft, Enter = kKeyEnter, None = kKeyOther;
    enum Kind { Press, Release, Stick };
    struct Step {
        Kind kind;
        PadButton button;
        float x = 0, y = 0;
    };
    auto press = [](PadButton b) { return Step{Press, b}; };
    auto release = [](PadButton b) { return Step{Release, b}; };
    auto stickTo = [](float x, float y) { return Step{Stick, PadButton::South, x, y}; };
    struct Case {
        const char* what;
        std::vector<Step> steps;  // 0.1 s apart
        std::vector<int> moved;   // keys sent while the steps happen
        int repeats;              // the key held after them repeats (None: nothing repeats)
    } cases[] = {
        {"three held, the middle one let go: the latest still leads",
         {press(PadButton::Right), press(PadButton::Up), press(PadButton::Left), release(PadButton::Up)},
         {R, U, L},
         L},
        {"three held, the latest let go: back to the one pushed just before it",
         {press(PadButton::Right), press(PadButton::Up), press(PadButton::Left), release(PadButton::Left)},
         {R, U, L},
         U},
        {"three held, the first let go: the latest still leads",
         {press(PadButton::Up), press(PadButton::Left), press(PadButton::Right), release(PadButton::Up)},
         {U, L, R},
         R},
        {"the D-pad held, the stick pushed and let go: the D-pad leads again, without a step",
         {press(PadButton::Up), stickTo(1, 0), stickTo(0, 0)},
         {U, R},
         U},
        {"the stick held, the D-pad pushed and let go: the stick leads again, without a step",
         {stickTo(0, -1), press(PadButton::Left), release(PadButton::Left)},
         {U, L},
         U},
        {"the stick pushed the way the held D-pad goes: no extra step",
         {press(PadButton::Right), stickTo(1, 0)},
         {R},
         R},
        {"Start pressed while South is held: a tap of its own",
         {press(PadButton::South), press(PadButton::Start)},
         {Enter, Enter},
         None},
    };
    for (const auto& c : cases) {
        keys.clear();
        t += 10;
        const int id = int(&c - cases);  // each case on a pad of its own: nothing held is carried over
        for (const Step& s : c.steps) {
            if (s.kind == Stick) pad.stick(id, s.x, s.y, t);
            else pad.button(id, s.button, s.kind == Press, t);
            run(0.1);
        }
        EXPECT_EQ(keys, c.moved) << c.what;
        keys.clear();
        run(pad.timing().repeatDelay + 0.05);
        if (c.repeats == None) {
            EXPECT_EQ(keys, std::vector<int>{}) << c.what;
        } else {
            EXPECT_FALSE(keys.empty()) << c.what << ": nothing repeats";
            for (int k : keys) EXPECT_EQ(k, c.repeats) << c.what;
        }
        pad.removed(id);
    }
}

}  // namespace
