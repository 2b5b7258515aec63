// Decoding gives every kind of PNG and JPEG its true pixels, refuses what it
// cannot trust, and writing never claims a file it did not finish.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "engine/services.h"
#include "image_bytes.h"
#include "image_fixtures.h"
#include "image_header.h"

namespace fs = std::filesystem;
using namespace backend_test;

namespace {

// Checks an image decoder and writer from outside, through decodeImage, writeImageFile and
// readImageHeader. PNG cases start as a PngPicture of raw samples, which goes both to pngFile for
// the bytes and to expectedRgba for the pixels the decoder should return, so the two paths check
// each other. Refusal cases damage or cut a file that is otherwise well formed, often after first
// decoding the intact one. Tests that write real files use the fixture, which gives each test its
// own temporary directory and removes it afterwards.
class ImageFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp overwrites the six X characters in place, so it needs this writable string, and
        // `dir` can be set only after the call.
        std::string tmpl = (fs::temp_directory_path() / "brindle-image-XXXXXX").string();
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir = tmpl;
    }
    // Removes the /dev/full symlink that one test creates without following it, so the device
    // itself is untouched.
    void TearDown() override { fs::remove_all(dir); }

    // Encodes through writeImageFile and returns the file's bytes.
    std::vector<uint8_t> encode(const engine::Image& image, const std::string& name) {
        fs::path p = dir / name;
        // EXPECT rather than ASSERT, because gtest's fatal assertions return without a value and
        // can't be used in a function that returns one. After a failed write the test therefore
        // carries on with whatever readFile finds.
        EXPECT_TRUE(engine::writeImageFile(image, p.string())) << name;
        return readFile(p);
    }

    fs::path dir;
};

std::optional<engine::Image> decode(const std::vector<uint8_t>& bytes) {
    return engine::decodeImage(bytes.data(), bytes.size());
}

// A picture of every pixel different enough to show a misplaced sample:
// palette indices for colour type 3, 16-bit samples as v * 257 so that
// their 8-bit form is v whichever way the decoder narrows them.
PngPicture picture(uint32_t w, uint32_t h, uint8_t depth, uint8_t colour, uint8_t interlace = 0) {
    PngPicture p;
    p.width = w;
    p.height = h;
    p.depth = depth;
    p.colour = colour;
    p.interlace = interlace;
    const int ch = pngChannels(colour);
    // Number of distinct sample values to draw from: 2 for 1-bit, 16 for 4-bit, 256 for 8-bit.
    // 16-bit samples also use 256, since each is a byte value repeated in both halves.
    const uint32_t levels = depth == 16 ? 256 : 1u << depth;
    for (uint32_t i = 0; i < w * h * uint32_t(ch); ++i) {
        // The second term adds 3 per pixel, on top of 7 per sample. For 8-bit RGB, pixel 0 gets 0,
        // 7, 14 and pixel 1 (i = 3, 4, 5) gets 24, 31, 38.
        uint32_t v = (i * 7 + i / uint32_t(ch) * 3) % levels;
        p.samples.push_back(uint16_t(depth == 16 ? v * 257 : v));
    }
    // One entry per possible index, so no sample can point past the palette. The products wrap to
    // a byte: entry 7 is (259 mod 256 = 3, 248, 82).
    if (colour == 3)
        for (uint32_t i = 0; i < levels; ++i) p.palette.insert(p.palette.end(), {uint8_t(i * 37), uint8_t(255 - i), uint8_t(i * 11 + 5)});
    return p;
}

