// The window's notice line: set from any thread, drawn over the scene and
// over a fade from the next step, kept for its time and no longer, and the
// frame loop wakes for both ends.
#include <cmath>
#include <limits>
#include <thread>

#include "engine/notice.h"
#include "engine_fixture.h"

using namespace engine;
using enginetest::DrawCall;
using enginetest::EngineTest;

namespace {

// Gives text a size that depends only on its length and the scale, 10 by 20 per character, so
// "could not save" with its 14 characters is 140 by 20 at scale 1. The font size does not alter
// the image; it is kept in lastSize for a test to read.
class TextPerCharRasterizer : public TextRasterizer {
public:
    Image render(const std::string& text, const TextStyle& style, float scale) override {
        lastSize = style.fontSize;
        const int w = int(10 * text.size() * scale), h = int(20 * scale);
        return {w, h, std::vector<uint8_t>(size_t(w * h * 4), 255)};
    }
    float lastSize = 0;
};

class NoticeTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        auto r = std::make_unique<TextPerCharRasterizer>();
        // The raw pointer has to be taken before the move empties r.
        rasterizer = r.get();
        setTextRasterizer(std::move(r));
        // The notice is one shared instance and a test below empties its font, so the font is set
        // again for each test.
        Notice::instance().setFont("fonts/msyh.ttf");
    }
    void TearDown() override {
        setTextRasterizer(nullptr);
        EngineTest::TearDown();
    }
    // The notice's two draws, when the last frame ends with them: the band
    // across the window and the text inside it.
    bool noticeDrawn() const {
        // Only the last two draws count, so a notice with anything drawn over it gives false.
        const auto& frame = view_->recorder().lastFrame();
        if (frame.size() < 2) return false;
        const DrawCall& band = frame[frame.size() - 2];
        const DrawCall& text = frame.back();
        if (band.texture || !text.texture || band.vertices.size() != 4) return false;
        float left = 1e9, right = -1e9, low = 1e9, high = -1e9;
        for (const Vertex& v : band.vertices) {
            left = std::min(left, v.x);
            right = std::max(right, v.x);
            low = std::min(low, v.y);
            high = std::max(high, v.y);
        }
        // One text corner outside the band is enough to fail.
        for (const Vertex& v : text.vertices)
            if (v.y < low || v.y > high || v.x < left || v.x > right) return false;
        return left == 0 && right == 400 && low > 0 && high < 400;
    }
    TextPerCharRasterizer* rasterizer = nullptr;
};

TEST_F(NoticeTest, ShownFromAnotherThreadFromTheNextStepForItsTimeThenGone) {
    advance(0.1);
    EXPECT_EQ(director().secondsUntilNextStep(), std::numeric_limits<double>::infinity());
    // Joining first means the text is already set when the checks run, though no step has taken it
    // up yet.
    std::thread([] { Notice::instance().show("could not save", 2.0); }).join();
    EXPECT_EQ(director().secondsUntilNextStep(), 0) << "the loop would sleep through the notice";
    EXPECT_EQ(Notice::instance().text(), "could not save");
    advance(1.0 / 60);
    EXPECT_TRUE(noticeDrawn());
    // The two seconds run from the step that first shows the text, not from show(), so the full
    // 2.0 is left after this frame.
    EXPECT_NEAR(director().secondsUntilNextStep(), 2.0, 1e-9) << "the loop must wake to take it down";
    EXPECT_FLOAT_EQ(rasterizer->lastSize, 800 / 40.0f);
    advance(1.9);
    EXPECT_TRUE(noticeDrawn());
    EXPECT_EQ(Notice::instance().text(), "could not save");
    // 1.9 + 0.1 reaches the 2.0 asked for, and the notice goes in that very step.
    advance(0.1);
    EXPECT_FALSE(noticeDrawn());
    EXPECT_EQ(Notice::instance().text(), "");
    EXPECT_EQ(director().secondsUntilNextStep(), std::numeric_limits<double>::infinity());
}

TEST_F(NoticeTest, ANewTextReplacesTheShownOneAndEmptyTakesItDown) {
    Notice::instance().show("first", 5);
    advance(1);
    Notice::instance().show("second", 1);
    advance(1.0 / 60);
    EXPECT_EQ(Notice::instance().text(), "second");
    // About 2.02 s after the first text appeared: its 5 s would still be running, while the
    // second's 1 s is over.
    advance(1.0);
    EXPECT_EQ(Notice::instance().text(), "") << "the first text's time was kept";
    Notice::instance().show("third");
    advance(1.0 / 60);
    Notice::instance().show("");
    advance(1.0 / 60);
    EXPECT_FALSE(noticeDrawn());
}

TEST_F(NoticeTest, DrawnOverAFadeAndKeptAcrossTheSceneChange) {
    Notice::instance().show("kept");
    advance(1.0 / 60);
    director().replaceScene(Scene::create(), 1.0f, Color3::black());
    advance(0.5);
    EXPECT_TRUE(noticeDrawn()) << "hidden under the fade's colour";
    // 0.5 + 0.6 = 1.1 s, just past the one-second fade.
    advance(0.6);
    EXPECT_FALSE(director().isTransitioning());
    EXPECT_TRUE(noticeDrawn());
}

TEST_F(NoticeTest, WithoutAFontItIsReportedButNotDrawnAndResetForgetsIt) {
    Notice::instance().setFont("");
    Notice::instance().show("no font yet");
    advance(1.0 / 60);
    EXPECT_EQ(Notice::instance().text(), "no font yet");
    EXPECT_FALSE(noticeDrawn());
    // No step follows, so the reset itself must clear the text.
    director().reset();
    EXPECT_EQ(Notice::instance().text(), "");
}

}  // namespace
