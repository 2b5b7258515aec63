// SDL_mixer output on SDL's dummy audio driver: music state, effects, and
// files that cannot be played.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include <SDL_mixer.h>

#include "engine/director.h"
#include "engine_backend/backend.h"
#include "square_wave.h"

namespace fs = std::filesystem;

namespace {

class MixerAudioTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { setenv("SDL_AUDIODRIVER", "dummy", 0); }
    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "brindle-audio-XXXXXX").string();
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir = tmpl;
        writeWav(dir / "beep.wav", 60);
        std::ofstream(dir / "junk.wav") << "this is not a sound";
        audio = engine::backend::makeMixerAudio();
        ASSERT_TRUE(audio) << "the dummy audio driver should open";
    }
    void TearDown() override {
        audio.reset();
        fs::remove_all(dir);
    }
    std::string file(const char* name) const { return (dir / name).string(); }
    static std::string asset(const char* name) { return (fs::path(BRINDLE_ASSETS_DIR) / name).string(); }

    fs::path dir;
    std::unique_ptr<engine::AudioBackend> audio;
};

TEST_F(MixerAudioTest, LoopingMusicPlaysUntilStopped) {
    ASSERT_TRUE(fs::exists(asset("bgm_bk.mp3")));
    EXPECT_FALSE(audio->isMusicPlaying());
    EXPECT_TRUE(audio->playMusic(asset("bgm_bk.mp3"), true));
    EXPECT_TRUE(audio->isMusicPlaying());
    audio->stopMusic();
    EXPECT_FALSE(audio->isMusicPlaying());
    audio->stopMusic();  // twice is harmless
}