// What the decoder must give for `p`: low depths scaled to 0..255, tRNS
// keys and palette alpha applied.
std::vector<uint8_t> expectedRgba(const PngPicture& p) {
    const int ch = pngChannels(p.colour);
    // Low depths stretch so that the largest sample becomes 255: a 2-bit 2 gives 2 * 255 / 3 =
    // 170, and a 4-bit 5 gives 85. At 8 bits the value is unchanged.
    auto to8 = [&](uint16_t v) -> uint8_t {
        if (p.depth == 16) return uint8_t(v >> 8);
        return uint8_t(v * 255 / ((1u << p.depth) - 1));
    };
    // Grey and RGB keys take two bytes per channel in tRNS at every bit depth, and are compared
    // with the raw sample, before scaling. The bytes {10, 10} make 2570, which is the 16-bit
    // sample for v = 10.
    auto be16 = [&](size_t at) { return uint16_t(p.trns[at] << 8 | p.trns[at + 1]); };
    std::vector<uint8_t> out;
    for (size_t i = 0; i < size_t(p.width) * p.height; ++i) {
        // Samples are in plain row order even for an interlaced picture; only pngScanlines
        // reorders them into passes, so the expected pixels don't depend on the interlace flag.
        const uint16_t* s = &p.samples[i * size_t(ch)];
        uint8_t r, g, b, a = 255;
        switch (p.colour) {
        case 0:
            r = g = b = to8(s[0]);
            if (!p.trns.empty() && s[0] == be16(0)) a = 0;
            break;
        case 2:
            r = to8(s[0]), g = to8(s[1]), b = to8(s[2]);
            if (!p.trns.empty() && s[0] == be16(0) && s[1] == be16(2) && s[2] == be16(4)) a = 0;
            break;
        case 3:
            r = p.palette[s[0] * 3], g = p.palette[s[0] * 3 + 1], b = p.palette[s[0] * 3 + 2];
            // tRNS may be shorter than the palette, and entries beyond it stay opaque. With {0,
            // 128} and four entries, index 0 gets alpha 0, index 1 gets 128, and 2 and 3 keep 255.
            if (s[0] < p.trns.size()) a = p.trns[s[0]];
            break;
        case 4: r = g = b = to8(s[0]), a = to8(s[1]); break;
        default: r = to8(s[0]), g = to8(s[1]), b = to8(s[2]), a = to8(s[3]); break;
        }
        out.insert(out.end(), {r, g, b, a});
    }
    return out;
}

// The meaning of `trns` follows the colour type: one two-byte key per channel for grey and RGB,
// one alpha byte per entry for a palette. Taking the picture by value leaves the caller's copy
// alone.
PngPicture withKey(PngPicture p, std::vector<uint8_t> trns) {
    p.trns = std::move(trns);
    return p;
}

