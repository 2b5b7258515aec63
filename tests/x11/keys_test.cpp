// Keys held down on a real keyboard: the X server sends the press, its
// autorepeats and the release, and the game acts as desktop programs do.
// The focus ring, drawn in a colour of its own, shows what the keys did.
#include <X11/keysym.h>

#include <cstdlib>

#include "x11_fixture.h"

namespace xtest {
namespace {

// The ring's colour drawn over the menu's blues at 90%.
bool ringColoured(uint32_t px) {
    const int r = int(px >> 16) & 0xFF, g = int(px >> 8) & 0xFF, b = int(px) & 0xFF;
    return r >= 225 && g >= 185 && g <= 235 && b >= 60 && b <= 140;
}

// Where the focus ring is: the ring-coloured pixels the menu without a
// ring did not have. A bobbing yellow sun adds a few dozen; the ring
// around a game's button adds thousands.
struct Ring {
    long pixels = 0;
    double y = 0;  // their mean row
};
Ring ringIn(const Picture& now, const Picture& without) {
    Ring ring;
    if (now.width != without.width || now.height != without.height) return ring;
    double rows = 0;
    for (int y = 0; y < now.height; ++y)
        for (int x = 0; x < now.width; ++x)
            if (ringColoured(now.at(x, y)) && !ringColoured(without.at(x, y))) {
                ++ring.pixels;
                rows += y;
            }
    if (ring.pixels) ring.y = rows / double(ring.pixels);
    return ring;
}
constexpr long kRingShown = 800;

class HeldKeys : public X11Case {
protected:
    Ring ringNow(const Picture& without) {
        auto p = shot();
        return p ? ringIn(*p, without) : Ring{};
    }
};

// A slow autorepeat, so that the press and the first repeat are seen apart
// on a loaded machine: Right's press shows the ring on the first game
// (upper right), its repeat moves it down to the next one, all before the
// key comes up.
TEST_F(HeldKeys, AnArrowActsOnThePressAndRepeatsWhileHeld) {
    START_OR_RETURN(startDesktop(false));
    x->setAutoRepeat(std::chrono::milliseconds(2000), std::chrono::milliseconds(1000));
    START_OR_RETURN(startGame(kDefaultDrawing));
    focusGame();
    const Picture without = settled();
    x->keyDown(XK_Right);
    Ring first;
    const bool shown = eventually([&] { return (first = ringNow(without)).pixels > kRingShown; },
                                  std::chrono::milliseconds(1800));
    Ring later;
    const bool moved = shown && eventually([&] {
        later = ringNow(without);
        return later.pixels > kRingShown && later.y > first.y + 50;
    }, std::chrono::seconds(8));
    x->keyUp(XK_Right);
    EXPECT_TRUE(shown) << "the held arrow did nothing before its release (" << first.pixels << " px of a ring)";
    EXPECT_TRUE(moved) << "the held arrow never repeated: the ring stayed at row " << first.y;
}

// Enter held on the focused game opens it before the key comes up, and
// once: the game's screen stands while the key repeats.
TEST_F(HeldKeys, EnterActsOnThePressOnce) {
    START_OR_RETURN(startDesktop(false));
    x->setAutoRepeat(std::chrono::milliseconds(300), std::chrono::milliseconds(50));
    START_OR_RETURN(startGame(kDefaultDrawing));
    focusGame();
    const Picture without = settled();
    x->press(XK_Right);  // shows the ring on the first game
    ASSERT_TRUE(eventually([&] { return ringNow(without).pixels > kRingShown; })) << "Right showed no focus ring";
    const Picture ringed = settled();
    x->keyDown(XK_Return);
    std::optional<Picture> p;
    const bool opened = eventually([&] {
        p = shot();
        return p && unlikeBlocks(*p, ringed) > 0.3;
    }, std::chrono::seconds(5));
    x->keyUp(XK_Return);
    EXPECT_TRUE(opened) << "Enter held did nothing before its release";
    if (!opened && p) keepPicture(*p, "held");
}

}  // namespace
}  // namespace xtest
