// Drawing only what changed, the wait until the next step is due, and the
// frame loop's pacing on a fake clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <utility>
#include <vector>

#include "engine/action.h"
#include "engine/director.h"
#include "engine/frame_loop.h"
#include "engine/label.h"
#include "engine/sprite.h"
#include "game_time_check.h"

using namespace engine;

namespace {

// Checks when the director draws and how the frame loop spends its time, with a fake clock in
// place of real waiting. DrawOnChange steps the director directly and counts frames on the
// renderer; Loop lets FrameLoop turn and wait, while the view supplies input and records presents
// and waits. The clock is shared by the view and the loop, and moves when the loop sleeps, when it
// waits for events or when a present is made to stall. The director is a singleton, so SetUp
// resets it before handing it a new view.
constexpr double kFrame = 1.0 / 60.0;
constexpr float kW = 400, kH = 800;

// Counts frames; with keepsFrames it accepts partial frames and records
// the areas each one repainted.
class FrameCounter : public Renderer {
public:
    Size surfaceSize() const override { return {kW, kH}; }
    void beginFrame(const Color4&) override {
        ++wholeFrames;
        areas.clear();
    }
    // Refusing makes the director fall back to beginFrame, so without keepsFrames each drawn
    // picture counts as a whole frame. Both ways of beginning clear the areas, which therefore
    // belong to the latest frame.
    bool beginPartialFrame() override {
        if (!keepsFrames) return false;
        ++partialFrames;
        areas.clear();
        return true;
    }
    void repaintArea(const Rect& area, const Color4&) override { areas.push_back(area); }
    void drawTriangles(const Texture*, const Vertex*, int, const int*, int) override { ++runs; }
    void endFrame() override { ++ended; }
    bool readPixels(Image&) override { return false; }
    Texture* createTexture(const Image& image, const std::string& file) override {
        return new Texture(image.width, image.height, nullptr, file);
    }
    int frames() const { return wholeFrames + partialFrames; }

    bool keepsFrames = false;
    int wholeFrames = 0, partialFrames = 0, ended = 0;
    long runs = 0;
    std::vector<Rect> areas;
};

// A fake wall clock: time moves only when the loop sleeps or waits.
class FakeClock : public LoopClock {
public:
    double now() override { return t; }
    // A moment already past leaves the time alone, so the clock cannot run backwards.
    void sleepUntil(double seconds) override { t = std::max(t, seconds); }
    double t = 100;
};

// Input arrives at planned instants; waiting ends at the first of them.
class LoopView : public View {
public:
    explicit LoopView(FakeClock& clock) : clock_(clock) {}
    Size frameSize() const override { return {kW, kH}; }
    Renderer& renderer() override { return renderer_; }
    bool pollEvents() override {
        // The handler is taken out before it is called, so it runs for one poll and may set a new
        // one. Taps must be in rising order, because only the front one is compared with the
        // clock.
        if (onPoll) std::exchange(onPoll, nullptr)();
        while (!taps.empty() && taps.front() <= clock_.t) {
            Director::instance().keyReleased(kKeyEnter);
            taps.erase(taps.begin());
        }
        return true;
    }
    void present() override {
        presentTimes.push_back(clock_.t);
        // The count includes the present just recorded: 30 stalls the thirtieth, and 0 matches
        // none.
        if (presentTimes.size() == stallAtPresent) clock_.t += stallSeconds;
    }
    void waitForEvents(double seconds) override {
        waits.push_back(seconds);
        // A negative time means no limit. With 2 s asked for at t = 100 and a tap at 101, the
        // clock stops at 101; with no limit and no tap it jumps 1e4 s, which also takes runFor
        // past its end.
        double until = seconds < 0 ? std::numeric_limits<double>::infinity() : clock_.t + seconds;
        if (!taps.empty()) until = std::min(until, taps.front());
        if (std::isinf(until)) until = clock_.t + 1e4;  // blocked for longer than any test runs
        clock_.t = std::max(clock_.t, until);
    }

