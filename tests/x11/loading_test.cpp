// What the running game has loaded: the first frame and the menu need
// neither libcurl (with its TLS stack) nor SDL_mixer (with its codecs), so
// they come in only when a request or a sound asks for them.
#include <fstream>
#include <sstream>

#include "x11_fixture.h"

namespace xtest {
namespace {

struct LoadCase {
    const char* name;
    bool music;
    std::vector<std::string> options;
    bool mixerOnTheMenu;
};

void PrintTo(const LoadCase& c, std::ostream* os) { *os << c.name; }

class Loading : public X11Case, public testing::WithParamInterface<LoadCase> {
protected:
    bool mapped(const char* library) const {
        std::ifstream maps("/proc/" + std::to_string(game->pid()) + "/maps");
        std::stringstream text;
        text << maps.rdbuf();
        return text.str().find(library) != std::string::npos;
    }
};

// The music, on unless switched off, asks for the mixer as the menu opens;
// nothing there asks for curl.
TEST_P(Loading, TheMenuHasOnlyWhatItsSoundsNeed) {
    const LoadCase& c = GetParam();
    music = c.music;
    effects = true;
    extraOptions = c.options;
    START_OR_RETURN(startDesktop(false));
    START_OR_RETURN(startGame(kDefaultDrawing));
    settled();
    if (c.mixerOnTheMenu)
        EXPECT_TRUE(eventually([&] { return mapped("libSDL2_mixer"); })) << "the menu's music never opened the mixer";
    else
        EXPECT_FALSE(mapped("libSDL2_mixer")) << "the mixer is loaded with no sound asked for";
    EXPECT_FALSE(mapped("libcurl")) << "curl is loaded with no request made";
    EXPECT_EQ(errors().find("no audio device"), std::string::npos) << errors();
}

INSTANTIATE_TEST_SUITE_P(X11, Loading,
                         testing::Values(LoadCase{"MusicOn", true, {}, true},
                                         LoadCase{"MusicOff", false, {}, false},
                                         LoadCase{"Muted", true, {"--mute"}, false}),
                         [](const auto& info) { return std::string(info.param.name); });

class FirstSound : public Loading {};

// With the music off the first sound is a button's: it opens the mixer then.
TEST_F(FirstSound, OfAButtonOpensTheMixer) {
    music = false;
    effects = true;
    START_OR_RETURN(startDesktop(false));
    START_OR_RETURN(startGame(kDefaultDrawing));
    focusGame();
    const Picture menu = settled();
    ASSERT_FALSE(mapped("libSDL2_mixer"));
    x->press(XK_Right);   // the focus ring on the first game
    x->press(XK_Return);  // opens it, with the button's sound
    EXPECT_TRUE(eventually([&] { return mapped("libSDL2_mixer"); })) << "the button's sound never opened the mixer";
    EXPECT_TRUE(eventually([&] {
        auto p = shot();
        return p && unlikeBlocks(*p, menu) > 0.3;
    })) << "the game did not open";
    EXPECT_EQ(errors().find("no audio device"), std::string::npos) << errors();
}

// A machine without SDL_mixer plays as one without a sound card: the menu
// runs, music switched on, and one line says so.
TEST_F(FirstSound, WithoutTheMixerTheGamePlaysSilentlyAndSaysSo) {
    music = true;
    effects = true;
    extraEnvironment = {std::string("LD_PRELOAD=") + REFUSE_LIBRARY_SHIM, "BRINDLE_REFUSE_LIBRARY=libSDL2_mixer"};
    START_OR_RETURN(startDesktop(false));
    START_OR_RETURN(startGame(kDefaultDrawing));
    focusGame();
    const Picture menu = settled();
    const std::string said = "brindlecap: no audio device: the game plays silently\n";
    EXPECT_TRUE(eventually([&] { return errors().find(said) != std::string::npos; })) << errors();
    x->press(XK_Right);
    x->press(XK_Return);  // a button's sound, asked for with no mixer
    EXPECT_TRUE(eventually([&] {
        auto p = shot();
        return p && unlikeBlocks(*p, menu) > 0.3;
    })) << "the game did not open";
    EXPECT_FALSE(mapped("libSDL2_mixer"));
    EXPECT_EQ(errors(), said) << "said more than once, or more than that";
    EXPECT_FALSE(game->waitFor(0)) << "the game ended; it said:\n" << errors();
}

}  // namespace
}  // namespace xtest
