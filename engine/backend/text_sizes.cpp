// Font names and pixel sizes shared by the text rasterizers.
#include "text_sizes.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>

#include "engine/services.h"

namespace engine::backend {

bool looksLikeFontName(const std::string& name) {
    // An empty name or a path is never a system font name, so fontFor uses its fallback for
    // neither.
    if (name.empty() || name.find('/') != std::string::npos) return false;
    auto dot = name.rfind('.');
    if (dot == std::string::npos) return true;
    std::string ext = name.substr(dot);
    for (char& c : ext) c = char(std::tolower(static_cast<unsigned char>(c)));
    // Only these three endings, in any letter case, mark a file: "Title.TTF" is a file, while
    // "Arial.Bold" still counts as a name.
    return ext != ".ttf" && ext != ".ttc" && ext != ".otf";
}

int textPixels(float points, float scale) {
    double v = double(points) * double(scale);
    if (!std::isfinite(v) || v <= 0) return 0;
    // The slack absorbs float error: 24.0005 stays 24, while 24.01 becomes 25. The cap applies
    // before the cast, so a huge size cannot overflow int.
    return int(std::min<double>(std::ceil(v - 0.001), kMaxTextSide));
}

bool clearTextImage(Image& image) {
    if (image.width <= 0 || image.height <= 0) return false;
    // The product is taken in 64 bits, since two large sides can overflow int.
    if (int64_t(image.width) * image.height > kMaxImagePixels) image.height = int(kMaxImagePixels / image.width);
    // Four-byte copies let the compiler fill it in wide stores.
    const size_t pixelCount = size_t(image.width) * size_t(image.height);
    image.rgba.resize(pixelCount * 4);
    static const uint8_t clearWhite[4] = {255, 255, 255, 0};
    uint8_t* out = image.rgba.data();
    for (size_t i = 0; i < pixelCount; ++i) std::memcpy(out + i * 4, clearWhite, 4);
    return true;
}

}  // namespace engine::backend
