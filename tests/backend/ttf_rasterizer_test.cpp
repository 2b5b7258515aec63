// Text rasterizing with the game's CJK font: glyphs for every script the
// game shows, line breaks, wrapping, alignment, and fonts that are missing.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/services.h"
#ifdef __EMSCRIPTEN__
#include "engine_backend/web.h"
#else
#include "engine_backend/backend.h"
#endif

namespace {

using engine::Image;
using engine::TextHAlign;
using engine::TextStyle;
using engine::TextVAlign;

// The tests render strings through one rasterizer and judge the images by size, by raw pixels, or
// by the ink box gathered here. coverage() fills the box from pixels that are at least half
// opaque, and the fixture supplies the rasterizer and a default style that each test adjusts.
// Expected sizes are measured from a short reference render, so they do not depend on the font's
// exact metrics.
struct Coverage {
    long pixels = 0;
    // The limits start beyond both ends so that the first pixel found sets all four. With no pixel
    // found they keep these values and the centres mean nothing.
    int minX = 1 << 30, maxX = -1, minY = 1 << 30, maxY = -1;
    double centreX() const { return (minX + maxX) / 2.0; }
    double centreY() const { return (minY + maxY) / 2.0; }
};

// Where the glyphs are (rows top to bottom); also checks the colour is white.
Coverage coverage(const Image& img) {
    Coverage c;
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x) {
            const uint8_t* p = &img.rgba[(size_t(y) * img.width + x) * 4];
            // Checked before the alpha test, so transparent pixels must be white as well: the
            // shape of the glyphs is in the alpha channel alone.
            EXPECT_TRUE(p[0] == 255 && p[1] == 255 && p[2] == 255) << "text is white";
            // Fainter pixels are the soft edges of glyphs and would widen the box by a pixel or
            // so.
            if (p[3] < 128) continue;
            ++c.pixels;
            c.minX = std::min(c.minX, x);
            c.maxX = std::max(c.maxX, x);
            c.minY = std::min(c.minY, y);
            c.maxY = std::max(c.maxY, y);
        }
    return c;
}

class TtfTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::FileUtils::instance().setSearchPaths({BRINDLE_ASSETS_DIR});
        // Stops here when the font is not in the assets folder, and names the target that puts it
        // there, so the tests do not fail one by one on empty images.
        ASSERT_TRUE(engine::FileUtils::instance().isFileExist("fonts/msyh.ttf")) << "build target brindle_assets";
#ifdef __EMSCRIPTEN__
        // The browser's rasterizer lays text out as the desktop's does.
        text = engine::backend::web::makeStbRasterizer();
#else
        text = engine::backend::makeTtfRasterizer();
#endif
        ASSERT_TRUE(text);
    }
    static TextStyle style(float size = 24) {
        TextStyle s;
        s.fontFile = "fonts/msyh.ttf";
        s.fontSize = size;
        return s;
    }
    Image render(const std::string& s, const TextStyle& st, float scale = 1) { return text->render(s, st, scale); }
    std::unique_ptr<engine::TextRasterizer> text;
};

TEST_F(TtfTest, EveryScriptGetsItsOwnGlyphs) {
    // Distinct strings must give distinct pictures: a font without the
    // script would draw the same empty boxes for both.
    struct Case {
        const char* script;
        const char* a;
        const char* b;
    } cases[] = {
        {"Latin", "Order", "Matrix"},
        {"Japanese", "こんにちは", "ありがとう"},
        {"Chinese", "你好世界", "记忆训练"},
        {"Traditional Chinese", "記憶訓練", "設定時間"},
    };
    // Within a script both strings must leave ink and must differ. The ink check comes first
    // because two unlike but blank images would also satisfy the comparison.
    for (const auto& c : cases) {
        Image a = render(c.a, style()), b = render(c.b, style());
        ASSERT_FALSE(a.empty()) << c.script;
        ASSERT_FALSE(b.empty()) << c.script;
        EXPECT_GT(coverage(a).pixels, 20) << c.script;
        EXPECT_GT(coverage(b).pixels, 20) << c.script;
        EXPECT_NE(a.rgba, b.rgba) << c.script;
    }
}

