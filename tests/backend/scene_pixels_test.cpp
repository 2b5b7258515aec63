// The scene graph drawn by the SDL renderer on an offscreen view, captured
// to a PNG and read back: sprites, labels and transforms land where they
// should.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "engine/director.h"
#include "engine/label.h"
#include "engine/sprite.h"
#include "engine_backend/backend.h"
#include "image_bytes.h"

namespace fs = std::filesystem;
using engine::Color3;
using engine::Image;

namespace {

// Each test hangs sprites or labels on the fixture's fresh scene, calls frame() to push one
// picture through the renderer and a PNG on disk, then probes the decoded image with at() or
// brightPixels(). Scene coordinates have y going up while image rows go down, and at() is where
// the two meet. The director, the file search paths and the text rasterizer are process-wide, so
// SetUp puts them in order before a test draws. The canvas is 200 by 300, so mixing up width and
// height shows.
constexpr int kW = 200, kH = 300;

// Channels are ints, so they compare and print as numbers and not as characters. Alpha is dropped,
// as the tests judge the finished picture.
struct Pixel {
    int r, g, b;
};

class ScenePixels : public ::testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "brindle-scene-XXXXXX").string();
        // mkdtemp overwrites the X's in place, which is why it gets the string's own buffer and
        // why dir is taken from tmpl only after the call. A failed ASSERT here also keeps the test
        // body from running.
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir = tmpl;
        auto& director = engine::Director::instance();
        // The director is a singleton and may still hold the scene and view of an earlier test, so
        // it is cleared before the new view goes in.
        director.reset();
        director.setView(engine::backend::makeOffscreenView(kW, kH));
        ASSERT_NE(director.getView(), nullptr);
        // The temporary folder is searched after the assets, so a test can write a picture there
        // and load it by its bare name.
        engine::FileUtils::instance().setSearchPaths({BRINDLE_ASSETS_DIR, dir.string()});
        engine::FileUtils::instance().setWritablePath(dir.string() + "/");
        // The rasterizer outlives the test: the first test to run installs it and later ones reuse
        // it.
        if (!engine::textRasterizer()) engine::setTextRasterizer(engine::backend::makeTtfRasterizer());
        scene = engine::Scene::create();
        director.runWithScene(scene);
    }
    void TearDown() override {
        engine::Director::instance().reset();
        fs::remove_all(dir);
    }

    // Makes a plain coloured box without an image file: the texture rect gives the size and the
    // colour fills it. x and y are the centre, so 40 by 20 at (50, 60) spans x 30..70 and y
    // 50..70.
    static engine::Sprite* solid(Color3 c, float w, float h, float x, float y) {
        auto* s = engine::Sprite::create();
        s->setTextureRect(engine::Rect(0, 0, w, h));
        s->setColor(c);
        s->setPosition(x, y);
        return s;
    }

    // Draws one frame, captures it to a PNG and decodes that file.
    Image frame() {
        // Stays false if the callback never runs, so a lost capture fails the test just as a
        // failed one does.
        bool ok = false;
        std::string written;
        // The request comes before the step that draws. The callback writes to locals by
        // reference, so it has to run before this method returns.
        engine::Director::instance().captureScreen(
            [&](bool success, const std::string& path) {
                ok = success;
                written = path;
            },
            "frame.png");
        engine::Director::instance().step(1.0 / 60);
        EXPECT_TRUE(ok);
        auto bytes = backend_test::readFile(written);
        auto image = engine::decodeImage(bytes.data(), bytes.size());
        // EXPECT and not ASSERT, because gtest's fatal checks work only in functions that return
        // void. On failure the caller gets an empty image.
        EXPECT_TRUE(image.has_value()) << written;
        return image ? *image : Image();
    }

    // The pixel under engine point (x, y), origin bottom-left.
    static Pixel at(const Image& img, int x, int y) {
        // Flips y, as row 0 is the top. In a 200 by 300 image, point (50, 60) is row 239 and
        // starts at byte (239 * 200 + 50) * 4 = 191400. There is no range check, so x and y must
        // lie inside the image.
        const uint8_t* p = &img.rgba[(size_t(img.height - 1 - y) * img.width + x) * 4];
        return {p[0], p[1], p[2]};
    }

    // Counts over x0..x1-1 and y0..y1-1, in scene points. Each pixel goes through at(), so the
    // rectangle must stay inside the image.
    static long brightPixels(const Image& img, int x0, int y0, int x1, int y1) {
        long n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                Pixel p = at(img, x, y);
                // The sum runs to 765. Yellow text at 510 and white text count, a pure red, green
                // or blue pixel at 255 does not, nor do the faint edges of glyphs.
                if (p.r + p.g + p.b > 300) ++n;
            }
        return n;
    }

    fs::path dir;
    engine::Scene* scene = nullptr;
};

// Three steps of slack per channel absorb rounding in blending and colour conversion. The label
// tells apart the several probes of one test.
void expectPixel(const Pixel& p, int r, int g, int b, const char* where) {
    EXPECT_NEAR(p.r, r, 3) << where;
    EXPECT_NEAR(p.g, g, 3) << where;
    EXPECT_NEAR(p.b, b, 3) << where;
}

