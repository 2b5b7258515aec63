// PNG and JPEG decoding and writing with stb_image in the browser. Sizes
// are checked from the file's own header before the decoder sees it, as on
// desktop, and files are encoded in memory first so a failed write is never
// reported as success.
#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/services.h"
#include "image_file.h"

#define STBI_NO_STDIO
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>
#define STBI_WRITE_NO_STDIO
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

namespace engine {

namespace {

void appendBytes(void* context, void* data, int size) {
    auto* out = static_cast<std::vector<uint8_t>*>(context);
    auto* bytes = static_cast<const uint8_t*>(data);
    out->insert(out->end(), bytes, bytes + size);
}

uint32_t be32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }

// stb_image does not check the zlib stream's Adler-32, which the desktop's
// libpng refuses a damaged file by. The IDAT data is inflated once more and
// its check value compared. The chunk layout up to IEND has been checked
// already; what follows IEND is anyone's bytes and is not read.
bool pngChecksumHolds(const uint8_t* bytes, size_t size) {
    std::vector<uint8_t> zlib;
    for (size_t at = 8; at + 12 <= size;) {
        const uint32_t length = be32(bytes + at);
        if (length > size - at - 12 || std::memcmp(bytes + at + 4, "IEND", 4) == 0) break;
        if (std::memcmp(bytes + at + 4, "IDAT", 4) == 0) zlib.insert(zlib.end(), bytes + at + 8, bytes + at + 8 + length);
        at += 12 + size_t(length);
    }
    if (zlib.size() < 6 || zlib.size() > size_t(INT_MAX)) return false;
    int length = 0;
    char* inflated = stbi_zlib_decode_malloc_guesssize_headerflag(reinterpret_cast<const char*>(zlib.data()),
                                                                  int(zlib.size()), 1 << 16, &length, 1);
    if (!inflated) return false;
    // 5552 bytes is the most that can be summed before the sums must be reduced.
    uint32_t a = 1, b = 0;
    for (int start = 0; start < length; start += 5552) {
        const int end = std::min(length, start + 5552);
        for (int i = start; i < end; ++i) {
            a += static_cast<unsigned char>(inflated[i]);
            b += a;
        }
        a %= 65521;
        b %= 65521;
    }
    STBI_FREE(inflated);
    return (b << 16 | a) == be32(zlib.data() + zlib.size() - 4);
}

}  // namespace

std::optional<Image> decodeImage(const uint8_t* bytes, size_t size) {
    auto header = backend::readImageHeader(bytes, size);
    if (!header) return std::nullopt;
    if (!backend::decodableSize(*header)) return std::nullopt;
    if (size > size_t(INT_MAX)) return std::nullopt;
    if (header->format == backend::ImageFormat::Png && !pngChecksumHolds(bytes, size)) return std::nullopt;

    int w = 0, h = 0, channels = 0;
    stbi_uc* pixels = stbi_load_from_memory(bytes, int(size), &w, &h, &channels, 4);
    if (!pixels) return std::nullopt;
    std::optional<Image> result;
    if (w == header->width && h == header->height) {
        Image image;
        image.width = w;
        image.height = h;
        image.rgba.assign(pixels, pixels + size_t(w) * size_t(h) * 4);
        result = std::move(image);
    }
    stbi_image_free(pixels);
    return result;
}

bool writeImageFile(const Image& image, const std::string& path) {
    const auto format = backend::writableFormat(image, path);
    if (format == backend::ImageFileFormat::None) return false;
    const bool png = format == backend::ImageFileFormat::Png;
    std::vector<uint8_t> encoded;
    int ok = png ? stbi_write_png_to_func(appendBytes, &encoded, image.width, image.height, 4, image.rgba.data(),
                                          image.width * 4)
                 : stbi_write_jpg_to_func(appendBytes, &encoded, image.width, image.height, 4, image.rgba.data(), 90);
    if (!ok || encoded.empty()) return false;
    return backend::writeWholeFile(path, encoded);
}

}  // namespace engine
