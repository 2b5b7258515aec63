// The page's pacing on a fake page: animation frames at 60 per second,
// timers that fire when asked, wakes when a tap lands. The page asks for
// no frame while nothing can change, and game time is the one the desktop
// loop gives (the same states at the same instants as stepping every frame).
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "engine/action.h"
#include "engine/director.h"
#include "engine/sprite.h"
#include "../engine/game_time_check.h"
#include "web/page_pacer.h"

using namespace engine;
using engine::backend::web::PagePacer;

namespace {

constexpr double kFrame = 1.0 / 60.0;
constexpr float kW = 400, kH = 800;

class NullRenderer : public Renderer {
public:
    Size surfaceSize() const override { return {kW, kH}; }
    void beginFrame(const Color4&) override { ++frames; }
    void drawTriangles(const Texture*, const Vertex*, int, const int*, int) override {}
    void endFrame() override {}
    bool readPixels(Image&) override { return false; }
    Texture* createTexture(const Image& image, const std::string& file) override {
        return new Texture(image.width, image.height, nullptr, file);
    }
    int frames = 0;
};

// Taps land at planned instants on the page's clock.
class PageView : public View {
public:
    explicit PageView(const double& now) : now_(now) {}
    Size frameSize() const override { return {kW, kH}; }
    Renderer& renderer() override { return renderer_; }
    bool pollEvents() override {
        while (!taps.empty() && taps.front() <= now_ + 1e-9) {
            Director::instance().keyReleased(kKeyEnter);
            taps.erase(taps.begin());
        }
        return true;
    }
    NullRenderer renderer_;
    std::vector<double> taps;

private:
    const double& now_;
};

// The browser as frame_loop.cpp uses it: a wait under 20 ms is the next
// animation frame; a longer one a timer 8 ms early, then the frame after
// it; infinity nothing until a tap wakes the page, then the next frame.
struct FakePage {
    double t = 100;
    double vsync = kFrame;
    int frameTurns = 0;  // animation frames the page asked for
    double nextVsync(double after) const { return std::ceil(after / vsync + 1e-9) * vsync; }
    void runFor(PagePacer& pacer, PageView& view, double seconds, const std::function<void()>& afterTurn = {}) {
        const double end = t + seconds;
        while (t < end) {
            double wait = pacer.turn(t);
            if (afterTurn) afterTurn();
            double wakeAt;
            if (wait < 0.02) wakeAt = t;
            else if (std::isinf(wait)) wakeAt = std::numeric_limits<double>::infinity();
            else wakeAt = t + wait - 0.008;
            if (!view.taps.empty()) wakeAt = std::min(wakeAt, view.taps.front());
            if (std::isinf(wakeAt)) wakeAt = end;
            t = nextVsync(wakeAt);
            ++frameTurns;
        }
    }
};

class PagePacing : public ::testing::Test {
protected:
    void SetUp() override {
        auto& d = Director::instance();
        d.reset();
        auto view = std::make_unique<PageView>(page.t);
        view_ = view.get();
        d.setView(std::move(view));
        scene = Scene::create();
        d.runWithScene(scene);
        backdrop = solid(kW / 2, kH / 2, kW, kH);
        scene->addChild(backdrop);
    }
    void TearDown() override { Director::instance().reset(); }
    static Sprite* solid(float x, float y, float w, float h) {
        Sprite* s = Sprite::create();
        s->setTextureRect(Rect(0, 0, w, h));
        s->setPosition(x, y);
        return s;
    }
    FakePage page;
    PageView* view_ = nullptr;
    Scene* scene = nullptr;
    Sprite* backdrop = nullptr;
};

TEST_F(PagePacing, AStillPageAsksForNoFrameUntilTheTimerOrATap) {
    scene->scheduleOnce([this](float) { backdrop->setColor({0, 0, 255}); }, 3.0f, "blue");
    scene->setKeyReleasedHandler([this](int) { backdrop->setColor({255, 0, 0}); });
    const double start = page.t;
    view_->taps = {start + 5.5};
    PagePacer pacer;
    std::vector<double> drawnAt;
    int drawn = 0;
    page.runFor(pacer, *view_, 10, [&] {
        if (view_->renderer_.frames != drawn) {
            drawn = view_->renderer_.frames;
            drawnAt.push_back(page.t - start);
        }
    });
    // The first picture, the timer's and the tap's, each at once.
    ASSERT_EQ(drawnAt.size(), 3u);
    EXPECT_NEAR(drawnAt[1], 3.0, 2 * kFrame);
    EXPECT_NEAR(drawnAt[2], 5.5, 2 * kFrame);
    EXPECT_LE(page.frameTurns, 12) << "the page asked for frames while nothing could change";
}

TEST_F(PagePacing, AStoppedDirectorAsksForNothingAndStartsWithoutALeap) {
    PagePacer pacer;
    // The first picture is drawn at once; then only a tap can change it.
    EXPECT_TRUE(std::isinf(pacer.turn(page.t)));
    EXPECT_EQ(view_->renderer_.frames, 1);
    Director::instance().stopAnimation();
    EXPECT_TRUE(std::isinf(pacer.turn(page.t + 1)));
    const double before = Director::instance().elapsedTime();
    Director::instance().startAnimation();
    pacer.turn(page.t + 60);
    EXPECT_NEAR(Director::instance().elapsedTime(), before, 1e-9) << "hidden time counted as game time";
}

TEST_F(PagePacing, AMovingSceneIsSteppedOncePerFrameIntervalWhateverTheDisplayRate) {
    Sprite* mover = solid(10, 10, 5, 5);
    scene->addChild(mover);
    mover->runAction(RepeatForever::create(MoveBy::create(1, {10, 0})));
    for (double hz : {60.0, 120.0}) {
        PagePacer pacer;
        page.vsync = 1 / hz;
        const double before = Director::instance().elapsedTime();
        page.runFor(pacer, *view_, 2);
        EXPECT_NEAR(double(pacer.steps()), 2 * 60, 2) << hz << " Hz";
        EXPECT_NEAR(Director::instance().elapsedTime() - before, 2.0, 2 * kFrame) << hz << " Hz";
    }
}

TEST_F(PagePacing, GameTimeIsTheSameWhetherThePageSleepsOrStepsEveryFrame) {
    game_time::Watched slept;
    game_time::populate(scene, slept);
    PagePacer pacer;
    std::vector<game_time::Sample> samples;
    page.runFor(pacer, *view_, 6, [&] { samples.push_back(game_time::sample(slept)); });
    ASSERT_LT(pacer.steps(), 6u * 60 / 2) << "the page did not sleep";
    game_time::expectSameAsEveryFrame(samples, std::make_unique<PageView>(page.t));
}

}  // namespace
