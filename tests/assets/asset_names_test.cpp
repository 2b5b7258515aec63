// Every image and sound file name the code asks for is shipped.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

namespace fs = std::filesystem;

namespace {

const char* kLanguageDirs[] = {"en.lproj", "ja.lproj", "zh-Hans.lproj", "zh-Hant.lproj"};

// Quoted file names in the sources of the layers that ask for assets.
std::set<std::string> namesInCode() {
    std::set<std::string> names;
    std::regex literal("\"([a-z0-9_/]+\\.(png|mp3|ttf))\"");
    for (const char* layer : {"util", "scenes", "app"}) {
        fs::path root = fs::path(BRINDLE_SOURCE_DIR) / layer;
        if (!fs::exists(root)) continue;
        for (auto& entry : fs::recursive_directory_iterator(root)) {
            auto ext = entry.path().extension();
            if (ext != ".cpp" && ext != ".h") continue;
            std::ifstream in(entry.path());
            std::stringstream text;
            text << in.rdbuf();
            std::string s = text.str();
            for (std::sregex_iterator it(s.begin(), s.end(), literal), end; it != end; ++it)
                names.insert((*it)[1].str());
        }
    }
    return names;
}

bool shipped(const std::string& name) {
    fs::path assets(BRINDLE_ASSETS_DIR);
    if (fs::exists(assets / name)) return true;
    // A language-specific asset must exist in every language directory.
    for (const char* dir : kLanguageDirs)
        if (!fs::exists(assets / dir / name)) return false;
    return true;
}

}  // namespace

TEST(AssetNames, EveryFileTheCodeNamesIsShipped) {
    auto names = namesInCode();
    ASSERT_FALSE(names.empty()) << "found no asset names in the sources";
    for (auto& name : names) EXPECT_TRUE(shipped(name)) << name << " is named in the code but not in " << BRINDLE_ASSETS_DIR;
}

TEST(AssetNames, NumberedFamiliesAreComplete) {
    // Names built from a number at run time do not appear literally.
    std::vector<std::string> names;
    for (int d = 0; d <= 9; ++d) {
        names.push_back("num_m_" + std::to_string(d) + ".png");
        names.push_back("num_l_" + std::to_string(d) + ".png");
    }
    for (int l = 1; l <= 6; ++l) names.push_back("icon_center_mini_sakura0" + std::to_string(l) + ".png");
    for (int p = 0; p < 12; ++p) names.push_back((p < 10 ? "icon_position_0" : "icon_position_") + std::to_string(p) + ".png");
    names.push_back("num_m_none.png");
    names.push_back("num_l_none.png");
    for (auto& name : names) EXPECT_TRUE(shipped(name)) << name;
}
