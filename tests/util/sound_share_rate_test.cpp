// Sound gated by the caller's switch, the share address per device
// language, and the rate check over the real settings store.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/services.h"
#include "engine_backend/backend.h"
#include "util/SaveData.h"
#include "util/UtilitiesFunc.h"
#include "temp_dir.h"

namespace fs = std::filesystem;

namespace {

// Covers three helpers that depend on engine services. The Sound tests put a recording backend
// behind the audio engine and compare its log with the calls expected to get through the caller's
// switch. The share address is tested by overriding the device language, and the rate check by
// writing version texts to a real SQLite store. All three change process-wide state, which is
// cleared again after use.
struct Played {
    std::string what, file;
    float pitch = 0, pan = 0, gain = 0;
};

class RecordingAudio : public engine::AudioBackend {
public:
    explicit RecordingAudio(std::vector<Played>* log) : log_(log) {}
    bool playMusic(const std::string& path, bool loop) override {
        // Logs the bare file name, so that expectations do not depend on the temporary directory.
        log_->push_back({loop ? "music loop" : "music once", fs::path(path).filename().string()});
        playing_ = true;
        return true;
    }
    void stopMusic() override {
        log_->push_back({"stop", ""});
        playing_ = false;
    }
    bool isMusicPlaying() override { return playing_; }
    bool playEffect(const std::string& path, float pitch, float pan, float gain) override {
        log_->push_back({"effect", fs::path(path).filename().string(), pitch, pan, gain});
        return true;
    }

private:
    // Not owned: it points at the fixture's played_, which must outlive the backend.
    std::vector<Played>* log_;
    bool playing_ = false;
};

class Sound : public ::testing::Test {
protected:
    void SetUp() override {
        // One byte is enough, as the recording backend looks at names and does not open the files.
        for (const char* name : {"bgm_bk.mp3", "bgm_other.mp3", "se_click.mp3"}) std::ofstream(dir_.path() / name) << "x";
        engine::FileUtils::instance().setSearchPaths({dir_.path().string()});
        engine::Audio::instance().setBackend(std::make_unique<RecordingAudio>(&played_));
    }
    void TearDown() override {
        // Music is stopped while the backend is still installed. This may add a last entry to
        // played_, which is still alive at this point.
        engine::Audio::instance().stopBackgroundMusic();
        engine::Audio::instance().setBackend(nullptr);
        engine::FileUtils::instance().setSearchPaths({});
    }
    std::vector<std::string> log() const {
        std::vector<std::string> out;
        // An entry without a file, such as stop, gets no trailing space. Pitch, pan and gain are
        // left out and have to be read from played_.
        for (const auto& p : played_) out.push_back(p.what + (p.file.empty() ? "" : " " + p.file));
        return out;
    }

    TempDir dir_;
    std::vector<Played> played_;
};

using Log = std::vector<std::string>;

}  // namespace

TEST_F(Sound, MusicStartsOnceAndKeepsPlaying) {
    UtilitiesFunc::playBgm("bgm_bk.mp3", false);
    EXPECT_EQ(log(), Log{});
    UtilitiesFunc::playBgm("bgm_bk.mp3", true);
    UtilitiesFunc::playBgm("bgm_bk.mp3", true);
    // While music is playing, a request for another file is ignored as well; it does not switch
    // tracks.
    UtilitiesFunc::playBgm("bgm_other.mp3", true);
    EXPECT_EQ(log(), Log{"music loop bgm_bk.mp3"});
    EXPECT_TRUE(engine::Audio::instance().isBackgroundMusicPlaying());
}

