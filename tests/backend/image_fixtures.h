// Small PNG and JPEG files built in memory, so the decoder's cases need no
// outside corpus: every colour type, bit depth and interlace of PNG (stored
// deflate blocks, so no compressor is needed), and flat-grey baseline and
// progressive JPEGs whose decoded pixels are known exactly.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "image_bytes.h"

namespace backend_test {

inline void appendBe32(std::vector<uint8_t>& b, uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) b.push_back(uint8_t(v >> s));
}

inline const std::vector<uint8_t>& pngSignature() {
    static const std::vector<uint8_t> sig = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    return sig;
}

// One chunk: length, type, data and the CRC over type and data.
inline std::vector<uint8_t> pngChunk(const std::string& type, const std::vector<uint8_t>& data) {
    std::vector<uint8_t> c;
    appendBe32(c, uint32_t(data.size()));
    c.insert(c.end(), type.begin(), type.end());
    c.insert(c.end(), data.begin(), data.end());
    appendBe32(c, crc32(c.data() + 4, c.size() - 4));
    return c;
}

inline std::vector<uint8_t> ihdrData(uint32_t w, uint32_t h, uint8_t depth, uint8_t colour, uint8_t interlace = 0,
                                     uint8_t compression = 0, uint8_t filter = 0) {
    std::vector<uint8_t> d;
    appendBe32(d, w);
    appendBe32(d, h);
    d.insert(d.end(), {depth, colour, compression, filter, interlace});
    return d;
}

// A zlib stream of stored (uncompressed) blocks.
inline std::vector<uint8_t> zlibStored(const std::vector<uint8_t>& raw) {
    std::vector<uint8_t> z = {0x78, 0x01};
    size_t pos = 0;
    do {
        size_t n = std::min<size_t>(raw.size() - pos, 65535);
        bool last = pos + n == raw.size();
        z.push_back(last ? 1 : 0);
        z.insert(z.end(), {uint8_t(n), uint8_t(n >> 8), uint8_t(~n), uint8_t(~n >> 8)});
        z.insert(z.end(), raw.begin() + long(pos), raw.begin() + long(pos + n));
        pos += n;
    } while (pos < raw.size());
    uint32_t a = 1, b = 0;
    for (uint8_t v : raw) {
        a = (a + v) % 65521;
        b = (b + a) % 65521;
    }
    appendBe32(z, b << 16 | a);
    return z;
}

inline int pngChannels(uint8_t colour) {
    switch (colour) {
    case 0: return 1;
    case 2: return 3;
    case 3: return 1;
    case 4: return 2;
    case 6: return 4;
    default: return 0;
    }
}

// A picture as the file's own samples: `samples` holds channels-per-pixel
// values (palette indices for colour type 3) at the file's bit depth.
struct PngPicture {
    uint32_t width = 0, height = 0;
    uint8_t depth = 8, colour = 0, interlace = 0;
    std::vector<uint16_t> samples;
    std::vector<uint8_t> palette;  // RGB triplets
    std::vector<uint8_t> trns;     // tRNS chunk data as written
};

// The filtered (filter type 0) scanlines of the picture, one pass after
// another when interlaced.
inline std::vector<uint8_t> pngScanlines(const PngPicture& p) {
    struct Pass { uint32_t x0, y0, dx, dy; };
    const std::vector<Pass> passes = p.interlace
        ? std::vector<Pass>{{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4}, {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}}
        : std::vector<Pass>{{0, 0, 1, 1}};
    const int ch = pngChannels(p.colour);
    std::vector<uint8_t> out;
    for (const Pass& pass : passes) {
        if (pass.x0 >= p.width || pass.y0 >= p.height) continue;
        for (uint32_t y = pass.y0; y < p.height; y += pass.dy) {
            out.push_back(0);
            uint32_t acc = 0;
            int bits = 0;
            for (uint32_t x = pass.x0; x < p.width; x += pass.dx) {
                for (int c = 0; c < ch; ++c) {
                    uint16_t v = p.samples[(size_t(y) * p.width + x) * ch + size_t(c)];
                    if (p.depth == 16) {
                        out.push_back(uint8_t(v >> 8));
                        out.push_back(uint8_t(v));
                        continue;
                    }
                    acc = acc << p.depth | v;
                    bits += p.depth;
                    if (bits == 8) {
                        out.push_back(uint8_t(acc));
                        acc = 0;
                        bits = 0;
                    }
                }
            }
            if (bits) out.push_back(uint8_t(acc << (8 - bits)));
        }
    }
    return out;
}

inline std::vector<uint8_t> pngFile(const std::vector<std::vector<uint8_t>>& chunks) {
    std::vector<uint8_t> f = pngSignature();
    for (const auto& c : chunks) f.insert(f.end(), c.begin(), c.end());
    return f;
}

