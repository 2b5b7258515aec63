// Structural walk over PNG chunks and JPEG segments. Checking what is cheap
// to check here also keeps the PNG decoder from printing its complaints.
#include "image_header.h"

#include <cstring>

namespace engine::backend {

namespace {

uint32_t be32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }
uint32_t be16(const uint8_t* p) { return uint32_t(p[0]) << 8 | p[1]; }

struct CrcTable {
    uint32_t v[256];
    constexpr CrcTable() : v() {
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xedb88320u ^ (c >> 1) : c >> 1;
            v[n] = c;
        }
    }
};
constexpr CrcTable kCrc;

uint32_t crc32(const uint8_t* p, size_t n) {
    uint32_t c = 0xffffffffu;
    for (size_t i = 0; i < n; ++i) c = kCrc.v[(c ^ p[i]) & 0xff] ^ (c >> 8);
    return c ^ 0xffffffffu;
}

// Bit depth, colour type, compression, filter and interlace as PNG allows them.
bool validPngHeader(const uint8_t* ihdr) {
    uint8_t depth = ihdr[8], colour = ihdr[9];
    bool depthOk = false;
    switch (colour) {
    case 0: depthOk = depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16; break;
    case 3: depthOk = depth == 1 || depth == 2 || depth == 4 || depth == 8; break;
    case 2:
    case 4:
    case 6: depthOk = depth == 8 || depth == 16; break;
    default: return false;
    }
    return depthOk && ihdr[10] == 0 && ihdr[11] == 0 && ihdr[12] <= 1;
}

std::optional<ImageHeader> readPng(const uint8_t* b, size_t size) {
    static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (size < 8 || std::memcmp(b, kSignature, 8) != 0) return std::nullopt;
    size_t pos = 8;
    bool first = true, sawData = false, sawKey = false;
    ImageHeader header{ImageFormat::Png, 0, 0};
    while (true) {
        if (size - pos < 12) return std::nullopt;  // length, type and CRC at least
        uint32_t length = be32(b + pos);
        if (length > 0x7fffffffu || length > size - pos - 12) return std::nullopt;
        const uint8_t* type = b + pos + 4;
        const uint8_t* data = b + pos + 8;
        // Critical chunks (upper-case first letter) must be intact; the
        // decoder judges the others.
        bool critical = (type[0] & 0x20) == 0;
        if (critical && crc32(type, 4 + size_t(length)) != be32(data + length)) return std::nullopt;
        if (first) {
            if (std::memcmp(type, "IHDR", 4) != 0 || length != 13 || !validPngHeader(data)) return std::nullopt;
            header.width = be32(data);
            header.height = be32(data + 4);
            header.greyWithKey = data[9] == 0;  // and a tRNS chunk, checked at IEND
            first = false;
        } else if (std::memcmp(type, "IDAT", 4) == 0) {
            sawData = true;
        } else if (std::memcmp(type, "tRNS", 4) == 0 && !sawData) {
            sawKey = true;
        } else if (std::memcmp(type, "IEND", 4) == 0) {
            if (!sawData) return std::nullopt;
            header.greyWithKey = header.greyWithKey && sawKey;
            return header;
        }
        pos += 12 + size_t(length);
    }
}

bool isFrameHeader(uint8_t marker) {
    // SOF0..SOF15 except DHT (C4), JPG (C8) and DAC (CC).
    return marker >= 0xc0 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8 && marker != 0xcc;
}

std::optional<ImageHeader> readJpeg(const uint8_t* b, size_t size) {
    if (size < 4 || b[0] != 0xff || b[1] != 0xd8) return std::nullopt;
    size_t pos = 2;
    bool sawFrame = false;
    ImageHeader header{ImageFormat::Jpeg, 0, 0};
    while (pos < size) {
        if (b[pos] != 0xff) return std::nullopt;
        while (pos < size && b[pos] == 0xff) ++pos;  // fill bytes
        if (pos >= size) return std::nullopt;
        uint8_t marker = b[pos++];
        if (marker == 0xd9) return std::nullopt;                             // EOI before any scan
        if (marker == 0x01 || (marker >= 0xd0 && marker <= 0xd8)) continue;  // no length field
        if (size - pos < 2) return std::nullopt;
        uint32_t length = be16(b + pos);
        if (length < 2 || length > size - pos) return std::nullopt;
        if (isFrameHeader(marker) && !sawFrame) {
            if (length < 8) return std::nullopt;
            header.height = be16(b + pos + 3);
            header.width = be16(b + pos + 5);
            sawFrame = true;
        }
        pos += length;
        if (marker != 0xda) continue;
        if (!sawFrame) return std::nullopt;
        // Entropy-coded data: a 0xff is followed by 0x00 (stuffing) or a
        // restart marker unless a real marker starts there.
        while (true) {
            while (pos < size && b[pos] != 0xff) ++pos;
            if (size - pos < 2) return std::nullopt;  // truncated scan
            uint8_t next = b[pos + 1];
            if (next == 0x00 || next == 0xff || (next >= 0xd0 && next <= 0xd7)) {
                pos += (next == 0xff) ? 1 : 2;
                continue;
            }
            if (next == 0xd9) return header;
            break;  // another segment (tables or a further scan) follows
        }
    }
    return std::nullopt;
}

}  // namespace

std::optional<ImageHeader> readImageHeader(const uint8_t* bytes, size_t size) {
    if (!bytes) return std::nullopt;
    if (auto png = readPng(bytes, size)) return png;
    return readJpeg(bytes, size);
}

}  // namespace engine::backend
