// The core services: file lookup, language, the random source and the
// audio front end.
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/services.h"
#include "engine_fixture.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// Environment variables, the language override, the search paths, the random source and the audio
// backend all outlive a single test, so the tests that change them clear or restore them at the
// end. File tests build a scratch tree and point the shared FileUtils at it. The audio fixture
// extends that one with two sound files and an observer that turns Audio's events into strings:
// the numeric kind, a space, then the file name.
struct LocaleCase {
    const char* locale;
    Language expected;
};

class LocaleTest : public ::testing::TestWithParam<LocaleCase> {};

TEST_P(LocaleTest, Classifies) { EXPECT_EQ(languageFromLocale(GetParam().locale), GetParam().expected); }

// Both "_" and "-" separators occur. Bare "zh" counts as simplified, while a Hant script or the TW
// or HK region makes it traditional. "C" and the empty string fall back to English, not to Other.
INSTANTIATE_TEST_SUITE_P(
    Locales, LocaleTest,
    ::testing::Values(LocaleCase{"en_US.UTF-8", Language::English}, LocaleCase{"C", Language::English},
                      LocaleCase{"", Language::English}, LocaleCase{"ja_JP.UTF-8", Language::Japanese},
                      LocaleCase{"ja", Language::Japanese}, LocaleCase{"zh_CN.UTF-8", Language::ChineseSimplified},
                      LocaleCase{"zh", Language::ChineseSimplified}, LocaleCase{"zh-Hans", Language::ChineseSimplified},
                      LocaleCase{"zh_TW.UTF-8", Language::ChineseTraditional},
                      LocaleCase{"zh_HK", Language::ChineseTraditional},
                      LocaleCase{"zh-Hant", Language::ChineseTraditional},
                      LocaleCase{"zh-Hant-TW", Language::ChineseTraditional},
                      LocaleCase{"de_DE@euro", Language::Other}, LocaleCase{"FR_fr", Language::Other}));

TEST(Language, EnvironmentOrderAndOverride) {
    // Set but empty is not the same as unset: a lookup that stopped at the first defined variable
    // would classify "" and answer English.
    setenv("LC_ALL", "", 1);
    setenv("LC_MESSAGES", "ja_JP.UTF-8", 1);
    setenv("LANG", "zh_TW.UTF-8", 1);
    EXPECT_EQ(currentLanguage(), Language::Japanese) << "empty LC_ALL is skipped";
    unsetenv("LC_MESSAGES");
    EXPECT_EQ(currentLanguage(), Language::ChineseTraditional);
    // The code names the language without its script, so traditional Chinese gives plain "zh".
    EXPECT_EQ(currentLanguageCode(), "zh");
    // LANG still says zh_TW here, so English can only come from the override.
    overrideLanguage(Language::English);
    EXPECT_EQ(currentLanguage(), Language::English);
    // Without this the override would stay in force for later tests in the same process.
    overrideLanguage(std::nullopt);
    unsetenv("LANG");
    unsetenv("LC_ALL");
}

class FileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp, not the process id: the browser build's getpid() is the
        // same in every process, and its suites run side by side.
        std::string name = (fs::temp_directory_path() / "brindle-files-XXXXXX").string();
        // mkdtemp replaces the X's inside the buffer it is given, so name holds the real directory
        // only after this call.
        ASSERT_NE(mkdtemp(name.data()), nullptr);
        root = name;
        fs::create_directories(root / "assets" / "ja.lproj");
        fs::create_directories(root / "assets" / "sub.png");  // a directory, not a file
        // The two a.txt files differ in content, so the text read back tells which directory
        // answered. Each temporary stream closes at the end of its statement, which puts the text
        // on disk before any lookup.
        std::ofstream(root / "assets" / "a.txt") << "root";
        std::ofstream(root / "assets" / "ja.lproj" / "a.txt") << "ja";
        std::ofstream(root / "assets" / "ja.lproj" / "only.txt") << "only ja";
        saved = FileUtils::instance().searchPaths();
    }
    void TearDown() override {
        // FileUtils is shared, so it must stop pointing into the tree before the tree is deleted.
        FileUtils::instance().setSearchPaths(saved);
        fs::remove_all(root);
    }
    fs::path root;
    std::vector<std::string> saved;
};