TEST_F(ScenePixels, SolidSpriteCoversItsBoxAroundItsCentre) {
    scene->addChild(solid({255, 0, 0}, 40, 20, 50, 60));  // x 30..70, y 50..70
    Image img = frame();
    ASSERT_EQ(img.width, kW);
    ASSERT_EQ(img.height, kH);
    expectPixel(at(img, 50, 60), 255, 0, 0, "centre");
    // The probes keep one to three pixels away from the edges: x 31 is inside the left edge at 30
    // and x 27 is outside it. Rounding at an edge passes, a box shifted by several pixels fails.
    expectPixel(at(img, 31, 51), 255, 0, 0, "bottom-left corner");
    expectPixel(at(img, 68, 68), 255, 0, 0, "top-right corner");
    expectPixel(at(img, 50, 73), 0, 0, 0, "above");
    expectPixel(at(img, 50, 47), 0, 0, 0, "below");
    expectPixel(at(img, 27, 60), 0, 0, 0, "left");
    expectPixel(at(img, 73, 60), 0, 0, 0, "right");
}

TEST_F(ScenePixels, RotatedHalfTransparentSpriteBlendsWhereItTurned) {
    // The blue backdrop fills the canvas, so the bar has a known colour to blend with. It is added
    // first so that the bar is drawn over it.
    scene->addChild(solid({0, 0, 255}, kW, kH, kW / 2.0f, kH / 2.0f));
    auto* bar = solid({0, 255, 0}, 80, 10, 100, 150);
    bar->setRotation(45);  // clockwise: the right end goes down
    // 128 of 255 is about half: green becomes 255 * 128 / 255 = 128 and the blue beneath keeps
    // 127.
    bar->setOpacity(128);
    scene->addChild(bar);
    Image img = frame();
    expectPixel(at(img, 100, 150), 0, 128, 127, "centre, half green over blue");
    // (120, 130) is about 28 points from the centre along the turned bar, within its half length
    // of 40. The later probe at (135, 150) is 35 points out, inside an unturned bar but about 25
    // points off the axis of the turned one.
    expectPixel(at(img, 120, 130), 0, 128, 127, "right end, turned down");
    expectPixel(at(img, 80, 170), 0, 128, 127, "left end, turned up");
    expectPixel(at(img, 120, 170), 0, 0, 255, "where a counter-clockwise turn would put it");
    expectPixel(at(img, 135, 150), 0, 0, 255, "where the unturned bar would be");
}

TEST_F(ScenePixels, ImageFileSpriteIsUpright) {
    // Top half red, bottom half green, as the file stores it.
    Image file;
    file.width = 32;
    file.height = 32;
    // Pixels are appended row by row from the top, four bytes each, so rows 0..15 are red and rows
    // 16..31 green.
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) file.rgba.insert(file.rgba.end(), {uint8_t(y < 16 ? 255 : 0), uint8_t(y < 16 ? 0 : 255), 0, 255});
    // Goes into the temporary folder, which is on the search path, so the sprite can find it by
    // name.
    ASSERT_TRUE(engine::writeImageFile(file, (dir / "halves.png").string()));
    auto* sprite = engine::Sprite::create("halves.png");
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->getContentSize(), engine::Size(32, 32));
    sprite->setScale(2);
    sprite->setPosition(100, 100);  // covers 68..132 both ways
    scene->addChild(sprite);
    Image img = frame();
    // The sprite's centre line is y 100, so a picture loaded or drawn upside down would swap the
    // colours of these two probes.
    expectPixel(at(img, 100, 120), 255, 0, 0, "upper half");
    expectPixel(at(img, 100, 80), 0, 255, 0, "lower half");
    expectPixel(at(img, 100, 140), 0, 0, 0, "above");
}

TEST_F(ScenePixels, LabelDrawsTintedGlyphsInsideItsBox) {
    auto* label = engine::Label::createWithTTF("Brindle", "fonts/msyh.ttf", 32);
    label->setColor(Color3(255, 255, 0));
    label->setPosition(100, 200);
    scene->addChild(label);
    Image img = frame();
    const auto& size = label->getContentSize();
    ASSERT_GT(size.width, 40);
    // The box is rebuilt from the label's centre and content size: a width of 120 would give x
    // 40..160.
    int x0 = int(100 - size.width / 2), x1 = int(100 + size.width / 2);
    int y0 = int(200 - size.height / 2), y1 = int(200 + size.height / 2);
    EXPECT_GT(brightPixels(img, x0, y0, x1, y1), 50);
    // Two rows next to the box are left out for rounding. The strips span the full canvas width,
    // so glyphs drawn at the wrong height are caught wherever they are.
    EXPECT_EQ(brightPixels(img, 0, 0, kW, y0 - 2), 0) << "nothing below the label";
    EXPECT_EQ(brightPixels(img, 0, y1 + 2, kW, kH), 0) << "nothing above the label";
    // The brightest glyph pixel is yellow: the tint reached the text.
    Pixel best{0, 0, 0};
    // Ranks pixels by red plus green and ignores blue. An untinted white glyph would reach the
    // same 510 and then fail the check for blue 0.
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            if (Pixel p = at(img, x, y); p.r + p.g > best.r + best.g) best = p;
    expectPixel(best, 255, 255, 0, "glyph colour");
}

TEST_F(ScenePixels, JapaneseAndChineseLabelsShowGlyphs) {
    auto* label = engine::Label::createWithTTF("", "fonts/msyh.ttf", 28);
    label->setPosition(100, 150);
    scene->addChild(label);
    Image empty = frame();
    EXPECT_EQ(brightPixels(empty, 0, 0, kW, kH), 0);
    for (const char* text : {"こんにちは", "记忆训练", "記憶訓練"}) {
        // The same label is reused, so each round also shows that a changed string reaches the
        // next frame.
        label->setString(text);
        Image img = frame();
        // The first check proves the picture changed, the second that enough bright pixels
        // appeared to be glyphs and not a stray dot.
        EXPECT_NE(img.rgba, empty.rgba) << text;
        EXPECT_GT(brightPixels(img, 0, 0, kW, kH), 40) << text;
    }
}

}  // namespace
