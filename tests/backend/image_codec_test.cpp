// Decoding refuses what it cannot trust and writing never claims a file it
// did not finish.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "engine/services.h"
#include "image_bytes.h"
#include "image_header.h"

namespace fs = std::filesystem;
using namespace backend_test;

namespace {

const fs::path kPngSuite = fs::path(BRINDLE_TESTDATA_DIR) / "pngsuite" / "png";

class ImageFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "brindle-image-XXXXXX").string();
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir = tmpl;
    }
    void TearDown() override { fs::remove_all(dir); }

    // Encodes through writeImageFile and returns the file's bytes.
    std::vector<uint8_t> encode(const engine::Image& image, const std::string& name) {
        fs::path p = dir / name;
        EXPECT_TRUE(engine::writeImageFile(image, p.string())) << name;
        return readFile(p);
    }

    fs::path dir;
};

std::optional<engine::Image> decode(const std::vector<uint8_t>& bytes) {
    return engine::decodeImage(bytes.data(), bytes.size());
}

TEST(PngSuite, CorruptFilesAreRefusedAndValidOnesDecode) {
    ASSERT_TRUE(fs::is_directory(kPngSuite)) << kPngSuite;
    int corrupt = 0, valid = 0;
    for (const auto& entry : fs::directory_iterator(kPngSuite)) {
        if (entry.path().extension() != ".png") continue;
        std::string name = entry.path().filename().string();
        auto bytes = readFile(entry.path());
        auto image = decode(bytes);
        if (name[0] == 'x') {
            ++corrupt;
            EXPECT_FALSE(image.has_value()) << name << " should be refused";
            continue;
        }
        ++valid;
        ASSERT_TRUE(image.has_value()) << name << " should decode";
        auto header = engine::backend::readImageHeader(bytes.data(), bytes.size());
        ASSERT_TRUE(header.has_value()) << name;
        EXPECT_EQ(image->width, header->width) << name;
        EXPECT_EQ(image->height, header->height) << name;
        EXPECT_EQ(image->rgba.size(), size_t(image->width) * image->height * 4) << name;
    }
    EXPECT_GT(corrupt, 0);
    EXPECT_GT(valid, 0);
}

TEST(PngSuite, TransparencyAndPaletteBecomeRgba) {
    // tbbn3p08: palette with tRNS; its corner pixel is fully transparent.
    auto pal = decode(readFile(kPngSuite / "tbbn3p08.png"));
    ASSERT_TRUE(pal.has_value());
    EXPECT_EQ(pal->rgba[3], 0);
    // basn6a08: RGBA whose top row fades alpha from 0; pixels are not premultiplied.
    auto rgba = decode(readFile(kPngSuite / "basn6a08.png"));
    ASSERT_TRUE(rgba.has_value());
    EXPECT_EQ(rgba->rgba[3], 0);
    EXPECT_EQ(rgba->rgba[0], 255);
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
        auto p = withPngSize(png, c.w, c.h);
        auto j = withJpegSize(jpeg, c.w, c.h);
        // The header reader sees the declared size...
        auto ph = engine::backend::readImageHeader(p.data(), p.size());
        auto jh = engine::backend::readImageHeader(j.data(), j.size());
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
    EXPECT_FALSE(engine::decodeImage(nullptr, 100).has_value());
}

TEST_F(ImageFileTest, PngRoundTripIsExact) {
    auto original = gradient(33, 17);
    auto back = decode(encode(original, "r.PNG"));
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->width, 33);
    EXPECT_EQ(back->height, 17);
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
        EXPECT_LT(double(total) / (64 * 48 * 3), 3.0) << name;
        EXPECT_LT(worst, 32) << name;
    }
}

TEST_F(ImageFileTest, FailedWritesReportFailure) {
    auto good = gradient(4, 4);
    engine::Image empty;
    engine::Image shortBuffer = good;
    shortBuffer.rgba.resize(10);
    fs::create_directories(dir / "full");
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
    EXPECT_FALSE(fs::exists(dir / "out.bmp"));
    EXPECT_FALSE(fs::exists(dir / "short.png"));
}

}  // namespace