TEST(PngDecode, EveryColourTypeDepthAndInterlaceGivesTheSamePixels) {
    struct Case {
        const char* what;
        PngPicture p;
    };
    // Low-depth widths are picked so that rows end inside a byte: 11 one-bit pixels leave five
    // padding bits, and 5 four-bit pixels leave four. A decoder that ran rows together without
    // padding would shift every later row.
    const Case cases[] = {
        {"grey 1-bit", picture(11, 3, 1, 0)},
        {"grey 2-bit", picture(7, 3, 2, 0)},
        {"grey 4-bit", picture(5, 3, 4, 0)},
        {"grey 8-bit", picture(5, 3, 8, 0)},
        {"grey 16-bit", picture(5, 3, 16, 0)},
        {"RGB 8-bit", picture(5, 3, 8, 2)},
        {"RGB 16-bit", picture(5, 3, 16, 2)},
        {"palette 1-bit", picture(9, 2, 1, 3)},
        {"palette 2-bit", picture(9, 2, 2, 3)},
        {"palette 4-bit", picture(9, 2, 4, 3)},
        {"palette 8-bit", picture(9, 2, 8, 3)},
        {"grey-alpha 8-bit", picture(5, 3, 8, 4)},
        {"grey-alpha 16-bit", picture(5, 3, 16, 4)},
        {"RGBA 8-bit", picture(5, 3, 8, 6)},
        {"RGBA 16-bit", picture(5, 3, 16, 6)},
        // Adam7 passes, including sizes where some passes are empty.
        {"interlaced grey 1-bit", picture(13, 11, 1, 0, 1)},
        {"interlaced palette 4-bit", picture(9, 9, 4, 3, 1)},
        {"interlaced RGB 8-bit", picture(9, 9, 8, 2, 1)},
        {"interlaced RGBA 16-bit", picture(10, 9, 16, 6, 1)},
        {"interlaced 1 x 1", picture(1, 1, 8, 6, 1)},
        {"interlaced 3 x 2", picture(3, 2, 8, 4, 1)},
        // Transparency from tRNS.
        {"palette, some entries transparent", withKey(picture(9, 2, 2, 3), {0, 128})},
        {"palette, every entry with alpha", withKey(picture(9, 2, 1, 3), {255, 7})},
        {"grey 8-bit with a transparent level", withKey(picture(5, 3, 8, 0), {0, 10})},
        {"grey 2-bit with a transparent level", withKey(picture(7, 3, 2, 0), {0, 1})},
        {"grey 16-bit with a transparent level", withKey(picture(5, 3, 16, 0), {10, 10})},
        {"interlaced grey with a transparent level", withKey(picture(9, 9, 4, 0, 1), {0, 3})},
        {"RGB with a transparent colour", withKey(picture(5, 3, 8, 2), {0, 7, 0, 10, 0, 13})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto bytes = pngFile(c.p);
        auto image = decode(bytes);
        ASSERT_TRUE(image.has_value());
        EXPECT_EQ(image->width, int(c.p.width));
        EXPECT_EQ(image->height, int(c.p.height));
        EXPECT_EQ(image->rgba, expectedRgba(c.p));
    }
}

TEST(PngDecode, DamagedFilesAreRefused) {
    const PngPicture base = picture(6, 4, 8, 2);
    const auto good = pngChunks(base);  // IHDR, IDAT, IEND
    auto file = [&](std::vector<std::vector<uint8_t>> chunks) { return pngFile(chunks); };
    // Rebuilds IHDR with a correct checksum, so a refusal can't be put down to the CRC. Note the
    // order of the optional arguments: interlace, compression, filter.
    auto withHeader = [&](uint8_t depth, uint8_t colour, uint8_t interlace = 0, uint8_t compression = 0,
                          uint8_t filter = 0) {
        auto chunks = good;
        chunks[0] = pngChunk("IHDR", ihdrData(6, 4, depth, colour, interlace, compression, filter));
        return pngFile(chunks);
    };
    // The chunk CRC is computed over the replaced data, so damage inside the zlib stream has to be
    // caught by the decompression or scanline checks.
    auto withIdat = [&](std::vector<uint8_t> zlib) {
        auto chunks = good;
        chunks[1] = pngChunk("IDAT", std::move(zlib));
        return pngFile(chunks);
    };
    auto flipped = [&](size_t at) {
        auto f = pngFile(base);
        f[at] ^= 0x01;
        return f;
    };
    const auto whole = pngFile(base);
    // Offset of the last byte of IDAT's CRC: 8 signature bytes, 25 for the IHDR chunk (13 of data
    // and 12 of framing), then the end of IDAT.
    const size_t idatCrc = 8 + good[0].size() + good[1].size() - 1;
    const auto scanlines = pngScanlines(base);
    auto badFilter = scanlines;
    // The first byte of a scanline is its filter type, and PNG defines only 0 to 4. zlibStored
    // later computes a matching check value for the altered data.
    badFilter[0] = 5;
    auto zlib = zlibStored(scanlines);
    auto badCheck = zlib;
    // The stream ends with its Adler-32 value, so this breaks the check while leaving the pixel
    // data intact.
    badCheck.back() ^= 0x01;
    auto lfOnly = whole;
    lfOnly.erase(lfOnly.begin() + 4);  // "\r\n" turned into "\n" by a text-mode copy
    auto unknownCritical = good;
    // An upper-case first letter marks a chunk as critical, which a decoder that doesn't know it
    // may not skip.
    unknownCritical.insert(unknownCritical.begin() + 1, pngChunk("QQQQ", {1, 2, 3}));
    auto paletteMissing = pngChunks(picture(6, 4, 8, 3));
    // Index 1 is PLTE, because pngChunks puts it straight after IHDR when the picture has a
    // palette.
    paletteMissing.erase(paletteMissing.begin() + 1);

    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    const Case cases[] = {
        {"signature's first byte", flipped(0)},
        {"signature's letters", flipped(2)},
        {"signature's line ends", lfOnly},
        {"IHDR checksum", flipped(8 + good[0].size() - 1)},
        {"IDAT checksum", flipped(idatCrc)},
        {"zlib check value", withIdat(badCheck)},
        {"image data cut short", withIdat(zlibStored({scanlines.begin(), scanlines.end() - 5}))},
        {"unknown scanline filter", withIdat(zlibStored(badFilter))},
        {"no IDAT", file({good[0], good[2]})},
        {"no IEND", file({good[0], good[1]})},
        {"IDAT before IHDR", file({good[1], good[0], good[2]})},
        {"unknown critical chunk", file(unknownCritical)},
        {"palette colour type without PLTE", pngFile(paletteMissing)},
        {"colour type 1", withHeader(8, 1)},
        {"colour type 5", withHeader(8, 5)},
        {"colour type 9", withHeader(8, 9)},
        {"bit depth 0", withHeader(0, 2)},
        {"bit depth 3", withHeader(3, 0)},
        {"bit depth 99", withHeader(99, 2)},
        {"16-bit palette", withHeader(16, 3)},
        {"4-bit RGB", withHeader(4, 2)},
        {"interlace method 2", withHeader(8, 2, 2)},
        {"compression method 1", withHeader(8, 2, 0, 1)},
        {"filter method 1", withHeader(8, 2, 0, 0, 1)},
    };
    // Control case: the undamaged file must decode, or the refusals below would prove nothing.
    ASSERT_TRUE(decode(whole).has_value());
    for (const auto& c : cases) EXPECT_FALSE(decode(c.bytes).has_value()) << c.what;
}

// Whatever follows IEND is not part of the picture, not even bytes shaped
// like a chunk or a chunk header that claims more than the file holds.
TEST(PngDecode, BytesAfterIendAreIgnored) {
    const PngPicture p = picture(5, 3, 8, 6);
    const auto good = pngChunks(p);
    // A header announcing 0x7fffff00 data bytes, followed by only four.
    std::vector<uint8_t> claimsTooMuch;
    appendBe32(claimsTooMuch, 0x7fffff00u);
    claimsTooMuch.insert(claimsTooMuch.end(), {'I', 'D', 'A', 'T', 1, 2, 3, 4});
    const std::pair<const char*, std::vector<uint8_t>> cases[] = {
        {"an IDAT chunk", pngChunk("IDAT", zlibStored({0, 0, 0, 0}))},
        {"a chunk header past the end", claimsTooMuch},
    };
    for (const auto& [what, tail] : cases) {
        SCOPED_TRACE(what);
        auto bytes = pngFile(good);
        bytes.insert(bytes.end(), tail.begin(), tail.end());
        auto image = decode(bytes);
        ASSERT_TRUE(image.has_value());
        EXPECT_EQ(image->rgba, expectedRgba(p));
    }
}

TEST(JpegDecode, BaselineAndProgressiveGiveTheSamePixels) {
    // Flat blocks decode exactly: only the DC term is non-zero.
    const std::vector<uint8_t> levels = {0, 40, 128, 200, 255, 17};
    for (bool progressive : {false, true}) {
        SCOPED_TRACE(progressive ? "progressive" : "baseline");
        // Quantisation is 1, so each block's DC term is 8 * (level - 128) with nothing rounded
        // away: level 40 is stored as -704 and comes back as -704 / 8 + 128 = 40.
        auto bytes = flatGreyJpeg(3, 2, levels, progressive);
        auto image = decode(bytes);
        ASSERT_TRUE(image.has_value());
        ASSERT_EQ(image->width, 24);
        ASSERT_EQ(image->height, 16);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 24; ++x) {
                const uint8_t* p = &image->rgba[(size_t(y) * 24 + size_t(x)) * 4];
                // Maps a pixel to its 8 x 8 block, three blocks to a row: (17, 9) is in block 1 *
                // 3 + 2 = 5, whose level is 17.
                uint8_t level = levels[size_t(y / 8 * 3 + x / 8)];
                ASSERT_EQ(p[0], level) << x << "," << y;
                ASSERT_EQ(p[1], level);
                ASSERT_EQ(p[2], level);
                ASSERT_EQ(p[3], 255);
            }
        // Every cut refuses, for progressive files too.
        for (size_t n = 0; n < bytes.size(); ++n)
            ASSERT_FALSE(decode({bytes.begin(), bytes.begin() + long(n)}).has_value()) << "cut at " << n;
    }
}

