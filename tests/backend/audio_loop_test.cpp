// Sound as a player hears it through the running frame loop: a click plays
// its effect, panned as asked, and the device closes once the effect has
// ended, with the loop asleep in between. Played on SDL's disk driver,
// which records what the device was given.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "engine/director.h"
#include "engine/frame_loop.h"
#include "engine/services.h"
#include "engine_backend/backend.h"
#include "square_wave.h"

namespace fs = std::filesystem;

namespace {

// Game time moves only as the loop asks; the loop's waits for input are real.
class VirtualClock : public engine::LoopClock {
public:
    double now() override { return t; }
    void sleepUntil(double seconds) override { t = std::max(t, seconds); }
    double t = 1000;
};

// Plays the effect with the pan and gain given, on each press.
class SoundButton : public engine::Node {
public:
    static SoundButton* create() { return engine::createAutoreleased<SoundButton>(); }
    bool wantsTouches() const override { return true; }
    bool onTouchBegan(const engine::Vec2&) override {
        engine::Audio::instance().playEffect(file, 1.0f, pan, gain);
        ++presses;
        return true;
    }
    std::string file;
    float pan = 0, gain = 1;
    int presses = 0;
};

// The disk driver announces itself at each open; everything else is passed on.
SDL_LogOutputFunction passedOn = nullptr;
void* passedOnData = nullptr;
void quietDiskDriver(void* data, int category, SDL_LogPriority priority, const char* message) {
    const std::string text = message ? message : "";
    if (text.find("disk i/o audio driver") != std::string::npos || text.find("Writing to file") != std::string::npos)
        return;
    if (passedOn) passedOn(data, category, priority, message);
}

void setOrUnset(const char* name, const std::string& value, bool had) {
    if (had) setenv(name, value.c_str(), 1);
    else unsetenv(name);
}

class AudioThroughTheLoop : public ::testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "brindle-loop-audio-XXXXXX").string();
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir = tmpl;
        writeWav(dir / "beep.wav", 120);
        for (const char* name : {"SDL_AUDIODRIVER", "SDL_DISKAUDIOFILE"}) {
            const char* was = std::getenv(name);
            saved.push_back({name, was ? was : "", was != nullptr});
        }
        SDL_LogGetOutputFunction(&passedOn, &passedOnData);
        SDL_LogSetOutputFunction(quietDiskDriver, passedOnData);
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", (dir / "heard.raw").c_str(), 1);

        ASSERT_TRUE(engine::backend::initVideo(true));
        auto& director = engine::Director::instance();
        director.reset();
        engine::backend::WindowConfig config;
        config.width = 180;
        config.height = 320;
        config.vsync = false;
        config.drawing = engine::backend::WindowConfig::Drawing::Memory;
        director.setView(engine::backend::makeWindowView(config));
        ASSERT_NE(director.getView(), nullptr);
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        auto backend = engine::backend::makeMixerAudio();
        ASSERT_TRUE(backend) << "SDL's disk audio driver should open";
        engine::Audio::instance().setBackend(std::move(backend));
        auto* scene = engine::Scene::create();
        button = SoundButton::create();
        button->file = (dir / "beep.wav").string();
        scene->addChild(button);
        director.runWithScene(scene);
    }
    void TearDown() override {
        engine::Audio::instance().setBackend(nullptr);
        engine::Director::instance().reset();
        for (const auto& s : saved) setOrUnset(s.name, s.value, s.had);
        SDL_LogSetOutputFunction(passedOn, passedOnData);
        fs::remove_all(dir);
    }

    // Turns of the loop until `done` holds after a turn, the loop waiting
    // in between as it does in the game (a still scene sleeps until an
    // event wakes it). A watchdog wakes a loop nothing else wakes; false
    // when it had to.
    template <class Done>
    bool runUntil(engine::FrameLoop& loop, Done done) {
        std::atomic<bool> finished{false}, fired{false};
        std::thread watchdog([&] {
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (!finished && std::chrono::steady_clock::now() < until)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            if (finished) return;
            fired = true;
            SDL_Event e{};
            e.type = SDL_USEREVENT;
            SDL_PushEvent(&e);
        });
        while (loop.turn() && !done() && !fired) loop.wait();
        finished = true;
        watchdog.join();
        return !fired;
    }
    void click() {
        for (Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
            SDL_Event e{};
            e.type = type;
            e.button.button = SDL_BUTTON_LEFT;
            e.button.x = 90;
            e.button.y = 160;
            SDL_PushEvent(&e);
        }
    }
    // What the device was given since it last opened: the summed loudness
    // of each channel (signed 16-bit stereo).
    struct Heard {
        double left = 0, right = 0;
    };
    Heard heard() const {
        std::ifstream in(dir / "heard.raw", std::ios::binary);
        std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        Heard h;
        for (size_t i = 0; i + 4 <= bytes.size(); i += 4) {
            int16_t l, r;
            std::memcpy(&l, &bytes[i], 2);
            std::memcpy(&r, &bytes[i + 2], 2);
            h.left += std::abs(int(l));
            h.right += std::abs(int(r));
        }
        return h;
    }

    struct Saved {
        const char* name;
        std::string value;
        bool had;
    };
    std::vector<Saved> saved;
    fs::path dir;
    SoundButton* button = nullptr;
};

