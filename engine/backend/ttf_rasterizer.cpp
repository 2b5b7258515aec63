// Label text with SDL_ttf: lines broken on '\n' and at the wrap width,
// aligned per line and as a block, drawn white with alpha coverage.
#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/services.h"
#include "engine_backend/backend.h"
#include "line_break.h"
#include "text_sizes.h"

namespace engine::backend {

namespace {

// SDL_ttf measures a terminated string, so the window is copied first.
bool measure(TTF_Font* font, std::string& window, const char* bytes, size_t size, int width, int& count) {
    // The caller's buffer is reused, so repeated measuring seldom allocates.
    window.assign(bytes, size);
    int extent = 0;
    // SDL_ttf returns 0 on success. count then holds how many characters, not bytes, fit in width.
    return TTF_MeasureUTF8(font, window.c_str(), width, &extent, &count) == 0;
}

// Owns the fonts it opens and one TTF_Init, which makeTtfRasterizer must have made before
// constructing it.
class TtfRasterizer : public TextRasterizer {
public:
    ~TtfRasterizer() override {
        // Fonts must close before TTF_Quit takes the library down. Null entries stand for files
        // that failed to open.
        for (auto& [key, font] : fonts_)
            if (font) TTF_CloseFont(font);
        TTF_Quit();
    }

    // Lays out the lines, places the block, measures the visible lines, then draws them. The order
    // matters: an unset width comes from the measured lines, and the pixels can only be made once
    // both sides are known.
    Image render(const std::string& utf8, const TextStyle& style, float pixelScale) override {
        if (!std::isfinite(pixelScale) || pixelScale <= 0) return {};
        TTF_Font* font = fontFor(style, pixelScale);
        if (!font) return {};

        // The tighter limit wins: 300 and 200 pixels wrap at 200. With neither set both are
        // INT32_MAX, and layout gets 0.
        int wrap = std::min(positive(textPixels(style.maxLineWidth, pixelScale)),
                            positive(textPixels(style.dimensions.width, pixelScale)));
        std::vector<std::string> lines = layout(font, utf8, wrap == INT32_MAX ? 0 : wrap);
        // At least 1, because the line range below divides by it.
        int lineSkip = std::max(1, TTF_FontLineSkip(font));
        const int textH = int(std::min<int64_t>(int64_t(lines.size()) * lineSkip, INT32_MAX));

        Image image;
        image.height = style.dimensions.height > 0 ? textPixels(style.dimensions.height, pixelScale) : std::min(textH, kMaxTextSide);
        int top = 0;
        // Text taller than the image gives a negative top: 100 pixels of text centred in 40 starts
        // at -30.
        if (style.vAlign == TextVAlign::Center) top = (image.height - textH) / 2;
        else if (style.vAlign == TextVAlign::Bottom) top = image.height - textH;
        // Only lines that land in the image are measured and drawn: a long
        // text in a small box costs its layout, not a picture of every line.
        const size_t first = top >= 0 ? 0 : size_t(-int64_t(top) / lineSkip);
        const size_t last = std::min(lines.size(), size_t((int64_t(image.height) - top + lineSkip - 1) / lineSkip));
        std::vector<int> widths(lines.size(), 0);
        int textW = 0;
        for (size_t i = first; i < last; ++i) {
            int w = 0, h = 0;
            if (!lines[i].empty()) TTF_SizeUTF8(font, lines[i].c_str(), &w, &h);
            widths[i] = w;
            textW = std::max(textW, w);
        }
        // Without a set width the image is as wide as its widest visible line; lines outside the
        // range still have width 0.
        image.width = style.dimensions.width > 0 ? textPixels(style.dimensions.width, pixelScale) : std::min(textW, kMaxTextSide);
        // This may lower image.height after the lines were placed; blit tests rows against the
        // final height.
        if (!clearTextImage(image)) return {};

        for (size_t i = first; i < last; ++i) {
            if (lines[i].empty()) continue;
            int left = 0;
            // A line wider than the image gets a negative left here, and blit cuts off what hangs
            // over.
            if (style.hAlign == TextHAlign::Center) left = (image.width - widths[i]) / 2;
            else if (style.hAlign == TextHAlign::Right) left = image.width - widths[i];
            blit(font, lines[i], image, left, top + int(i) * lineSkip);
        }
        return image;
    }

private:
    // Turns "no limit" into the largest int, so std::min picks the other one.
    static int positive(int v) { return v > 0 ? v : INT32_MAX; }

