// The pictures in the build's assets folder are the source pictures,
// pixel for pixel: the build only recompresses them losslessly (optipng),
// and never makes them larger.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "engine/services.h"

namespace fs = std::filesystem;

namespace {

// Walks the source assets, decodes each PNG beside its built counterpart at the same relative
// path, and compares size, pixels and byte count. A file that cannot be opened reads as an empty
// vector, which the test treats as a missing picture.
std::vector<uint8_t> readBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(ShippedPictures, AreTheSourcePixelsInNoMoreBytes) {
    const fs::path source = fs::path(BRINDLE_SOURCE_DIR) / "assets";
    const fs::path built = BRINDLE_ASSETS_DIR;
    size_t compared = 0, sourceBytes = 0, builtBytes = 0;
    for (const auto& entry : fs::recursive_directory_iterator(source)) {
        const fs::path rel = fs::relative(entry.path(), source);
        // The first component of the relative path is the top folder, so anything under src is
        // left out of the comparison.
        if (entry.path().extension() != ".png" || *rel.begin() == "src") continue;
        SCOPED_TRACE(rel.string());
        const auto a = readBytes(entry.path()), b = readBytes(built / rel);
        ASSERT_FALSE(b.empty());
        const auto pa = engine::decodeImage(a.data(), a.size()), pb = engine::decodeImage(b.data(), b.size());
        ASSERT_TRUE(pa && pb);
        EXPECT_EQ(pa->width, pb->width);
        EXPECT_EQ(pa->height, pb->height);
        // EXPECT_TRUE on == keeps a mismatch from printing two whole pixel buffers.
        EXPECT_TRUE(pa->rgba == pb->rgba);
        EXPECT_LE(b.size(), a.size());
        sourceBytes += a.size();
        builtBytes += b.size();
        ++compared;
    }
    // Without a minimum count, a wrong or emptied source folder would pass with nothing compared.
    EXPECT_GT(compared, 50u);
    RecordProperty("source_bytes", int(sourceBytes));
    RecordProperty("built_bytes", int(builtBytes));
}

}  // namespace