    FrameCounter renderer_;
    std::vector<double> taps, presentTimes, waits;
    // A window event the next poll delivers (focus back, say).
    std::function<void()> onPoll;
    // One present that blocks (a dragged window, a stalled compositor).
    size_t stallAtPresent = 0;
    double stallSeconds = 0;

private:
    FakeClock& clock_;
};

Image pixels(int w, int h) { return Image{w, h, std::vector<uint8_t>(size_t(w * h * 4), 255)}; }

Sprite* solid(float x, float y, float w, float h) {
    Sprite* s = Sprite::create();
    s->setTextureRect(Rect(0, 0, w, h));
    s->setPosition(x, y);
    return s;
}

class TenPxRasterizer : public TextRasterizer {
public:
    Image render(const std::string& text, const TextStyle&, float scale) override {
        // The width depends on the length of the text alone, so changing 12 to 13 gives an image
        // of the same size and the label has to be redrawn for its content.
        return pixels(int(10 * text.size() * scale), int(20 * scale));
    }
};

class DrawOnChange : public ::testing::Test {
protected:
    void SetUp() override {
        auto& d = Director::instance();
        d.reset();
        auto view = std::make_unique<LoopView>(clock);
        // Ownership moves to the director on the next line, so the plain pointer is taken first.
        view_ = view.get();
        d.setView(std::move(view));
        scene = Scene::create();
        d.runWithScene(scene);
        // The backdrop covers the whole view, so changing it changes the whole picture.
        backdrop = solid(kW / 2, kH / 2, kW, kH);
        scene->addChild(backdrop);
    }
    void TearDown() override {
        Director::instance().reset();
        // The rasterizer is set for the whole process and would otherwise reach later tests.
        setTextRasterizer(nullptr);
    }
    FrameCounter& renderer() { return view_->renderer_; }
    // Frames drawn over `seconds` of frame steps.
    int framesOver(double seconds) {
        int before = renderer().frames();
        // Adding 1/60 sixty times may land just short of 1, and the small slack keeps that from
        // causing a 61st step. A call with kFrame makes exactly one step.
        for (double t = 0; t < seconds - 1e-9; t += kFrame) Director::instance().step(kFrame);
        return renderer().frames() - before;
    }