TEST_F(ImageFileTest, DeclaredSizeIsCheckedBeforeDecoding) {
    auto png = encode(gradient(8, 8), "small.png");
    auto jpeg = encode(gradient(8, 8), "small.jpg");
    struct Case {
        const char* what;
        uint32_t w, h;
        bool accepted;
    } cases[] = {
        {"as written", 8, 8, true},
        {"16000 x 16000", 16000, 16000, false},
        {"one row past the cap", 4096, 4097, false},
        {"zero width", 0, 8, false},
        {"zero height", 8, 0, false},
    };
    for (const auto& c : cases) {
        // Only the declared size changes. withPngSize also renews the IHDR checksum, as otherwise
        // every altered PNG would be refused for its CRC and the size check would go untested.
        auto p = withPngSize(png, c.w, c.h);
        auto j = withJpegSize(jpeg, c.w, c.h);
        // The header reader sees the declared size...
        auto ph = engine::backend::readImageHeader(p.data(), p.size());
        auto jh = engine::backend::readImageHeader(j.data(), j.size());
        // The header reader must succeed even for zero and oversized dimensions; judging them is
        // left to the decoder.
        ASSERT_TRUE(ph && jh) << c.what;
        EXPECT_EQ(ph->width, c.w) << c.what;
        EXPECT_EQ(jh->height, c.h) << c.what;
        // ...and the decoder takes it or refuses it on that alone. (libjpeg
        // would happily fill a 16000 x 16000 picture from these bytes.)
        EXPECT_EQ(decode(p).has_value(), c.accepted) << "PNG " << c.what;
        EXPECT_EQ(decode(j).has_value(), c.accepted) << "JPEG " << c.what;
    }
    // The largest PNG value is 2^31 - 1; beyond is malformed.
    EXPECT_FALSE(decode(withPngSize(png, 0x80000000u, 1)).has_value());
}