TEST_F(FileTest, SearchPathsResolveInOrderWithRelativeDirectoriesInsideTheRoot) {
    auto& files = FileUtils::instance();
    files.setSearchPaths({(root / "assets").string()});
    // The relative name is resolved against the assets directory, giving the order assets, then
    // assets/ja.lproj.
    files.addSearchPath("ja.lproj");
    EXPECT_EQ(files.getStringFromFile("a.txt"), "root") << "earlier paths win";
    EXPECT_EQ(files.getStringFromFile("only.txt"), "only ja");
    EXPECT_EQ(files.fullPathForFilename("only.txt"), (root / "assets" / "ja.lproj" / "only.txt").string());
    EXPECT_EQ(files.fullPathForFilename("missing.txt"), "");
    EXPECT_EQ(files.fullPathForFilename("sub.png"), "") << "directories are not files";
    EXPECT_EQ(files.getStringFromFile("missing.txt"), "");
    // An empty name joined to a search path would name the directory itself, so it has to come
    // back as no data.
    EXPECT_TRUE(files.getDataFromFile("").empty());
    const std::string absolute = (root / "assets" / "a.txt").string();
    EXPECT_EQ(files.fullPathForFilename(absolute), absolute);
}

TEST(Random, SwappedSourceIsUsedAndNullRestoresTheSystemOne) {
    struct Fixed : RandomSource {
        uint32_t next() override { return 42; }
    };
    setRandomSource(std::make_shared<Fixed>());
    EXPECT_EQ(random32(), 42u);
    setRandomSource(nullptr);
    bool varied = false;
    const uint32_t first = random32();
    // A leftover Fixed source would return 42 every time. A uniform 32-bit source repeats its
    // first value eight times in a row with a chance of 2^-256.
    for (int i = 0; i < 8 && !varied; ++i) varied = random32() != first;
    EXPECT_TRUE(varied);
}

// ---- audio ----

class RecordingBackend : public AudioBackend {
public:
    // The log belongs to the test, which can still read it after Audio has taken ownership of the
    // backend.
    explicit RecordingBackend(std::vector<std::string>* log) : log_(log) {}
    bool playMusic(const std::string& path, bool) override {
        // Only the file name is logged, because the scratch directory's name changes with each
        // run.
        log_->push_back("music " + fs::path(path).filename().string());
        playing_ = true;
        return true;
    }
    void stopMusic() override {
        log_->push_back("stop");
        playing_ = false;
    }
    bool isMusicPlaying() override { return playing_; }
    bool playEffect(const std::string& path, float, float, float) override {
        log_->push_back("effect " + fs::path(path).filename().string());
        return true;
    }

private:
    std::vector<std::string>* log_;
    bool playing_ = false;
};

class AudioTest : public FileTest {
protected:
    void SetUp() override {
        // The base must run first: it creates the assets directory and saves the search paths that
        // are replaced below.
        FileTest::SetUp();
        std::ofstream(root / "assets" / "bgm.mp3") << "x";
        std::ofstream(root / "assets" / "se.mp3") << "x";
        FileUtils::instance().setSearchPaths({(root / "assets").string()});
        Audio::instance().setObserver([this](const SoundEvent& e) {
            events.push_back(std::to_string(int(e.kind)) + " " + e.file);
        });
    }
    void TearDown() override {
        // The observer captured this fixture, so it has to go before the fixture is destroyed.
        Audio::instance().setObserver(nullptr);
        Audio::instance().setBackend(nullptr);
        FileTest::TearDown();
    }
    std::vector<std::string> events;
};

TEST_F(AudioTest, WithoutABackendStateIsKeptAndObserved) {
    auto& audio = Audio::instance();
    audio.setBackend(nullptr);
    audio.playBackgroundMusic("bgm.mp3", true);
    EXPECT_TRUE(audio.isBackgroundMusicPlaying());
    audio.playEffect("se.mp3");
    audio.playEffect("missing.mp3");
    audio.stopBackgroundMusic();
    EXPECT_FALSE(audio.isBackgroundMusicPlaying());
    // The missing effect leaves no event, and the stop event carries an empty file name after its
    // kind, 1.
    EXPECT_EQ(events, (std::vector<std::string>{"0 bgm.mp3", "2 se.mp3", "1 "}));
}

TEST_F(AudioTest, MissingMusicFilePlaysNothingAndLeavesNoMusic) {
    std::vector<std::string> log;
    auto& audio = Audio::instance();
    audio.setBackend(std::make_unique<RecordingBackend>(&log));
    audio.playBackgroundMusic("bgm.mp3", true);
    audio.playBackgroundMusic("missing.mp3", true);
    EXPECT_FALSE(audio.isBackgroundMusicPlaying());
    // The backend accepts any path, so the absence of "music missing.mp3" shows that Audio checks
    // the file itself. The failed request still stops the track that was playing.
    EXPECT_EQ(log, (std::vector<std::string>{"music bgm.mp3", "stop"}));
    EXPECT_EQ(events, (std::vector<std::string>{"0 bgm.mp3", "1 "}));
}

}  // namespace
