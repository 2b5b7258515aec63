// Feeds arbitrary bytes to the image decoder the game uses for downloaded
// icons and packaged art, and checks that whatever it accepts is a whole,
// capped picture.
#include <cstdint>
#include <cstdlib>

#include "engine/services.h"
#include "image_header.h"

namespace {

void require(bool ok) {
    if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto header = engine::backend::readImageHeader(data, size);
    auto image = engine::decodeImage(data, size);
    if (!image) return 0;
    // A decoded image was first accepted by the header check, at its size.
    require(header.has_value());
    require(image->width == header->width && image->height == header->height);
    require(image->width > 0 && image->height > 0);
    require(int64_t(image->width) * image->height <= engine::kMaxImagePixels);
    require(image->rgba.size() == size_t(image->width) * size_t(image->height) * 4);
    return 0;
}
