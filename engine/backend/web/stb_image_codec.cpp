// PNG and JPEG decoding and writing with stb_image in the browser. Sizes
// are checked from the file's own header before the decoder sees it, as on
// desktop, and files are encoded in memory first so a failed write is never
// reported as success.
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

}  // namespace

std::optional<Image> decodeImage(const uint8_t* bytes, size_t size) {
    auto header = backend::readImageHeader(bytes, size);
    if (!header) return std::nullopt;
    if (!backend::decodableSize(*header)) return std::nullopt;
    if (size > size_t(INT_MAX)) return std::nullopt;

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
