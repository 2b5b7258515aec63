// Label text with stb_truetype in the browser, laid out as the desktop's
// SDL_ttf labels are: lines broken on '\n' and at the wrap width, aligned
// per line and as a block, drawn white with alpha coverage. The font size
// is pixels per em and the line skip the font's own, as in SDL_ttf.
// The shipped font holds only the game's own characters; one it lacks (text
// from the network) is measured and drawn by the browser's own fonts on a
// 2D canvas, so it reads as it would on the desktop instead of as a box.
#include <emscripten.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/services.h"
#include "engine_backend/web.h"
#include "line_break.h"
#include "text_sizes.h"

#define STBTT_STATIC
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb_truetype.h>

namespace engine::backend::web {

namespace {

using backend::breakLines;
using backend::kFallbackFont;
using backend::kMaxTextSide;
using backend::looksLikeFontName;
using backend::textPixels;

// How wide the browser's sans-serif draws the code point at `size` pixels
// per em; below 0 where there is no 2D canvas (node).
EM_JS(double, fallbackAdvance, (uint32_t cp, int size), {
    var x = Module.brindleFallbackContext;
    if (x === undefined) {
        var c = null;
        if (typeof OffscreenCanvas !== 'undefined') c = new OffscreenCanvas(1, 1);
        else if (typeof document !== 'undefined') c = document.createElement('canvas');
        x = Module.brindleFallbackContext = c ? c.getContext('2d', {willReadFrequently: true}) : null;
    }
    if (!x) return -1;
    x.font = size + 'px sans-serif';
    return x.measureText(String.fromCodePoint(cp)).width;
});

// The code point's coverage drawn by the browser with the pen `shift`
// pixels into its first pixel: a malloc'd w * h alpha image, and box =
// {w, h, left of the pen's pixel, top above the baseline}. Null when it
// draws nothing.
EM_JS(uint8_t*, fallbackCoverage, (uint32_t cp, int size, double shift, int* box), {
    var x = Module.brindleFallbackContext;
    if (!x) return 0;
    var font = size + 'px sans-serif';
    var text = String.fromCodePoint(cp);
    x.font = font;
    var m = x.measureText(text);
    var left = Math.floor(shift - m.actualBoundingBoxLeft) - 1;
    var right = Math.ceil(shift + m.actualBoundingBoxRight) + 1;
    var top = Math.ceil(m.actualBoundingBoxAscent) + 1;
    var w = right - left, h = top + Math.ceil(m.actualBoundingBoxDescent) + 1;
    if (!(w > 2 && h > 2 && w <= 4096 && h <= 4096)) return 0;
    x.canvas.width = w;
    x.canvas.height = h;
    x.font = font;
    x.fillStyle = '#fff';
    x.textBaseline = 'alphabetic';
    x.fillText(text, shift - left, top);
    var rgba = x.getImageData(0, 0, w, h).data;
    var p = _malloc(w * h);
    for (var i = 0; i < w * h; i++) HEAPU8[p + i] = rgba[i * 4 + 3];
    HEAP32[box >> 2] = w;
    HEAP32[(box >> 2) + 1] = h;
    HEAP32[(box >> 2) + 2] = left;
    HEAP32[(box >> 2) + 3] = top;
    return p;
});

// Pixels per em and code point -> the browser's advance, measured once.
std::map<uint64_t, float>& fallbackAdvances() {
    static std::map<uint64_t, float> advances;
    return advances;
}

// The browser's advance for a character the font lacks; below 0 without a canvas.
float browserAdvance(uint32_t cp, int size) {
    const uint64_t key = (uint64_t(uint32_t(size)) << 32) | cp;
    auto& cache = fallbackAdvances();
    auto found = cache.find(key);
    if (found != cache.end()) return found->second;
    const double measured = fallbackAdvance(cp, size);
    const float advance = std::isfinite(measured) ? float(std::min(measured, double(kMaxTextSide))) : -1.0f;
    return cache[key] = advance;
}


// Decodes the code point at i and moves i past it, by the same steps the
// line breaker counts; a malformed sequence reads as U+FFFD.
uint32_t nextCodePoint(const std::string& s, size_t& i) {
    const size_t n = backend::utf8Step(s.data(), s.size(), i);
    auto c = static_cast<unsigned char>(s[i]);
    uint32_t cp = n == 1 ? (c < 0x80 ? c : 0xFFFD) : n == 2 ? (c & 0x1F) : n == 3 ? (c & 0x0F) : (c & 0x07);
    for (size_t k = 1; k < n; ++k) {
        auto b = static_cast<unsigned char>(s[i + k]);
        cp = (b >> 6) == 0x2 ? (cp << 6) | (b & 0x3F) : 0xFFFD;
    }
    i += n;
    return cp > 0x10FFFF ? 0xFFFD : cp;
}

struct Font {
    std::vector<uint8_t> bytes;
    stbtt_fontinfo info;
};

// One glyph of a line: from the font, or (fallback != 0) the code point
// the browser draws because the font has no glyph for it.
struct Glyph {
    int index;
    float advance;
    uint32_t fallback;
};

// Pastes alpha coverage into the image's alpha channel, keeping the larger value.
void paste(Image& image, const uint8_t* coverage, int w, int h, int ox, int oy) {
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

// One font at one size.
struct Face {
    const stbtt_fontinfo* info;
    int size;
    float scale;
    int ascent, lineSkip;

    Face(const Font& font, int pixels) : info(&font.info), size(pixels) {
        scale = stbtt_ScaleForMappingEmToPixels(info, float(size));
        int a = 0, d = 0, gap = 0;
        stbtt_GetFontVMetrics(info, &a, &d, &gap);
        ascent = int(std::ceil(float(a) * scale));
        lineSkip = std::max(1, int(std::ceil(float(a - d + gap) * scale)));
    }

    // Pen advance of each code point of the line, kerning included; a
    // character the font lacks takes the browser's advance where there is one.
    std::vector<Glyph> glyphs(const std::string& line) const {
        std::vector<Glyph> out;
        int previous = 0;
        for (size_t i = 0; i < line.size();) {
            const uint32_t cp = nextCodePoint(line, i);
            int glyph = stbtt_FindGlyphIndex(info, int(cp));
            if (glyph == 0 && cp >= 0x80) {
                const float advance = browserAdvance(cp, size);
                if (advance >= 0) {
                    out.push_back({0, advance, cp});
                    previous = 0;
                    continue;
                }
            }
            int advance = 0, bearing = 0;
            stbtt_GetGlyphHMetrics(info, glyph, &advance, &bearing);
            float kern = previous ? float(stbtt_GetGlyphKernAdvance(info, previous, glyph)) * scale : 0.0f;
            if (!out.empty()) out.back().advance += kern;
            out.push_back({glyph, float(advance) * scale, 0});
            previous = glyph;
        }
        return out;
    }

    int width(const std::string& line) const {
        float w = 0;
        for (auto& g : glyphs(line)) w += g.advance;
        return int(std::ceil(w - 0.001f));
    }

    // How many code points fit in `wrap` pixels.
    int fitting(const std::string& line, int wrap) const {
        float w = 0;
        int count = 0;
        for (auto& g : glyphs(line)) {
            if (w + g.advance > float(wrap) + 0.001f) break;
            w += g.advance;
            ++count;
        }
        return count;
    }

    void blit(const std::string& line, Image& image, int left, int top) const {
        float pen = float(left);
        const int baseline = top + ascent;
        for (auto& [glyph, advance, fallback] : glyphs(line)) {
            const float shift = pen - std::floor(pen);
            if (fallback) {
                int box[4] = {0, 0, 0, 0};
                if (uint8_t* coverage = fallbackCoverage(fallback, size, shift, box)) {
                    paste(image, coverage, box[0], box[1], int(std::floor(pen)) + box[2], baseline - box[3]);
                    std::free(coverage);
                }
                pen += advance;
                continue;
            }
            int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
            stbtt_GetGlyphBitmapBoxSubpixel(info, glyph, scale, scale, shift, 0, &x0, &y0, &x1, &y1);
            const int w = x1 - x0, h = y1 - y0;
            if (w > 0 && h > 0 && w <= kMaxTextSide && h <= kMaxTextSide) {
                std::vector<uint8_t> coverage(size_t(w) * size_t(h));
                stbtt_MakeGlyphBitmapSubpixel(info, coverage.data(), w, h, w, scale, scale, shift, 0, glyph);
                paste(image, coverage.data(), w, h, int(std::floor(pen)) + x0, baseline + y0);
            }
            pen += advance;
        }
    }
};

class StbRasterizer : public TextRasterizer {
public:
    Image render(const std::string& utf8, const TextStyle& style, float pixelScale) override {
        if (!std::isfinite(pixelScale) || pixelScale <= 0) return {};
        int size = std::min(textPixels(style.fontSize, pixelScale), 1000);
        const Font* font = fontFor(style);
        if (!font || size <= 0) return {};
        Face face(*font, size);

        int wrap = std::min(positive(textPixels(style.maxLineWidth, pixelScale)),
                            positive(textPixels(style.dimensions.width, pixelScale)));
        std::vector<std::string> lines =
            breakLines(utf8, wrap == INT32_MAX ? 0 : wrap, [&face](const char* text, size_t bytes, int width, int& count) {
                count = face.fitting(std::string(text, bytes), width);
                return true;
            });
        std::vector<int> widths;
        int textW = 0;
        for (auto& line : lines) {
            widths.push_back(line.empty() ? 0 : face.width(line));
            textW = std::max(textW, widths.back());
        }
        int textH = int(lines.size()) * face.lineSkip;

        Image image;
        image.width = style.dimensions.width > 0 ? textPixels(style.dimensions.width, pixelScale) : std::min(textW, kMaxTextSide);
        image.height = style.dimensions.height > 0 ? textPixels(style.dimensions.height, pixelScale) : std::min(textH, kMaxTextSide);
        if (!clearTextImage(image)) return {};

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

    std::map<std::string, std::unique_ptr<Font>> fonts_;
};

}  // namespace

std::unique_ptr<TextRasterizer> makeStbRasterizer() { return std::make_unique<StbRasterizer>(); }

}  // namespace engine::backend::web