TEST_F(TtfTest, PixelScaleAndLineBreaksSizeTheImage) {
    Image one = render("Ab", style());
    Image twice = render("Ab", style(), 2);
    // Doubling the scale need not double the size exactly, as glyph metrics are rounded at each
    // scale, so four pixels of slack are allowed.
    EXPECT_NEAR(twice.width, one.width * 2, 4);
    EXPECT_NEAR(twice.height, one.height * 2, 4);
    Image lines = render("Ab\nAb\nAb", style());
    EXPECT_EQ(lines.width, one.width);
    // Equal lines stack with no extra spacing, so three lines are exactly three times the height
    // of one.
    EXPECT_EQ(lines.height, one.height * 3);
    Image crlf = render("Ab\r\nAb", style());
    // A carriage return that was drawn or given an advance would make the line wider than the
    // plain one.
    EXPECT_EQ(crlf.width, one.width);
}

TEST_F(TtfTest, LongTextWrapsAtTheWidth) {
    // A width of 0 sets no limit. With both set the smaller applies, so 200 and 120 wrap at 120.
    struct Case {
        const char* what;
        std::string text;
        float maxLineWidth, dimsWidth;
    } cases[] = {
        {"words at maxLineWidth", "tap the same cells in the same order", 120, 0},
        {"words at the dimensions", "tap the same cells in the same order", 0, 120},
        {"the smaller of the two", "tap the same cells in the same order", 200, 120},
        {"Chinese without spaces", "记忆训练记忆训练记忆训练记忆训练", 100, 0},
        {"one word wider than the line", "Supercalifragilistic", 40, 0},
    };
    const int lineHeight = render("Ab", style()).height;
    for (const auto& c : cases) {
        TextStyle st = style();
        st.maxLineWidth = c.maxLineWidth;
        st.dimensions = {c.dimsWidth, 0};
        Image img = render(c.text, st);
        ASSERT_FALSE(img.empty()) << c.what;
        // Two lines is the least that proves a wrap happened. The Chinese text and the single long
        // word have no spaces, so they must break between characters.
        EXPECT_GE(img.height, lineHeight * 2) << c.what;
        // 120 is the widest limit that applies in the table, so one bound serves all the cases.
        EXPECT_LE(coverage(img).maxX, 120) << c.what;
        if (c.dimsWidth > 0) {
            // A box width fixes the image width, however short the wrapped lines turn out.
            EXPECT_EQ(img.width, int(c.dimsWidth)) << c.what;
        }
    }
}

TEST_F(TtfTest, AlignmentPlacesTheTextInItsBox) {
    struct Case {
        TextHAlign h;
        TextVAlign v;
        double x, y;  // expected centre as a fraction of the box
    } cases[] = {
        {TextHAlign::Left, TextVAlign::Top, 0.1, 0.1},
        {TextHAlign::Center, TextVAlign::Center, 0.5, 0.5},
        {TextHAlign::Right, TextVAlign::Bottom, 0.9, 0.9},
    };
    for (const auto& c : cases) {
        TextStyle st = style(20);
        st.dimensions = {300, 200};
        st.hAlign = c.h;
        st.vAlign = c.v;
        // The box is in unscaled units, so 300 by 200 at scale 2 gives 600 by 400 pixels.
        Image img = render("II", st, 2);
        ASSERT_EQ(img.width, 600);
        ASSERT_EQ(img.height, 400);
        Coverage cov = coverage(img);
        // Dividing by the image size makes the check independent of scale. With a slack of 0.1,
        // the centre of left-aligned text may lie in the first fifth of the width, up to pixel 120
        // of 600.
        EXPECT_NEAR(cov.centreX() / img.width, c.x, 0.1) << int(c.h);
        EXPECT_NEAR(cov.centreY() / img.height, c.y, 0.1) << int(c.v);
    }
    // Each line is aligned on its own.
    TextStyle st = style();
    st.dimensions = {300, 100};
    st.hAlign = TextHAlign::Right;
    Image img = render("I\nIIIIIIII", st);
    int lineHeight = render("I", style()).height;
    Image firstLine;
    firstLine.width = img.width;
    firstLine.height = lineHeight;
    // Copies the top lineHeight rows, at four bytes per pixel, so the second line cannot affect
    // the result. This relies on the text starting at the top of the box.
    firstLine.rgba.assign(img.rgba.begin(), img.rgba.begin() + long(img.width) * lineHeight * 4);
    // If the two lines were aligned as one block, the single letter would start at the left end of
    // the longer line. Aligned by itself it falls within the last 50 of 300 pixels.
    EXPECT_GT(coverage(firstLine).minX, 250);
}