// The chunks of a well-formed file for `p`, in order.
inline std::vector<std::vector<uint8_t>> pngChunks(const PngPicture& p) {
    std::vector<std::vector<uint8_t>> chunks = {pngChunk("IHDR", ihdrData(p.width, p.height, p.depth, p.colour, p.interlace))};
    if (!p.palette.empty()) chunks.push_back(pngChunk("PLTE", p.palette));
    if (!p.trns.empty()) chunks.push_back(pngChunk("tRNS", p.trns));
    chunks.push_back(pngChunk("IDAT", zlibStored(pngScanlines(p))));
    chunks.push_back(pngChunk("IEND", {}));
    return chunks;
}

inline std::vector<uint8_t> pngFile(const PngPicture& p) { return pngFile(pngChunks(p)); }

// ---- JPEG: grey pictures of flat 8 x 8 blocks, quantisation 1 ----

class BitWriter {
public:
    void put(uint32_t code, int length) {
        for (int i = length - 1; i >= 0; --i) {
            acc_ = uint8_t(acc_ << 1 | ((code >> i) & 1));
            if (++bits_ == 8) flush();
        }
    }
    // Pads the last byte with ones, as the format asks.
    std::vector<uint8_t> finish() {
        while (bits_) put(1, 1);
        return std::move(out_);
    }

private:
    void flush() {
        out_.push_back(acc_);
        if (acc_ == 0xff) out_.push_back(0);  // byte stuffing
        acc_ = 0;
        bits_ = 0;
    }
    std::vector<uint8_t> out_;
    uint8_t acc_ = 0;
    int bits_ = 0;
};

inline void jpegSegment(std::vector<uint8_t>& f, uint8_t marker, const std::vector<uint8_t>& body) {
    size_t n = body.size() + 2;
    f.insert(f.end(), {0xff, marker, uint8_t(n >> 8), uint8_t(n)});
    f.insert(f.end(), body.begin(), body.end());
}

// `levels` gives one grey level per block, row by row; the picture is
// blocksWide x blocksHigh blocks. Baseline: one scan of DC and AC. Progressive:
// a DC scan, then an AC scan of end-of-block codes.
inline std::vector<uint8_t> flatGreyJpeg(int blocksWide, int blocksHigh, const std::vector<uint8_t>& levels,
                                         bool progressive) {
    std::vector<uint8_t> f = {0xff, 0xd8};
    std::vector<uint8_t> dqt = {0x00};
    dqt.insert(dqt.end(), 64, 1);
    jpegSegment(f, 0xdb, dqt);
    uint16_t w = uint16_t(blocksWide * 8), h = uint16_t(blocksHigh * 8);
    jpegSegment(f, progressive ? 0xc2 : 0xc0, {8, uint8_t(h >> 8), uint8_t(h), uint8_t(w >> 8), uint8_t(w), 1, 1, 0x11, 0});
    // DC: the twelve size categories, each a four-bit code (0000..1011).
    std::vector<uint8_t> dht = {0x00, 0, 0, 0, 12, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    for (uint8_t s = 0; s < 12; ++s) dht.push_back(s);
    // AC: end-of-block only, the one-bit code 0.
    std::vector<uint8_t> acTable = {0x10, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x00};
    dht.insert(dht.end(), acTable.begin(), acTable.end());
    jpegSegment(f, 0xc4, dht);

    auto dcScan = [&](bool withEob) {
        BitWriter bw;
        int previous = 0;
        for (uint8_t level : levels) {
            int dc = 8 * (int(level) - 128);  // the forward transform's DC term of a flat block
            int diff = dc - previous;
            previous = dc;
            int magnitude = diff < 0 ? -diff : diff, size = 0;
            while (magnitude >> size) ++size;
            bw.put(uint32_t(size), 4);
            if (size) bw.put(uint32_t(diff < 0 ? diff + (1 << size) - 1 : diff), size);
            if (withEob) bw.put(0, 1);
        }
        return bw.finish();
    };
    if (!progressive) {
        jpegSegment(f, 0xda, {1, 1, 0x00, 0, 63, 0});
        auto data = dcScan(true);
        f.insert(f.end(), data.begin(), data.end());
    } else {
        jpegSegment(f, 0xda, {1, 1, 0x00, 0, 0, 0});
        auto dc = dcScan(false);
        f.insert(f.end(), dc.begin(), dc.end());
        jpegSegment(f, 0xda, {1, 1, 0x00, 1, 63, 0});
        BitWriter bw;
        for (size_t i = 0; i < levels.size(); ++i) bw.put(0, 1);
        auto ac = bw.finish();
        f.insert(f.end(), ac.begin(), ac.end());
    }
    f.insert(f.end(), {0xff, 0xd9});
    return f;
}

}  // namespace backend_test