    // Finds or opens the font for a style. The cache key is the resolved path and pixel size, so
    // styles that come to the same file and size share one font. The cache keeps ownership;
    // callers must not close the result.
    TTF_Font* fontFor(const TextStyle& style, float pixelScale) {
        int size = textPixels(style.fontSize, pixelScale);
        if (size <= 0) return nullptr;
        size = std::min(size, 1000);
        auto& files = FileUtils::instance();
        std::string path = files.fullPathForFilename(style.fontFile);
        // Only a system font name falls back to the game's font; a missing font file draws
        // nothing.
        if (path.empty() && looksLikeFontName(style.fontFile)) path = files.fullPathForFilename(kFallbackFont);
        if (path.empty()) return nullptr;
        auto key = std::make_pair(path, size);
        auto found = fonts_.find(key);
        if (found != fonts_.end()) return found->second;
        // A file that fails to open is remembered too, so it is not retried every frame.
        TTF_Font* font = TTF_OpenFont(path.c_str(), size);
        fonts_[key] = font;
        return font;
    }

    static std::vector<std::string> layout(TTF_Font* font, const std::string& text, int wrap) {
        std::string window;
        // The lambda borrows font and window by reference, so it must not outlive this call.
        return breakLines(text, wrap, [&](const char* bytes, size_t size, int width, int& count) {
            return measure(font, window, bytes, size, width, count);
        });
    }

    static void blit(TTF_Font* font, const std::string& line, Image& image, int left, int top) {
        SDL_Surface* glyphs = TTF_RenderUTF8_Blended(font, line.c_str(), SDL_Color{255, 255, 255, 255});
        if (!glyphs) return;
        // Blended text comes as ARGB8888; only another format needs converting.
        SDL_Surface* argb = glyphs;
        // Conversion makes a second surface, so the first is freed at once and only argb is left
        // to release.
        if (glyphs->format->format != SDL_PIXELFORMAT_ARGB8888) {
            argb = SDL_ConvertSurfaceFormat(glyphs, SDL_PIXELFORMAT_ARGB8888, 0);
            SDL_FreeSurface(glyphs);
            if (!argb) return;
        }
        if (SDL_LockSurface(argb) == 0) {
            // Clip once per line instead of testing every pixel.
            const int x0 = std::max(0, -left), x1 = std::min(argb->w, image.width - left);
            // For a 30-pixel line at left -5 in an image 20 wide, x runs from 5 to 24 and lands on
            // columns 0 to 19.
            for (int y = 0; y < argb->h && x0 < x1; ++y) {
                int ty = top + y;
                if (ty < 0 || ty >= image.height) continue;
                // Pitch is in bytes and may include padding, so the row is found before casting to
                // pixels.
                auto* src = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(argb->pixels) +
                                                              size_t(argb->pitch) * size_t(y));
                // The extra 3 points at the alpha byte; the white colour bytes are left as
                // clearTextImage set them.
                uint8_t* row = image.rgba.data() + size_t(ty) * size_t(image.width) * 4 + 3;
                for (int x = x0; x < x1; ++x) {
                    uint8_t& a = row[size_t(left + x) * 4];
                    // Glyph surfaces of neighbouring lines can overlap, so the stronger coverage
                    // is kept instead of overwritten.
                    a = std::max(a, uint8_t(src[x] >> 24));
                }
            }
            SDL_UnlockSurface(argb);
        }
        SDL_FreeSurface(argb);
    }

    std::map<std::pair<std::string, int>, TTF_Font*> fonts_;
};

}  // namespace

// Returns a measuring function that keeps its font open, or null when SDL_ttf or the font cannot
// be opened.
FitMeasure fontFitMeasure(const std::string& fontPath, int pixelSize) {
    if (TTF_Init() != 0) return nullptr;
    TTF_Font* opened = TTF_OpenFont(fontPath.c_str(), pixelSize);
    if (!opened) {
        TTF_Quit();
        return nullptr;
    }
    // Runs when the last copy of the returned function goes, closing the font before giving back
    // this call's TTF_Init.
    std::shared_ptr<TTF_Font> font(opened, [](TTF_Font* f) {
        TTF_CloseFont(f);
        TTF_Quit();
    });
    // Copies of the function share this buffer, so they must not run at the same time.
    auto window = std::make_shared<std::string>();
    return [font, window](const char* bytes, size_t size, int width, int& count) {
        return measure(font.get(), *window, bytes, size, width, count);
    };
}

// The rasterizer's destructor makes the matching TTF_Quit.
std::unique_ptr<TextRasterizer> makeTtfRasterizer() {
    if (TTF_Init() != 0) return nullptr;
    return std::make_unique<TtfRasterizer>();
}

}  // namespace engine::backend
