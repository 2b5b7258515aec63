// The image decoder against PngSuite: the corrupt x*.png files are refused,
// every other file decodes at the size its header declares.
#include <gtest/gtest.h>

#include <filesystem>

#include "corpus_dir.h"
#include "engine/services.h"
#include "image_bytes.h"
#include "image_header.h"

namespace fs = std::filesystem;
using backend_test::readFile;

namespace {

class PngSuite : public ::testing::Test {
protected:
    void SetUp() override {
        if (!corpus_test::corpusConfigured()) GTEST_SKIP() << corpus_test::kNotConfigured;
        ASSERT_TRUE(fs::is_directory(dir)) << dir;
    }
    std::optional<engine::Image> decode(const char* name) {
        auto bytes = readFile(dir / name);
        return engine::decodeImage(bytes.data(), bytes.size());
    }
    const fs::path dir = corpus_test::corpusRoot() / "pngsuite" / "png";
};

TEST_F(PngSuite, CorruptFilesAreRefusedAndValidOnesDecode) {
    int corrupt = 0, valid = 0;
    for (const auto& entry : fs::directory_iterator(dir)) {
        if (entry.path().extension() != ".png") continue;
        std::string name = entry.path().filename().string();
        auto bytes = readFile(entry.path());
        auto image = engine::decodeImage(bytes.data(), bytes.size());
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

TEST_F(PngSuite, TransparencyAndPaletteBecomeRgba) {
    // tbbn3p08: palette with tRNS; its corner pixel is fully transparent.
    auto pal = decode("tbbn3p08.png");
    ASSERT_TRUE(pal.has_value());
    EXPECT_EQ(pal->rgba[3], 0);
    // tbbn0g04: 4-bit grey with a transparent level, also in the corner.
    auto grey = decode("tbbn0g04.png");
    ASSERT_TRUE(grey.has_value());
    EXPECT_EQ(grey->rgba[3], 0);
    EXPECT_EQ(grey->rgba[0], grey->rgba[1]);
    // basn6a08: RGBA whose top row fades alpha from 0; pixels are not premultiplied.
    auto rgba = decode("basn6a08.png");
    ASSERT_TRUE(rgba.has_value());
    EXPECT_EQ(rgba->rgba[3], 0);
    EXPECT_EQ(rgba->rgba[0], 255);
}

}  // namespace