TEST_F(ImageFileTest, EveryTruncationIsRefused) {
    auto png = encode(gradient(16, 16), "t.png");
    auto jpeg = encode(gradient(16, 16), "t.jpg");
    ASSERT_TRUE(decode(png) && decode(jpeg));
    for (const auto* file : {&png, &jpeg}) {
        // Runs from the empty file up to one byte short of the whole, so even losing just the last
        // byte must be refused.
        for (size_t n = 0; n < file->size(); ++n) {
            std::vector<uint8_t> cut(file->begin(), file->begin() + long(n));
            ASSERT_FALSE(decode(cut).has_value()) << (file == &png ? "PNG" : "JPEG") << " cut at " << n;
        }
    }
}

TEST(ImageDecode, OtherFormatsAndEmptyInputAreRefused) {
    const std::vector<std::vector<uint8_t>> inputs = {
        {},
        {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0, 0, 0},
        {'B', 'M', 0x3a, 0, 0, 0, 0, 0, 0, 0, 0x36, 0, 0, 0},
        {0xff, 0xd8},
        {0xff, 0xd8, 0xff, 0xd9},
        {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'},
    };
    for (size_t i = 0; i < inputs.size(); ++i) EXPECT_FALSE(decode(inputs[i]).has_value()) << "input " << i;
    // A null pointer with a non-zero length must be refused before anything is read through it.
    EXPECT_FALSE(engine::decodeImage(nullptr, 100).has_value());
}

TEST_F(ImageFileTest, PngRoundTripIsExact) {
    auto original = gradient(33, 17);
    // The upper-case extension also checks that the writer picks the format without regard to
    // case.
    auto back = decode(encode(original, "r.PNG"));
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->width, 33);
    EXPECT_EQ(back->height, 17);
    // The gradient's alpha varies from 0 to 255, so exact equality also shows that colours under
    // low alpha survive unchanged.
    EXPECT_EQ(back->rgba, original.rgba);
}