TEST_F(MixerAudioTest, MusicPlayedOnceEnds) {
    ASSERT_TRUE(audio->playMusic(file("beep.wav"), false));
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (audio->isMusicPlaying() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(audio->isMusicPlaying());
}

TEST_F(MixerAudioTest, UnplayableMusicLeavesNothingPlaying) {
    ASSERT_TRUE(audio->playMusic(file("beep.wav"), true));
    for (const char* bad : {"missing.mp3", "junk.wav"}) {
        EXPECT_FALSE(audio->playMusic(file(bad), true)) << bad;
        EXPECT_FALSE(audio->isMusicPlaying()) << bad;
    }
}

TEST_F(MixerAudioTest, EffectsPlayAndBadOnesAreRefused) {
    EXPECT_TRUE(audio->playEffect(asset("se_click.mp3"), 1, 0, 1));
    EXPECT_TRUE(audio->playEffect(file("beep.wav"), 1, 0, 1));
    // Odd settings are clamped, not passed through.
    const float nan = std::nanf("");
    EXPECT_TRUE(audio->playEffect(file("beep.wav"), 2, -5, 7));
    EXPECT_TRUE(audio->playEffect(file("beep.wav"), nan, nan, nan));
    EXPECT_FALSE(audio->playEffect(file("missing.wav"), 1, 0, 1));
    EXPECT_FALSE(audio->playEffect(file("junk.wav"), 1, 0, 1));
    // More effects at once than there are channels: the extra ones are refused, nothing breaks.
    for (int i = 0; i < 40; ++i) audio->playEffect(file("beep.wav"), 1, 0, 0.1f);
}

TEST_F(MixerAudioTest, TwoBackendsShareTheDevice) {
    auto second = engine::backend::makeMixerAudio();
    ASSERT_TRUE(second);
    EXPECT_TRUE(second->playEffect(file("beep.wav"), 1, 0, 1));
    second.reset();
    // The first still has its decoders and output.
    EXPECT_TRUE(audio->playEffect(asset("se_ok.mp3"), 1, 0, 1));
    EXPECT_TRUE(audio->playMusic(asset("bgm_bk.mp3"), true));
}

// Waits (with a generous limit) for the dummy device to play what it holds.
bool settles(engine::AudioBackend& audio) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
        audio.settle();
        if (!engine::backend::isAudioDeviceOpen()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

TEST_F(MixerAudioTest, TheDeviceIsOpenOnlyWhileSomethingSounds) {
    using engine::backend::isAudioDeviceOpen;
    EXPECT_TRUE(settles(*audio)) << "nothing plays yet";

    // An effect opens it again and starts at once; its end closes it.
    ASSERT_TRUE(audio->playEffect(file("beep.wav"), 1, 0, 1));
    EXPECT_TRUE(isAudioDeviceOpen());
    EXPECT_EQ(Mix_Playing(-1), 1) << "the first sound after silence was lost";
    audio->settle();
    EXPECT_TRUE(isAudioDeviceOpen()) << "closed under a playing effect";
    EXPECT_TRUE(settles(*audio));

    // Looping music holds it for as long as it plays.
    ASSERT_TRUE(audio->playMusic(asset("bgm_bk.mp3"), true));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    audio->settle();
    EXPECT_TRUE(isAudioDeviceOpen());
    EXPECT_TRUE(audio->isMusicPlaying());
    audio->stopMusic();
    EXPECT_TRUE(settles(*audio));
    EXPECT_FALSE(audio->isMusicPlaying());

    // A track played once, then an effect loaded before the silence.
    ASSERT_TRUE(audio->playMusic(file("beep.wav"), false));
    EXPECT_TRUE(settles(*audio));
    EXPECT_FALSE(audio->isMusicPlaying());
    EXPECT_TRUE(audio->playEffect(file("beep.wav"), 1, 0, 1));
    EXPECT_EQ(Mix_Playing(-1), 1);
}

// The first effect's end must not cut off a longer one started after it.
TEST_F(MixerAudioTest, AnEffectThatEndsFirstLeavesTheOtherPlaying) {
    writeWav(dir / "long.wav", 1500);
    ASSERT_TRUE(audio->playEffect(file("beep.wav"), 1, 0, 1));
    ASSERT_TRUE(audio->playEffect(file("long.wav"), 1, 0, 1));
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    audio->settle();
    EXPECT_TRUE(engine::backend::isAudioDeviceOpen()) << "closed under the longer effect";
    EXPECT_EQ(Mix_Playing(-1), 1);
}

TEST_F(MixerAudioTest, ABackendThatLetsGoLeavesTheOtherPlaying) {
    auto second = engine::backend::makeMixerAudio();
    ASSERT_TRUE(second);
    ASSERT_TRUE(audio->playMusic(asset("bgm_bk.mp3"), true));
    second->settle();  // it plays nothing of its own, but the device is shared
    EXPECT_TRUE(audio->isMusicPlaying());
    audio->stopMusic();
    audio->settle();
    EXPECT_TRUE(engine::backend::isAudioDeviceOpen()) << "the second still holds it";
    EXPECT_TRUE(settles(*second));
}

// The loop sleeps while the game is still: the end of a sound must wake it,
// or the device would stay open (and its thread awake) until the next input.
TEST_F(MixerAudioTest, TheEndOfASoundWakesTheLoop) {
    std::atomic<int> wakes{0};
    engine::Director::instance().setWakeHandler([&wakes] { ++wakes; });
    struct Case {
        const char* what;
        std::function<bool()> play;
    } cases[] = {
        {"an effect", [this] { return audio->playEffect(file("beep.wav"), 1, 0, 1); }},
        {"a track played once", [this] { return audio->playMusic(file("beep.wav"), false); }},
    };
    for (const auto& c : cases) {
        wakes = 0;
        ASSERT_TRUE(c.play()) << c.what;
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (wakes == 0 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        EXPECT_GT(wakes.load(), 0) << c.what;
        EXPECT_TRUE(settles(*audio)) << c.what;
    }
    engine::Director::instance().setWakeHandler(nullptr);
}

}  // namespace

// A machine without SDL_mixer plays silently, as one without a sound card.
TEST(MixerLibrary, OneThatCannotBeLoadedGivesNoBackend) {
    EXPECT_EQ(engine::backend::makeMixerAudio("libbrindle-no-such-mixer.so.0"), nullptr);
}
