// Helpers for building and patching image files in memory.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/services.h"

namespace backend_test {

inline std::vector<uint8_t> readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline uint32_t crc32(const uint8_t* p, size_t n) {
    uint32_t c = 0xffffffffu;
    for (size_t i = 0; i < n; ++i) {
        c ^= p[i];
        for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xedb88320u & (0u - (c & 1u)));
    }
    return c ^ 0xffffffffu;
}

inline void putBe32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    b[at] = uint8_t(v >> 24);
    b[at + 1] = uint8_t(v >> 16);
    b[at + 2] = uint8_t(v >> 8);
    b[at + 3] = uint8_t(v);
}

inline void putBe16(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    b[at] = uint8_t(v >> 8);
    b[at + 1] = uint8_t(v);
}

// A PNG whose IHDR (always right after the signature) declares w x h,
// with the chunk's CRC made right again so only the size is wrong.
inline std::vector<uint8_t> withPngSize(std::vector<uint8_t> png, uint32_t w, uint32_t h) {
    putBe32(png, 16, w);
    putBe32(png, 20, h);
    putBe32(png, 29, crc32(png.data() + 12, 17));
    return png;
}

// Offset of the first frame header (SOF0..SOF15 bar DHT/JPG/DAC), or 0.
inline size_t jpegFrameHeader(const std::vector<uint8_t>& j) {
    size_t pos = 2;
    while (pos + 4 <= j.size() && j[pos] == 0xff) {
        uint8_t m = j[pos + 1];
        if (m >= 0xc0 && m <= 0xcf && m != 0xc4 && m != 0xc8 && m != 0xcc) return pos;
        pos += 2 + (size_t(j[pos + 2]) << 8 | j[pos + 3]);
    }
    return 0;
}

inline std::vector<uint8_t> withJpegSize(std::vector<uint8_t> jpeg, uint32_t w, uint32_t h) {
    size_t sof = jpegFrameHeader(jpeg);
    putBe16(jpeg, sof + 5, h);
    putBe16(jpeg, sof + 7, w);
    return jpeg;
}

// A w x h picture with smooth colour ramps and a varying alpha.
inline engine::Image gradient(int w, int h) {
    engine::Image img;
    img.width = w;
    img.height = h;
    img.rgba.resize(size_t(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &img.rgba[(size_t(y) * w + x) * 4];
            p[0] = uint8_t(x * 255 / (w - 1));
            p[1] = uint8_t(y * 255 / (h - 1));
            p[2] = uint8_t(128);
            p[3] = uint8_t((x + y) * 255 / (w + h - 2));
        }
    return img;
}

}  // namespace backend_test