TEST_F(ImageFileTest, JpegRoundTripKeepsThePicture) {
    auto original = gradient(64, 48);
    for (const char* name : {"r.jpg", "r.jpeg"}) {
        auto bytes = encode(original, name);
        ASSERT_GE(bytes.size(), 2u);
        EXPECT_EQ(bytes[0], 0xff);
        EXPECT_EQ(bytes[1], 0xd8);
        auto back = decode(bytes);
        ASSERT_TRUE(back.has_value()) << name;
        ASSERT_EQ(back->width, 64);
        ASSERT_EQ(back->height, 48);
        long total = 0;
        int worst = 0;
        for (size_t i = 0; i < original.rgba.size(); i += 4) {
            EXPECT_EQ(back->rgba[i + 3], 255) << "JPEG has no alpha";
            for (int c = 0; c < 3; ++c) {
                int d = std::abs(int(back->rgba[i + c]) - int(original.rgba[i + c]));
                total += d;
                worst = std::max(worst, d);
            }
        }
        // The mean is over 64 * 48 * 3 = 9216 colour samples, alpha left out. The separate limit
        // on the worst sample catches a small badly wrong area that the mean would hide.
        EXPECT_LT(double(total) / (64 * 48 * 3), 3.0) << name;
        EXPECT_LT(worst, 32) << name;
    }
}

TEST_F(ImageFileTest, FailedWritesReportFailure) {
    auto good = gradient(4, 4);
    engine::Image empty;
    engine::Image shortBuffer = good;
    // A 4 x 4 picture needs 64 bytes, so a writer trusting width and height would read past these
    // 10.
    shortBuffer.rgba.resize(10);
    fs::create_directories(dir / "full");
    // On Linux, /dev/full opens normally but fails writes with "no space left". The link gives it
    // a .png name, so the writer gets past its extension check and must notice an error that may
    // surface only when buffered data is flushed.
    fs::create_symlink("/dev/full", dir / "full" / "out.png");
    struct Case {
        const char* what;
        const engine::Image* image;
        fs::path path;
    } cases[] = {
        {"unknown extension", &good, dir / "out.bmp"},
        {"no extension", &good, dir / "out"},
        {"missing directory", &good, dir / "none" / "out.png"},
        {"empty image", &empty, dir / "empty.png"},
        {"buffer shorter than the size", &shortBuffer, dir / "short.png"},
        {"device out of space", &good, dir / "full" / "out.png"},
    };
    for (const auto& c : cases) EXPECT_FALSE(engine::writeImageFile(*c.image, c.path.string())) << c.what;
    // A refused write must not leave a file behind either, neither for an unknown extension nor
    // for a bad buffer.
    EXPECT_FALSE(fs::exists(dir / "out.bmp"));
    EXPECT_FALSE(fs::exists(dir / "short.png"));
}

}  // namespace
