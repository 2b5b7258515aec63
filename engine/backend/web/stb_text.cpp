// Label text with stb_truetype in the browser, laid out as the desktop's
// SDL_ttf labels are: lines broken on '\n' and at the wrap width, aligned
// per line and as a block, drawn white with alpha coverage. The font size
// is pixels per em and the line skip the font's own, as in SDL_ttf.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/services.h"
#include "engine_backend/web.h"

#define STBTT_STATIC
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb_truetype.h>

namespace engine::backend::web {

namespace {

// Longest side of a label image; larger labels are cut, not refused (and
// so is the height beyond kMaxImagePixels).
constexpr int kMaxSide = 8192;
constexpr const char* kFallbackFont = "fonts/msyh.ttf";

// Decodes one code point at i and moves i past it; malformed bytes read as
// U+FFFD one byte at a time.
uint32_t nextCodePoint(const std::string& s, size_t& i) {
    auto c = static_cast<unsigned char>(s[i]);
    size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xe ? 3 : (c >> 3) == 0x1e ? 4 : 0;
    if (n == 0 || i + n > s.size()) {
        ++i;
        return 0xFFFD;
    }
    uint32_t cp = n == 1 ? c : n == 2 ? (c & 0x1F) : n == 3 ? (c & 0x0F) : (c & 0x07);
    for (size_t k = 1; k < n; ++k) {
        auto b = static_cast<unsigned char>(s[i + k]);
        if ((b >> 6) != 0x2) {
            ++i;
            return 0xFFFD;
        }
        cp = (cp << 6) | (b & 0x3F);
    }
    i += n;
    return cp;
}

size_t utf8Advance(const std::string& s, int count) {
    size_t i = 0;
    for (int k = 0; k < count && i < s.size(); ++k) nextCodePoint(s, i);
    return i;
}

bool looksLikeFontName(const std::string& name) {
    if (name.empty() || name.find('/') != std::string::npos) return false;
    auto dot = name.rfind('.');
    if (dot == std::string::npos) return true;
    std::string ext = name.substr(dot);
    for (char& c : ext) c = char(std::tolower(static_cast<unsigned char>(c)));
    return ext != ".ttf" && ext != ".ttc" && ext != ".otf";
}

int pixels(float points, float scale) {
    double v = double(points) * double(scale);
    if (!std::isfinite(v) || v <= 0) return 0;
    return int(std::min<double>(std::ceil(v - 0.001), kMaxSide));
}

struct Font {
    std::vector<uint8_t> bytes;
    stbtt_fontinfo info;
};

// One font at one size.
struct Face {
    const stbtt_fontinfo* info;
    float scale;
    int ascent, lineSkip;

    Face(const Font& font, int size) : info(&font.info) {
        scale = stbtt_ScaleForMappingEmToPixels(info, float(size));
        int a = 0, d = 0, gap = 0;
        stbtt_GetFontVMetrics(info, &a, &d, &gap);
        ascent = int(std::ceil(float(a) * scale));
        lineSkip = std::max(1, int(std::ceil(float(a - d + gap) * scale)));
    }

    // Pen advance of each code point of the line, kerning included.
    std::vector<std::pair<int, float>> glyphs(const std::string& line) const {
        std::vector<std::pair<int, float>> out;
        int previous = 0;
        for (size_t i = 0; i < line.size();) {
            int glyph = stbtt_FindGlyphIndex(info, int(nextCodePoint(line, i)));
            int advance = 0, bearing = 0;
            stbtt_GetGlyphHMetrics(info, glyph, &advance, &bearing);
            float kern = previous ? float(stbtt_GetGlyphKernAdvance(info, previous, glyph)) * scale : 0.0f;
            if (!out.empty()) out.back().second += kern;
            out.push_back({glyph, float(advance) * scale});
            previous = glyph;
        }
        return out;
    }

    int width(const std::string& line) const {
        float w = 0;
        for (auto& g : glyphs(line)) w += g.second;
        return int(std::ceil(w - 0.001f));
    }

    // How many code points fit in `wrap` pixels.
    int fitting(const std::string& line, int wrap) const {
        float w = 0;
        int count = 0;
        for (auto& g : glyphs(line)) {
            if (w + g.second > float(wrap) + 0.001f) break;
            w += g.second;
            ++count;
        }
        return count;
    }

