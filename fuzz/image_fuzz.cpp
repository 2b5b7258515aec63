// Feeds arbitrary bytes to the image decoder the game uses for downloaded
// icons and packaged art, and checks that whatever it accepts is a whole,
// capped picture. Mutations of a PNG get their chunk checksums repaired
// most of the time, so inputs reach the decoder rather than stopping at
// the header check.
#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "engine/services.h"
#include "image_header.h"

namespace {

void require(bool ok) {
    if (!ok) std::abort();
}

uint32_t readBig32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }

void fixPngChecksums(uint8_t* data, size_t size) {
    static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (size < 8 || std::memcmp(data, kSignature, 8) != 0) return;
    size_t pos = 8;
    while (pos + 12 <= size) {
        uint64_t length = readBig32(data + pos);
        if (pos + 12 + length > size) return;
        uint32_t crc = uint32_t(crc32(0, data + pos + 4, uInt(length + 4)));
        uint8_t* out = data + pos + 8 + length;
        out[0] = uint8_t(crc >> 24), out[1] = uint8_t(crc >> 16), out[2] = uint8_t(crc >> 8), out[3] = uint8_t(crc);
        pos += 12 + length;
    }
}

}  // namespace

extern "C" size_t LLVMFuzzerMutate(uint8_t* data, size_t size, size_t maxSize);

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxSize, unsigned int seed) {
    size = LLVMFuzzerMutate(data, size, maxSize);
    if (seed % 4 != 0) fixPngChecksums(data, size);
    return size;
}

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
