// What the desktop and browser image codecs share around their decoders:
// the size limit on a declared header, the format a file name asks for,
// and writing encoded bytes. Private to the engine library.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/renderer.h"
#include "image_header.h"

namespace engine::backend {

// Both sides positive and at most kMaxImagePixels pixels in all.
bool decodableSize(const ImageHeader& header);
enum class ImageFileFormat { None, Png, Jpeg };
// The format the file name asks for (.png, .jpg or .jpeg, any case) when the
// image can be written: RGBA pixels for its whole size, rows that fit an
// int. None otherwise.
ImageFileFormat writableFormat(const Image& image, const std::string& path);
// The whole of bytes, flushed and closed; false on any failure.
bool writeWholeFile(const std::string& path, const std::vector<uint8_t>& bytes);

}  // namespace engine::backend