    FakeClock clock;
    LoopView* view_ = nullptr;
    Scene* scene = nullptr;
    Sprite* backdrop = nullptr;
};

TEST_F(DrawOnChange, AStillPictureIsDrawnOnceAndEachChangeOnce) {
    // 600 steps give one frame, the first picture; the next 600 give none.
    EXPECT_EQ(framesOver(10), 1);
    EXPECT_EQ(framesOver(10), 0);

    // Each kind of change is one new frame; setting a value it already has is none.
    setTextRasterizer(std::make_unique<TenPxRasterizer>());
    // Nodes wait in a hidden holder until a case moves them into view.
    Label* label = Label::createWithTTF("12", "fonts/msyh.ttf", 12);
    label->setPosition(50, 50);
    Sprite* other = solid(10, 10, 4, 4);
    Texture* a = TextureCache::instance().addImage(pixels(8, 8), "a");
    Texture* b = TextureCache::instance().addImage(pixels(8, 8), "b");
    Sprite* textured = Sprite::createWithTexture(a);
    Sprite* speck = solid(200, 200, 30, 30);
    Node* holder = Node::create();
    for (Node* n : std::initializer_list<Node*>{label, other, textured, speck}) holder->addChild(n);
    scene->addChild(holder);
    holder->setVisible(false);
    // Draws whatever the setup left to draw, so that each case below counts its own change alone.
    framesOver(1);
    auto move = [](Node* n, Node* to, int z) {
        // The old parent may hold the last reference, so the node is kept alive until the new
        // parent has it.
        n->retain();
        n->removeFromParent();
        to->addChild(n, z);
        n->release();
    };
    struct Case {
        const char* what;
        std::function<void()> change;
        int frames;
    };
    // The cases run in order on one scene and build on each other. The repeated position needs the
    // one before it, and the speck stays without area from its shrinking until it is grown back,
    // so moving or fading it in between draws nothing. Growing it back shows all of those changes
    // in one frame.
    const std::vector<Case> cases = {
        {"child added", [&] { move(label, scene, 0); }, 1},
        {"position", [&] { backdrop->setPosition(kW / 2 + 1, kH / 2); }, 1},
        {"same position again", [&] { backdrop->setPosition(kW / 2 + 1, kH / 2); }, 0},
        {"colour", [&] { backdrop->setColor({10, 20, 30}); }, 1},
        {"opacity", [&] { backdrop->setOpacity(100); }, 1},
        {"label text of the same size", [&] { label->setString("13"); }, 1},
        {"another on top", [&] { move(other, scene, 5); }, 1},
        {"hidden", [&] { other->setVisible(false); }, 1},
        {"textured child", [&] { move(textured, scene, 0); }, 1},
        {"texture of the same size", [&] { textured->setTexture(b); }, 1},
        {"child removed", [&] { label->removeFromParent(); }, 1},
        {"whole frame asked for", [&] { Director::instance().invalidateFrame(); }, 1},
        {"a sprite added", [&] { move(speck, scene, 6); }, 1},
        {"shrunk to nothing", [&] { speck->setScale(0); }, 1},
        {"nothing that moves", [&] { speck->setPosition(220, 210); }, 0},
        {"nothing that fades", [&] { speck->setOpacity(40); }, 0},
        {"flattened to a line", [&] { speck->setScale(0, 1); }, 0},
        {"a line that moves", [&] { speck->setPosition(240, 230); }, 0},
        {"grown back", [&] { speck->setScale(1); }, 1},
    };
    for (const auto& c : cases) {
        c.change();
        // The change is made once and followed by 120 steps, so a change that kept asking for
        // frames would be caught as well as one that asked for none.
        EXPECT_EQ(framesOver(2), c.frames) << c.what;
    }
}

TEST_F(DrawOnChange, AFadeDrawsEveryFrameUntilItEnds) {
    framesOver(1);
    backdrop->runAction(FadeTo::create(1.0f, 0));
    EXPECT_EQ(framesOver(1), 60);
    EXPECT_EQ(framesOver(5), 0);

    Director::instance().replaceScene(Scene::create(), 0.5f, Color3::white());
    EXPECT_EQ(framesOver(0.5), 30);
    // One more frame is allowed here for the picture without the cover.
    EXPECT_LE(framesOver(5), 1);
}

TEST_F(DrawOnChange, OnlyTheChangedAreasAreRepaintedWhereFramesAreKept) {
    renderer().keepsFrames = true;
    Sprite* mover = solid(100, 100, 20, 20);  // corners (90, 90) .. (110, 110)
    Sprite* still = solid(300, 700, 50, 50);
    scene->addChild(mover);
    scene->addChild(still);
    framesOver(1);
    EXPECT_EQ(renderer().partialFrames, 0);  // the first picture is whole

    mover->setPosition(130, 100);  // now (120, 90) .. (140, 110)
    framesOver(kFrame);
    ASSERT_EQ(renderer().partialFrames, 1);
    // This refers to the director's own list, so it is read before the next step draws again.
    const auto& areas = Director::instance().repaintedAreas();
    ASSERT_FALSE(areas.empty());
    auto covers = [&](float x0, float y0, float x1, float y1) {
        for (const Rect& r : areas)
            if (r.minX() <= x0 && r.minY() <= y0 && r.maxX() >= x1 && r.maxY() >= y1) return true;
        return false;
    };
    EXPECT_TRUE(covers(90, 90, 110, 110)) << "where it was";
    EXPECT_TRUE(covers(120, 90, 140, 110)) << "where it is";
    float repainted = 0;
    for (const Rect& r : areas) {
        repainted += r.size.width * r.size.height;
        // The still sprite is 50 wide around (300, 700), so its lower corner is at (275, 675). An
        // area reaching past both values would touch it.
        EXPECT_FALSE(r.maxX() > 275 && r.maxY() > 675) << "the still sprite is repainted";
    }
    // Room for two 20 x 20 places with a margin of 2 on each side. Overlapping areas are added
    // twice, so painting the same spot again counts against the limit.
    EXPECT_LT(repainted, 2 * 24 * 24);

    // A change of most of the picture is drawn whole.
    backdrop->setColor({1, 2, 3});
    framesOver(kFrame);
    EXPECT_EQ(renderer().partialFrames, 1);
    EXPECT_TRUE(Director::instance().repaintedAreas().empty());
}

TEST_F(DrawOnChange, TheNextStepIsDueWhenSomethingCanChange) {
    auto& d = Director::instance();
    // The first picture must be drawn before the wait is asked for, since a frame still to be
    // drawn could make a step due.
    framesOver(kFrame);
    const double never = std::numeric_limits<double>::infinity();
    EXPECT_EQ(d.secondsUntilNextStep(), never);

    struct Case {
        const char* what;
        std::function<void(Node*)> start;
        double due;
    };
    // Timers are due after their interval. Whatever needs the next frame is due at 0, and that
    // includes a Delay of 3 s, because a running action counts by being there and not by when it
    // ends.
    const std::vector<Case> cases = {
        {"a timer", [](Node* n) { n->scheduleOnce([](float) {}, 2.5f, "t"); }, 2.5},
        {"a repeating timer", [](Node* n) { n->schedule([](float) {}, 0.75f, "t"); }, 0.75},
        {"a per-frame timer", [](Node* n) { n->schedule([](float) {}, 0, "t"); }, 0},
        {"an action", [](Node* n) { n->runAction(Delay::create(3)); }, 0},
        {"an update", [](Node* n) { n->scheduleUpdate(); }, 0},
        {"a key", [](Node*) { Director::instance().keyReleased(kKeyEnter); }, 0},
        {"a posted task", [](Node*) { Director::instance().postToMainThread([] {}); }, 0},
    };
    for (const auto& c : cases) {
        Node* n = Node::create();
        scene->addChild(n);
        c.start(n);
        EXPECT_NEAR(d.secondsUntilNextStep(), c.due, 1e-6) << c.what;
        // Removing the node ends its timers and actions, but the key and the posted task belong to
        // the director and need the step that follows.
        n->removeFromParent();
        d.step(kFrame);  // runs the task, takes the key
        EXPECT_EQ(d.secondsUntilNextStep(), never) << c.what << ": a node gone from the scene counts no more";
    }

    scene->scheduleOnce([](float) {}, 2.5f, "t");
    framesOver(1);
    // One of the 2.5 s has been played. The tolerance is wider than above because sixty steps add
    // their rounding.
    EXPECT_NEAR(d.secondsUntilNextStep(), 1.5, 1e-4);
}

TEST_F(DrawOnChange, PostingATaskWakesTheLoop) {
    int wakes = 0;
    Director::instance().setWakeHandler([&] { ++wakes; });
    Director::instance().postToMainThread([] {});
    // The handler is called during the post itself, before any step, so a sleeping loop can learn
    // of the task.
    EXPECT_EQ(wakes, 1);
    Director::instance().step(kFrame);  // running the task is no reason to wake
    EXPECT_EQ(wakes, 1);
}

// ---- the loop ----

class Loop : public DrawOnChange {
protected:
    // Runs the loop until the fake clock passes `seconds` from now; the
    // number of turns it took.
    long runFor(FrameLoop& loop, double seconds) {
        const double end = clock.t + seconds;
        long turns = 0;
        for (; clock.t < end; ++turns) {
            EXPECT_LT(turns, 100000) << "the loop turns without time passing";
            // The expectation above does not stop the loop, so this break keeps a clock that
            // stands still from hanging the test. The last wait may carry the time beyond the end.
            if (turns >= 100000 || !loop.turn()) break;
            loop.wait();
        }
        return turns;
    }
};

TEST_F(Loop, PresentsComeOneIntervalApartWhateverThePresentDoes) {
    struct Case {
        const char* what;
        size_t stallAt;
        double stall;
    };
    // A present that returns at once (no vsync), and one that blocks for half
    // a second: afterwards the loop keeps its interval instead of rushing
    // through the frames it missed.
    for (const Case& c : {Case{"returns at once", 0, 0}, Case{"blocks once", 30, 0.5}}) {
        // Each case gets a new director, view and scene, so the present times start empty. The
        // clock is not reset and runs on from the case before.
        SetUp();
        Sprite* mover = solid(10, 10, 5, 5);
        scene->addChild(mover);
        // The endless movement gives each step something new to draw, so the number of presents
        // measures the pacing.
        mover->runAction(RepeatForever::create(Sequence::create({MoveBy::create(1, {100, 0}), MoveBy::create(1, {-100, 0})})));
        view_->stallAtPresent = c.stallAt;
        view_->stallSeconds = c.stall;
        FrameLoop loop(clock);
        const long turns = runFor(loop, 5);
        // Turns that find nothing new to show are not free either.
        EXPECT_NEAR(double(turns), (5 - c.stall) * 60, 3) << c.what;
        const auto& times = view_->presentTimes;
        ASSERT_GE(times.size(), 2u) << c.what;
        for (size_t i = 1; i < times.size(); ++i)
            ASSERT_GE(times[i] - times[i - 1], kFrame - 1e-9) << c.what << ": present " << i;
        // 5 s at 60 a second is 300 presents; with half a second lost to the stall it is 270.
        // Catching up would bring it back towards 300.
        EXPECT_NEAR(double(times.size()), (5 - c.stall) * 60, 2) << c.what;
    }
}

TEST_F(Loop, AStoppedLoopGoesOnWhenStartedAgainWithoutInput) {
    // A moving scene, and a still one whose window was resized while stopped.
    for (bool moving : {true, false}) {
        SetUp();
        const char* what = moving ? "moving" : "still, resized while stopped";
        Sprite* mover = solid(0, 10, 5, 5);
        scene->addChild(mover);
        if (moving) mover->runAction(MoveBy::create(10, {1000, 0}));
        FrameLoop loop(clock);
        runFor(loop, 1);
        auto& d = Director::instance();
        d.stopAnimation();
        loop.turn();
        // With no tap planned, the wait without a limit moves the clock on by 1e4 s.
        loop.wait();  // minimised for as long as the window system likes
        if (!moving) d.invalidateFrame();
        const float stoppedAt = mover->getPositionX();
        const uint64_t drawn = d.framesDrawn();

        // The restart arrives while the next turn polls, so that same turn has to notice it.
        // Waiting for input afterwards would leave the picture frozen, and the -1 looked for below
        // would show it.
        view_->onPoll = [&d] { d.startAnimation(); };  // focus back, no input
        view_->waits.clear();
        ASSERT_TRUE(loop.turn()) << what;
        loop.wait();
        EXPECT_EQ(std::count(view_->waits.begin(), view_->waits.end(), -1.0), 0) << what << ": waited for input";
        runFor(loop, 0.5);
        EXPECT_GT(d.framesDrawn(), drawn) << what << ": the picture was not drawn again";
        // From where it stopped: the time away is not game time.
        if (moving) {
            // 1000 units in 10 s is 100 a second, so half a second adds 50. Counting the time away
            // would have finished the whole move, about 900 units further on.
            EXPECT_NEAR(mover->getPositionX() - stoppedAt, 50, 3);
        }
    }
}

TEST_F(Loop, NothingMovingMeansSleepingUntilTheTimerOrInput) {
    scene->scheduleOnce([this](float) { backdrop->setColor({0, 0, 255}); }, 3.0f, "blue");
    // The tap changes the backdrop's colour, which makes the key press visible as a frame of its
    // own.
    scene->setKeyReleasedHandler([this](int) { backdrop->setColor({255, 0, 0}); });
    view_->taps = {clock.t + 5.5};
    FrameLoop loop(clock);
    const double start = clock.t;
    runFor(loop, 10);
    // The first picture, the timer's and the tap's: nothing between.
    ASSERT_EQ(view_->presentTimes.size(), 3u);
    EXPECT_NEAR(view_->presentTimes[1] - start, 3.0, kFrame);
    // The tap is allowed two frames, one more than the timer, between its arrival and the picture.
    EXPECT_NEAR(view_->presentTimes[2] - start, 5.5, 2 * kFrame);
    EXPECT_LE(view_->waits.size(), 6u) << "the loop woke without cause";

    // Stopped (minimised), it waits for a window event without a limit.
    Director::instance().stopAnimation();
    view_->waits.clear();
    loop.turn();
    loop.wait();
    // Exactly one wait, and without a limit: a stopped loop must not wake up at intervals.
    EXPECT_EQ(view_->waits, std::vector<double>{-1});
}

TEST_F(Loop, GameTimeIsTheSameWhetherTheLoopSleepsOrStepsEveryFrame) {
    game_time::Watched slept;
    game_time::populate(scene, slept);
    FrameLoop loop(clock);
    std::vector<game_time::Sample> samples;
    const double start = clock.t;
    while (clock.t - start < 6) {
        loop.turn();
        // The sample is taken after the turn and before the wait, so it shows the state that turn
        // produced at the current clock time.
        samples.push_back(game_time::sample(slept));
        loop.wait();
    }
    // Stepping at each frame would give about 360 samples in 6 s. Fewer than 180 shows that the
    // loop slept; without that the comparison below would prove nothing.
    ASSERT_LT(samples.size(), 6u * 60 / 2) << "the loop did not sleep";
    game_time::expectSameAsEveryFrame(samples, std::make_unique<LoopView>(clock));
}

}  // namespace
