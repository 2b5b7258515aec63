// The browser build ships a subset of the game's font: it must hold every
// character of the shipped string files and printable ASCII, and text from
// elsewhere (the feed) that it lacks draws the font's missing-glyph box.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "engine/services.h"
#include "engine_backend/web.h"

#define STBTT_STATIC
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb_truetype.h>

namespace {

namespace fs = std::filesystem;

std::string readAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The code points of well-formed UTF-8 text.
std::set<uint32_t> codePoints(const std::string& s) {
    std::set<uint32_t> out;
    for (size_t i = 0; i < s.size();) {
        auto c = static_cast<unsigned char>(s[i]);
        int n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xe ? 3 : 4;
        uint32_t cp = n == 1 ? c : n == 2 ? (c & 0x1F) : n == 3 ? (c & 0x0F) : (c & 0x07);
        for (int k = 1; k < n; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + size_t(k)]) & 0x3F);
        out.insert(cp);
        i += size_t(n);
    }
    return out;
}

TEST(SubsetFont, HoldsEveryShippedCharacterAndAscii) {
    const std::string font = readAll(fs::path(BRINDLE_ASSETS_DIR) / "fonts" / "msyh.ttf");
    ASSERT_FALSE(font.empty());
    const auto* bytes = reinterpret_cast<const unsigned char*>(font.data());
    stbtt_fontinfo info;
    ASSERT_TRUE(stbtt_InitFont(&info, bytes, stbtt_GetFontOffsetForIndex(bytes, 0)));
    std::set<uint32_t> wanted;
    for (uint32_t c = 0x20; c < 0x7F; ++c) wanted.insert(c);
    int files = 0;
    for (auto& entry : fs::directory_iterator(fs::path(BRINDLE_SOURCE_DIR) / "assets")) {
        const fs::path strings = entry.path() / "Localizable.strings";
        if (!fs::exists(strings)) continue;
        ++files;
        for (uint32_t c : codePoints(readAll(strings)))
            if (c >= 0x20) wanted.insert(c);
    }
    EXPECT_EQ(files, 4);
    std::vector<uint32_t> missing;
    for (uint32_t c : wanted)
        if (stbtt_FindGlyphIndex(&info, int(c)) == 0) missing.push_back(c);
    EXPECT_TRUE(missing.empty()) << missing.size() << " characters have no glyph, the first U+" << std::hex
                                 << (missing.empty() ? 0 : missing.front());
    // Far smaller than the whole font, or the subset step did not run.
    EXPECT_LT(font.size(), 200u * 1024);
}

TEST(SubsetFont, AMissingCharacterDrawsTheMissingGlyphBox) {
    engine::FileUtils::instance().setSearchPaths({BRINDLE_ASSETS_DIR});
    auto text = engine::backend::web::makeStbRasterizer();
    engine::TextStyle style;
    style.fontFile = "fonts/msyh.ttf";
    style.fontSize = 40;
    // Two characters no shipped text uses: the same box for both.
    engine::Image a = text->render("\xE9\xBE\x98", style, 1), b = text->render("\xE4\xB6\xB5", style, 1);
    ASSERT_FALSE(a.empty());
    EXPECT_EQ(a.rgba, b.rgba);
    long covered = 0;
    for (size_t i = 3; i < a.rgba.size(); i += 4) covered += a.rgba[i] > 128;
    EXPECT_GT(covered, 40) << "the box is drawn, not left blank";
    // The characters around it keep their own glyphs and places.
    EXPECT_GT(text->render("A\xE9\xBE\x98" "B", style, 1).width, text->render("AB", style, 1).width);
}

}  // namespace