TEST_F(TtfTest, MissingFontsAndBadSizesGiveEmptyImages) {
    TextStyle missing = style();
    missing.fontFile = "fonts/none.ttf";
    EXPECT_TRUE(render("abc", missing).empty());
    TextStyle notAFont = style();
    // The name leads to a text file, so this case is about data that does not parse as a font and
    // not about a failed lookup.
    notAFont.fontFile = "en.lproj/Localizable.strings";
    EXPECT_TRUE(render("abc", notAFont).empty());
    TextStyle noName = style();
    noName.fontFile = "";
    EXPECT_TRUE(render("abc", noName).empty());
    // NaN compares false with everything, so a plain "size <= 0" test would let it through. It
    // needs its own case here and for the scale.
    for (float size : {0.0f, -3.0f, std::nanf("")}) EXPECT_TRUE(render("abc", style(size)).empty()) << size;
    for (float scale : {0.0f, -1.0f, std::nanf("")}) EXPECT_TRUE(render("abc", style(), scale).empty()) << scale;
    EXPECT_TRUE(render("", style()).empty());
}

TEST_F(TtfTest, SystemFontNameFallsBackToTheGameFont) {
    TextStyle arial = style();
    arial.fontFile = "Arial";
    Image img = render("设置", arial);
    // A bare font name is replaced by the game's font, unlike the path to a missing file, which
    // gives an empty image. The ink check that follows rules out two empty images being equal.
    EXPECT_EQ(img.rgba, render("设置", style()).rgba);
    EXPECT_GT(coverage(img).pixels, 20);
}

TEST_F(TtfTest, OddInputStaysBounded) {
    TextStyle huge = style();
    huge.dimensions = {1e9f, 1e9f};
    Image big = render("x", huge);
    // The product is taken in 64 bits because two large int sides could overflow before the
    // comparison.
    EXPECT_LE(int64_t(big.width) * big.height, engine::kMaxImagePixels);
    EXPECT_EQ(big.rgba.size(), size_t(big.width) * big.height * 4);
    // Broken UTF-8 and control bytes neither crash nor hang.
    Image broken = render("ab\xff\xfe\xc3(\x01z", style());
    // The bytes ff and fe never occur in UTF-8, and c3 needs a continuation byte but is followed
    // by a bracket. Whatever is drawn for them, the buffer must match the stated size.
    EXPECT_EQ(broken.rgba.size(), size_t(broken.width) * broken.height * 4);
    TextStyle narrow = style();
    narrow.maxLineWidth = 1;
    Image tall = render("abc def", narrow);
    // No glyph fits in a width of 1, so each line takes one character anyway. The six letters of
    // "abc def" then need at least six lines.
    EXPECT_GE(tall.height, render("a", style()).height * 6);
}

// Thousands of lines in a small box: the lines that land in it are drawn,
// wherever the alignment puts them.
TEST_F(TtfTest, LongTextInASmallBoxShowsItsVisibleLines) {
    // One unbroken run of digits, so the wrapping has to split it by characters into far more
    // lines than the box can hold.
    const std::string longText(30000, '8');
    for (TextVAlign v : {TextVAlign::Top, TextVAlign::Center, TextVAlign::Bottom}) {
        TextStyle badge = style();
        badge.dimensions = {64, 64};
        badge.vAlign = v;
        Image img = render(longText, badge);
        ASSERT_EQ(img.width, 64) << int(v);
        ASSERT_EQ(img.height, 64) << int(v);
        Coverage cov = coverage(img);
        // The text overflows the 64-pixel box under all three alignments, so ink must reach both
        // the top quarter and the bottom quarter. A box filled from one end only would fail one of
        // the two checks.
        EXPECT_LE(cov.minY, 16) << int(v);
        EXPECT_GE(cov.maxY, 48) << int(v);
    }
    // Without a box the picture is capped, and only the lines in it are measured.
    TextStyle column = style();
    column.maxLineWidth = 40;
    Image tall = render(longText, column);
    // The wrapped column would be much taller than this, so the height ends exactly at the cap.
    // The check after it makes sure the capped picture is not blank.
    EXPECT_EQ(tall.height, 8192);
    EXPECT_GT(coverage(tall).pixels, 0);
}

}  // namespace
