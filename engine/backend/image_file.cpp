// The image codecs' shared checks and file writing.
#include "image_file.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "engine/services.h"

namespace engine::backend {

// The signs are tested first, so the division never meets a zero height. Rounding down changes no
// answer, since the width is a whole number too.
bool decodableSize(const ImageHeader& header) {
    // Divided, not multiplied: a header may declare two sizes whose product
    // does not fit in 64 bits.
    return header.width > 0 && header.height > 0 && header.width <= kMaxImagePixels / header.height;
}

namespace {

// The suffix must be in lower case; only ASCII letters of s are folded, whatever the locale.
bool endsWith(const std::string& s, const char* suffix) {
    size_t n = std::strlen(suffix);
    if (s.size() < n) return false;
    for (size_t i = 0; i < n; ++i) {
        char c = s[s.size() - n + i];
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
        if (c != suffix[i]) return false;
    }
    return true;
}

}  // namespace

ImageFileFormat writableFormat(const Image& image, const std::string& path) {
    if (image.empty() || image.rgba.size() < size_t(image.width) * size_t(image.height) * 4) return ImageFileFormat::None;
    // A width of 536870911 gives rows of 2147483644 bytes and passes; one more gives 2147483648,
    // too large for an int.
    if (int64_t(image.width) * 4 > INT32_MAX) return ImageFileFormat::None;
    if (endsWith(path, ".png")) return ImageFileFormat::Png;
    if (endsWith(path, ".jpg") || endsWith(path, ".jpeg")) return ImageFileFormat::Jpeg;
    return ImageFileFormat::None;
}

bool writeWholeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // The call comes before "&& ok" so that flush and close run even after a short write, and an
    // error first reported here still gives false.
    ok = std::fflush(f) == 0 && ok;
    ok = std::fclose(f) == 0 && ok;
    return ok;
}

}  // namespace engine::backend