TEST_F(AudioThroughTheLoop, AClickSoundsPannedAndSilenceClosesTheDevice) {
    using engine::backend::isAudioDeviceOpen;
    struct Case {
        const char* what;
        float pan, gain;
        double leftShare;  // of all that was heard
        double louderSide;  // against the louder side of an effect in the middle at full volume
    } cases[] = {
        {"in the middle", 0, 1, 0.5, 1},
        {"all to the left", -1, 1, 1, 1},
        {"all to the right", 1, 1, 0, 1},
        {"half way to the right", 0.5f, 1, 1.0 / 3, 1},
        {"half way to the left", -0.5f, 1, 2.0 / 3, 1},
        {"a broken pan is the middle", NAN, 1, 0.5, 1},
        {"a quarter of the volume", 0, 0.25f, 0.5, 0.25},
        {"past the left edge, past full volume", -5, 7, 1, 1},
    };
    VirtualClock clock;
    engine::FrameLoop loop(clock);
    ASSERT_TRUE(runUntil(loop, [] { return !isAudioDeviceOpen(); })) << "open with nothing to play";
    double middle = 0;
    for (const auto& c : cases) {
        button->pan = c.pan;
        button->gain = c.gain;
        const int presses = button->presses;
        click();
        // The loop wakes for the click and plays, then sleeps: the end of
        // the sound must wake it, and the silence close the device.
        EXPECT_TRUE(runUntil(loop, [&] { return button->presses > presses && !isAudioDeviceOpen(); }))
            << c.what << ": the device stayed open after the sound";
        EXPECT_EQ(button->presses, presses + 1) << c.what;
        const Heard h = heard();
        ASSERT_GT(h.left + h.right, 0) << c.what << ": nothing was heard";
        if (middle == 0) middle = std::max(h.left, h.right);
        EXPECT_NEAR(h.left / (h.left + h.right), c.leftShare, 0.02) << c.what;
        // All to one side: the other speaker is silent, not merely quiet.
        if (c.leftShare == 0) {
            EXPECT_EQ(h.left, 0) << c.what;
        }
        if (c.leftShare == 1) {
            EXPECT_EQ(h.right, 0) << c.what;
        }
        EXPECT_NEAR(std::max(h.left, h.right) / middle, c.louderSide, 0.03) << c.what;
    }
}

// A player's start names no driver: SDL tries the real ones, and on a
// machine without a sound card ALSA's own complaints must not reach the
// terminal (the game says it once, its own way). Checked in a process of
// its own, with its stderr in a file.
TEST(AudioStart, WithNoDriverNamedALSAStaysQuiet) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    auto saidBy = [](pid_t test) { return fs::temp_directory_path() / ("brindle-alsa-" + std::to_string(test) + ".txt"); };
    const fs::path said = saidBy(getpid());
    EXPECT_EXIT(
        {
            // Run again from the start in a fresh process: the test's is the parent.
            unsetenv("SDL_AUDIODRIVER");
            const int fd = open(saidBy(getppid()).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            if (fd < 0 || dup2(fd, 2) < 0) std::_Exit(3);
            auto audio = engine::backend::makeMixerAudio();
            audio.reset();
            std::_Exit(0);
        },
        testing::ExitedWithCode(0), "");
    ASSERT_TRUE(fs::exists(said)) << "the start's stderr was not kept";
    std::ifstream in(said);
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    fs::remove(said);
    EXPECT_EQ(text.find("ALSA lib"), std::string::npos) << text;
}

}  // namespace
