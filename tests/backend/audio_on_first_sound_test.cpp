// The audio backend that opens the real one after the first frame: what is
// asked for before is kept and played once it is there, and a missing one
// leaves the game silent, said once.
#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "engine/director.h"
#include "engine_backend/backend.h"

namespace {

// Writes what reached it, in order.
class Recorder final : public engine::AudioBackend {
public:
    // The log is the test's own string, so it can be compared after the run, and it must outlive
    // the recorder, which keeps only a reference.
    explicit Recorder(std::string& log) : log_(log) {}
    bool playMusic(const std::string& path, bool loop) override {
        log_ += "music " + path + (loop ? " loop;" : ";");
        playing_ = true;
        return true;
    }
    void stopMusic() override {
        log_ += "stop;";
        playing_ = false;
    }
    bool isMusicPlaying() override { return playing_; }
    // Volume, pan and gain are ignored, so the cases check which effects arrive and in what order,
    // not how loud they are.
    bool playEffect(const std::string& path, float, float, float) override {
        log_ += "effect " + path + ";";
        return true;
    }
    void settle() override { log_ += "settle;"; }

private:
    std::string& log_;
    bool playing_ = false;
};

struct Case {
    // Also the source of the test's name, so it must stay distinct from the other cases once
    // punctuation is dropped.
    const char* what;
    bool deviceThere;
    // m: music a.mp3 looping, s: stop the music, e/f: effects e.wav, f.wav,
    // ".": a turn of the loop (settle), "|": made by now.
    const char* steps;
    // Expected calls of the factory, counting one that returns null, and of the callback for a
    // missing device.
    int makes, unavailable;
    // For "me.." the first settle leaves no trace, as there is no backend yet; the second makes
    // it, hands over the music and the effect, and is then passed on itself. Hence a single
    // "settle;" at the end.
    const char* reached;  // what the real backend was told
    // True for "m." as well: music still waiting for the backend counts as playing.
    bool musicAtTheEnd;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.what; }

// In the case of nine effects the last one asked, f.wav, is dropped and the eight earlier ones
// stay.
const Case kCases[] = {
    {"nothing asked, nothing opened", true, "....", 0, 0, "", false},
    {"music asked before the first frame starts a turn later", true, "m..|", 1, 0, "music a.mp3 loop;settle;", true},
    {"the asking turn is not the loading one", true, "m.", 0, 0, "", true},
    {"music stopped before it could start opens nothing", true, "ms...", 0, 0, "", false},
    {"effects are kept in order", true, "ef..", 1, 0, "effect e.wav;effect f.wav;settle;", false},
    {"no more than eight effects are kept", true, "eeeeeeeef..", 1, 0,
     "effect e.wav;effect e.wav;effect e.wav;effect e.wav;effect e.wav;effect e.wav;effect e.wav;effect e.wav;settle;",
     false},
    {"music and an effect together", true, "me..", 1, 0, "music a.mp3 loop;effect e.wav;settle;", true},
    {"once open, calls go straight through", true, "m..e.s", 1, 0,
     "music a.mp3 loop;settle;effect e.wav;settle;stop;", false},
    {"no device: said once, silent after", false, "m....me..", 1, 1, "", false},
    {"no device and only an effect", false, "e..e..", 1, 1, "", false},
};

class AudioOnFirstSound : public testing::TestWithParam<Case> {};

TEST_P(AudioOnFirstSound, KeepsWhatWasAskedUntilTheBackendIsOpen) {
    const Case& c = GetParam();
    std::string reached;
    int makes = 0, unavailable = 0, wakes = 0;
    // No frame loop runs here: each '.' stands for a turn, and requests to wake are only counted.
    engine::Director::instance().setWakeHandler([&] { ++wakes; });
    auto audio = engine::backend::makeAudioOnFirstSound(
        [&]() -> std::unique_ptr<engine::AudioBackend> {
            // Counted before the device check, so the cases without a device show that a failed
            // opening is not tried again.
            ++makes;
            if (!c.deviceThere) return nullptr;
            return std::make_unique<Recorder>(reached);
        },
        [&] { ++unavailable; });
    for (const char* s = c.steps; *s; ++s) {
        switch (*s) {
            case 'm': audio->playMusic("a.mp3", true); break;
            case 's': audio->stopMusic(); break;
            case 'e': audio->playEffect("e.wav", 1, 0, 1); break;
            case 'f': audio->playEffect("f.wav", 1, 0, 1); break;
            case '.': audio->settle(); break;
            // Asks nothing of the audio; in "m..|" it checks that the second settle has made the
            // backend.
            case '|': EXPECT_EQ(makes, 1) << "not made by step " << (s - c.steps); break;
        }
    }
    EXPECT_EQ(makes, c.makes);
    EXPECT_EQ(unavailable, c.unavailable);
    EXPECT_EQ(reached, c.reached);
    EXPECT_EQ(audio->isMusicPlaying(), c.musicAtTheEnd);
    // The loop may be asleep, on a still screen: the loading turn must come.
    if (c.makes > 0) EXPECT_GE(wakes, 1);
    // The director outlives this test, and the handler holds a reference to a local counter.
    engine::Director::instance().setWakeHandler(nullptr);
}

TEST(AudioOnFirstSoundSilent, RefusesSoundsOnceTheDeviceIsKnownMissing) {
    auto audio = engine::backend::makeAudioOnFirstSound([] { return nullptr; }, nullptr);
    EXPECT_TRUE(audio->playMusic("a.mp3", true)) << "before it is known, music is taken";
    // The first settle belongs to the asking turn; the second calls the factory and gets null.
    audio->settle();
    audio->settle();
    EXPECT_FALSE(audio->playMusic("a.mp3", true));
    EXPECT_FALSE(audio->playEffect("e.wav", 1, 0, 1));
    EXPECT_FALSE(audio->isMusicPlaying());
}

INSTANTIATE_TEST_SUITE_P(Cases, AudioOnFirstSound, testing::ValuesIn(kCases),
                         [](const auto& info) {
                             // GoogleTest takes only letters, digits and underscores here, so "no
                             // device: said once, silent after" becomes
                             // no_device_said_once_silent_after.
                             std::string name;
                             for (const char* p = info.param.what; *p; ++p)
                                 if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
                                 else if (*p == ' ') name += '_';
                             return name;
                         });

}  // namespace