    void blit(const std::string& line, Image& image, int left, int top) const {
        float pen = float(left);
        const int baseline = top + ascent;
        for (auto& [glyph, advance] : glyphs(line)) {
            const float shift = pen - std::floor(pen);
            int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
            stbtt_GetGlyphBitmapBoxSubpixel(info, glyph, scale, scale, shift, 0, &x0, &y0, &x1, &y1);
            const int w = x1 - x0, h = y1 - y0;
            if (w > 0 && h > 0 && w <= kMaxSide && h <= kMaxSide) {
                std::vector<uint8_t> coverage(size_t(w) * size_t(h));
                stbtt_MakeGlyphBitmapSubpixel(info, coverage.data(), w, h, w, scale, scale, shift, 0, glyph);
                const int ox = int(std::floor(pen)) + x0, oy = baseline + y0;
                for (int y = 0; y < h; ++y) {
                    const int ty = oy + y;
                    if (ty < 0 || ty >= image.height) continue;
                    uint8_t* row = image.rgba.data() + size_t(ty) * size_t(image.width) * 4 + 3;
                    for (int x = std::max(0, -ox); x < w && ox + x < image.width; ++x) {
                        uint8_t& a = row[size_t(ox + x) * 4];
                        a = std::max(a, coverage[size_t(y) * size_t(w) + size_t(x)]);
                    }
                }
            }
            pen += advance;
        }
    }
};

class StbRasterizer : public TextRasterizer {
public:
    Image render(const std::string& utf8, const TextStyle& style, float pixelScale) override {
        if (!std::isfinite(pixelScale) || pixelScale <= 0) return {};
        int size = std::min(pixels(style.fontSize, pixelScale), 1000);
        const Font* font = fontFor(style);
        if (!font || size <= 0) return {};
        Face face(*font, size);

        int wrap = std::min(positive(pixels(style.maxLineWidth, pixelScale)),
                            positive(pixels(style.dimensions.width, pixelScale)));
        std::vector<std::string> lines = layout(face, utf8, wrap == INT32_MAX ? 0 : wrap);
        std::vector<int> widths;
        int textW = 0;
        for (auto& line : lines) {
            widths.push_back(line.empty() ? 0 : face.width(line));
            textW = std::max(textW, widths.back());
        }
        int textH = int(lines.size()) * face.lineSkip;

        Image image;
        image.width = style.dimensions.width > 0 ? pixels(style.dimensions.width, pixelScale) : std::min(textW, kMaxSide);
        image.height = style.dimensions.height > 0 ? pixels(style.dimensions.height, pixelScale) : std::min(textH, kMaxSide);
        if (image.width <= 0 || image.height <= 0) return {};
        if (int64_t(image.width) * image.height > kMaxImagePixels) image.height = int(kMaxImagePixels / image.width);
        const size_t pixelCount = size_t(image.width) * size_t(image.height);
        image.rgba.resize(pixelCount * 4);
        static const uint8_t clearWhite[4] = {255, 255, 255, 0};
        for (size_t i = 0; i < pixelCount; ++i) std::memcpy(image.rgba.data() + i * 4, clearWhite, 4);

        int top = 0;
        if (style.vAlign == TextVAlign::Center) top = (image.height - textH) / 2;
        else if (style.vAlign == TextVAlign::Bottom) top = image.height - textH;
        for (size_t i = 0; i < lines.size(); ++i) {
            if (lines[i].empty()) continue;
            int left = 0;
            if (style.hAlign == TextHAlign::Center) left = (image.width - widths[i]) / 2;
            else if (style.hAlign == TextHAlign::Right) left = image.width - widths[i];
            face.blit(lines[i], image, left, top + int(i) * face.lineSkip);
        }
        return image;
    }

private:
    static int positive(int v) { return v > 0 ? v : INT32_MAX; }

    const Font* fontFor(const TextStyle& style) {
        auto& files = FileUtils::instance();
        std::string path = files.fullPathForFilename(style.fontFile);
        if (path.empty() && looksLikeFontName(style.fontFile)) path = files.fullPathForFilename(kFallbackFont);
        if (path.empty()) return nullptr;
        auto found = fonts_.find(path);
        if (found != fonts_.end()) return found->second.get();
        // A file that fails to load is remembered too, so it is not retried every frame.
        auto font = std::make_unique<Font>();
        font->bytes = files.getDataFromFile(path);
        const int offset = font->bytes.empty() ? -1 : stbtt_GetFontOffsetForIndex(font->bytes.data(), 0);
        if (offset < 0 || !stbtt_InitFont(&font->info, font->bytes.data(), offset)) font.reset();
        return (fonts_[path] = std::move(font)).get();
    }

    // Splits on '\n', then breaks each paragraph to fit wrap pixels (0: no
    // wrapping): at the last space that fits, else between characters.
    static std::vector<std::string> layout(const Face& face, const std::string& text, int wrap) {
        std::vector<std::string> lines;
        size_t start = 0;
        while (true) {
            size_t end = text.find('\n', start);
            std::string paragraph = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
            if (!paragraph.empty() && paragraph.back() == '\r') paragraph.pop_back();
            breakParagraph(face, paragraph, wrap, lines);
            if (end == std::string::npos) break;
            start = end + 1;
        }
        return lines;
    }

    static void breakParagraph(const Face& face, std::string rest, int wrap, std::vector<std::string>& lines) {
        while (true) {
            int count = wrap > 0 && !rest.empty() ? face.fitting(rest, wrap) : 0;
            if (wrap <= 0 || rest.empty() || utf8Advance(rest, count) >= rest.size()) {
                lines.push_back(rest);
                return;
            }
            size_t fit = utf8Advance(rest, std::max(count, 1));
            size_t space = rest.rfind(' ', fit);
            size_t cut = fit, next = fit;
            if (space != std::string::npos && space > 0 && space <= fit) {
                cut = space;
                next = space + 1;
            }
            lines.push_back(rest.substr(0, cut));
            rest.erase(0, next);
            while (!rest.empty() && rest.front() == ' ') rest.erase(0, 1);
            if (rest.empty()) return;
        }
    }

    std::map<std::string, std::unique_ptr<Font>> fonts_;
};

}  // namespace

std::unique_ptr<TextRasterizer> makeStbRasterizer() { return std::make_unique<StbRasterizer>(); }

}  // namespace engine::backend::web