TEST_F(Sound, StopOnlyWhenEnabledAndPlaying) {
    UtilitiesFunc::stopBgm(true);
    EXPECT_EQ(log(), Log{});
    UtilitiesFunc::playBgm("bgm_bk.mp3", true);
    UtilitiesFunc::stopBgm(false);
    EXPECT_TRUE(engine::Audio::instance().isBackgroundMusicPlaying());
    UtilitiesFunc::stopBgm(true);
    // By now nothing is playing, so the second stop does not reach the backend and the log holds
    // one stop.
    UtilitiesFunc::stopBgm(true);
    EXPECT_EQ(log(), (Log{"music loop bgm_bk.mp3", "stop"}));
    EXPECT_FALSE(engine::Audio::instance().isBackgroundMusicPlaying());
}

TEST_F(Sound, EffectsPlayOnlyWhenEnabledAtUnitPitchAndGain) {
    UtilitiesFunc::playSe("se_click.mp3", false);
    EXPECT_TRUE(played_.empty());
    UtilitiesFunc::playSe("se_click.mp3", true);
    // ASSERT, because played_[0] is read next and must exist.
    ASSERT_EQ(log(), Log{"effect se_click.mp3"});
    EXPECT_EQ(played_[0].pitch, 1.0f);
    EXPECT_EQ(played_[0].pan, 0.0f);
    EXPECT_EQ(played_[0].gain, 1.0f);
}

class ShareUrl : public ::testing::Test {
protected:
    void TearDown() override { engine::overrideLanguage(std::nullopt); }
};

TEST_F(ShareUrl, ChineseGetsTheStorePageOthersTheShortLink) {
    const std::string storePage = std::string(BRINDLE_STORE_WEB_URL) + "/cn/app/id" + BRINDLE_STORE_ID + "?mt=8";
    const std::string shortLink = std::string(BRINDLE_SHORT_LINK_URL) + "/brindlecap";
    const struct {
        engine::Language language;
        std::string expected;
    } cases[] = {
        {engine::Language::ChineseSimplified, storePage},
        {engine::Language::ChineseTraditional, storePage},
        {engine::Language::Japanese, shortLink},
        {engine::Language::English, shortLink},
    };
    for (const auto& c : cases) {
        engine::overrideLanguage(c.language);
        // Guards the table itself: the language code must be zh in exactly the rows that expect
        // the store page. Both Chinese scripts share that code.
        ASSERT_EQ(engine::currentLanguageCode() == "zh", c.expected == storePage);
        EXPECT_EQ(UtilitiesFunc::getShareUrl(), c.expected) << engine::currentLanguageCode();
    }
}

TEST(RateCheck, TrueExactlyWhenBothVersionTextsAreEqual) {
    // The texts are compared as they stand, so 1.0 differs from 1.0.0 and a trailing space counts.
    // Two absent values read as equal, just like two empty ones.
    const struct {
        const char* thisVersion;  // nullptr: never written
        const char* rateVersion;
        bool rated;
    } cases[] = {
        {"1.0.0", "0", false},
        {"1.0.0", "1.0.0", true},
        {"", "", true},
        {nullptr, nullptr, true},
        {"1.0.0", nullptr, false},
        {"1.0", "1.0.0", false},
        {"1.0.0", "1.0.0 ", false},
    };
    for (const auto& c : cases) {
        // A new directory per case gives an empty store, so a value written by one case cannot
        // turn up as absent data in the next.
        TempDir dir;
        engine::setKeyValueStore(engine::backend::openSqliteStore((dir.path() / "settings.db").string()));
        // A null leaves the key unwritten, which is a different state from storing an empty text.
        if (c.thisVersion) SaveData::saveString(kKeyThisVersion, c.thisVersion);
        if (c.rateVersion) SaveData::saveString(kKeyRateVersion, c.rateVersion);
        EXPECT_EQ(UtilitiesFunc::checkSaveRate(), c.rated)
            << (c.thisVersion ? c.thisVersion : "(absent)") << " vs " << (c.rateVersion ? c.rateVersion : "(absent)");
        // Takes the store out of use while its directory still exists, as dir is destroyed at the
        // end of this pass.
        engine::setKeyValueStore(nullptr);
    }
}
