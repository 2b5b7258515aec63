// Reads what a PNG or JPEG file declares about itself, without decoding a
// pixel, so oversized or broken files are refused cheaply. Private to the
// engine library.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

namespace engine::backend {

enum class ImageFormat { Png, Jpeg };

struct ImageHeader {
    ImageFormat format;
    int64_t width, height;
    // A grey PNG (colour type 0) with a tRNS chunk: one grey level is
    // transparent.
    bool greyWithKey = false;
};

// The format and declared size when the bytes are a structurally whole PNG
// (signature, a valid IHDR first, chunks that fit, intact critical chunks,
// IDAT before IEND) or JPEG (SOI, segments that fit, a frame header before
// the first scan, an EOI after it). Null for anything else, including
// truncated files. The size is not checked against any limit here.
std::optional<ImageHeader> readImageHeader(const uint8_t* bytes, size_t size);

}  // namespace engine::backend
