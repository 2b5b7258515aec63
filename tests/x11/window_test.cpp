// The game's window as the window system treats it: covered, unmapped,
// resized, minimised and refocused while paused, toggled to full screen and
// back, and sized by a window manager. The window's own pixels are the
// evidence: what the paused game showed before a disturbance is what it
// must show after, and a game given the focus back moves again with no input.
// The engine's headers come before Xlib's, whose macros would rename words in them.
#include "engine/services.h"
#include "engine_backend/backend.h"

#include <X11/Xatom.h>
#include <X11/keysym.h>

#include <fstream>
#include <functional>
#include <iterator>

#include "x11_fixture.h"

namespace xtest {
namespace {

// Two pictures of the running menu seconds apart stay below a hundredth;
// a covered, black or misplaced picture is far above.
constexpr double kLooksLike = 0.05;

std::string drawingName(const testing::TestParamInfo<Drawing>& info) { return info.param.name; }

// The case tables below reach these from outside the fixture.
class WindowCase : public X11Case {
public:
    using X11Case::focusAway;
    using X11Case::focusGame;
    using X11Case::window;
    using X11Case::x;
    Window coverWindow = 0;

    // A cover over most of the game's window, mapped and seen in it.
    Window cover() {
        auto g = x->geometry(window);
        EXPECT_TRUE(g);
        if (!g) return 0;
        Window w = x->openWindow(g->x + 40, g->y + 40, g->width - 80, g->height - 80, kCoverColor);
        EXPECT_TRUE(eventually([&] {
            auto p = shot();
            return p && pixelsOf(*p, kCoverColor) > long(p->pixels.size()) / 2;
        })) << "the cover never showed in the game's window";
        return w;
    }

    bool hasSize(int w, int h) {
        auto g = x->geometry(window);
        return g && g->viewable && g->width == w && g->height == h;
    }

    // Stepping again: two pictures in a row differ, and the later one is
    // the menu as it was before, with nothing of other windows in it.
    void expectResumed(const Picture& before) {
        std::optional<Picture> a, b;
        bool ok = eventually([&] {
            a = shot();
            std::this_thread::sleep_for(std::chrono::milliseconds(150));
            b = shot();
            return a && b && differingPixels(*a, *b) > 0 && unlikeBlocks(*b, before) < kLooksLike &&
                   pixelsOf(*b, kCoverColor) == 0 && pixelsOf(*b, kRootColor) == 0;
        });
        if (ok) return;
        ADD_FAILURE() << "the game did not go on by itself: "
                      << (a && b ? "pictures differ in " + std::to_string(differingPixels(*a, *b)) +
                                       " px, unlike the menu before in " +
                                       std::to_string(int(100 * unlikeBlocks(*b, before))) + "% of it, " +
                                       std::to_string(pixelsOf(*b, kCoverColor)) + " px of the cover, " +
                                       std::to_string(pixelsOf(*b, kRootColor)) + " px of the desktop"
                                 : std::string("no picture"));
        keepPicture(before, "before");
        if (b) keepPicture(*b, "after");
    }
};

// ---- a paused game shows its own last canvas through anything ----

struct PausedCase {
    const char* name;
    bool windowManager;
    // Disturbs the paused window and puts it back.
    std::function<void(WindowCase&)> disturb;
    // The window's size afterwards; 0: as it was.
    int width = 0, height = 0;
};

void PrintTo(const PausedCase& c, std::ostream* os) { *os << c.name; }

class PausedPicture : public WindowCase, public testing::WithParamInterface<std::tuple<PausedCase, Drawing>> {};

PausedCase resized(const char* name, int w, int h) {
    return {name, false, [w, h](WindowCase& c) { c.x->resize(c.window, w, h); }, w, h};
}

const PausedCase kPausedCases[] = {
    {"CoveredAndUncovered", false,
     [](WindowCase& c) { c.x->destroy(c.cover()); }},
    {"CoveredAndUncoveredUnderOpenbox", true,
     [](WindowCase& c) { c.x->destroy(c.cover()); }},
    {"UnmappedAndMapped", false,
     [](WindowCase& c) {
         c.x->unmap(c.window);
         EXPECT_TRUE(eventually([&] {
             auto g = c.x->geometry(c.window);
             return g && !g->viewable;
         }));
         c.x->map(c.window);
     }},
    // The canvas at its own scale between bars at the sides, above and below,
    // and scaled down.
    resized("ResizedWider", 800, 960),
    resized("ResizedTaller", 540, 1060),
    resized("ResizedSmaller", 360, 800),
};

// Bars black (but for a seam of two pixels, a scaler's rounding), nothing of the
// desktop or the cover, and inside the letterbox the canvas as it was.
std::string letterboxFault(const Picture& now, const Picture& canvas) {
    Box b = letterbox(canvas.width, canvas.height, now.width, now.height);
    long barPixels = 0;
    for (int y = 0; y < now.height; ++y)
        for (int x = 0; x < now.width; ++x) {
            bool seam = x >= b.x - 2 && x < b.x + b.width + 2 && y >= b.y - 2 && y < b.y + b.height + 2;
            barPixels += !seam && now.at(x, y) != 0;
        }
    const Picture expected = letterboxed(canvas, now.width, now.height);
    const bool sameScale = b.width == canvas.width && b.height == canvas.height;
    const long differing = differingPixels(now, expected);
    const double mean = meanDifference(now, expected, b);
    std::string fault;
    if (barPixels) fault += std::to_string(barPixels) + " px of the bars not black; ";
    if (long n = pixelsOf(now, kCoverColor)) fault += std::to_string(n) + " px of the cover; ";
    if (long n = pixelsOf(now, kRootColor)) fault += std::to_string(n) + " px of the desktop; ";
    if (sameScale && differing) fault += std::to_string(differing) + " px unlike the canvas before; ";
    if (!sameScale && mean > 16) fault += "the scaled canvas is off by " + std::to_string(mean) + " a channel; ";
    return fault;
}

TEST_P(PausedPicture, ShowsTheCanvasItDrewBefore) {
    const auto& [kase, drawing] = GetParam();
    START_OR_RETURN(startDesktop(kase.windowManager));
    START_OR_RETURN(startGame(drawing));
    settled();
    const Picture before = focusAway();
    ASSERT_EQ(pixelsOf(before, kCoverColor), 0) << "the game draws the cover's colour";
    kase.disturb(*this);
    const int w = kase.width ? kase.width : kWindowW, h = kase.height ? kase.height : kWindowH;
    ASSERT_TRUE(eventually([&] { return hasSize(w, h); })) << "the window never became " << w << "x" << h;
    std::string fault;
    std::optional<Picture> now;
    eventually([&] {
        now = shot();
        fault = now ? letterboxFault(*now, before) : "no picture";
        return fault.empty();
    });
    EXPECT_EQ(fault, "") << "the paused window does not show its last canvas";
    if (!fault.empty() && now) {
        keepPicture(before, "before");
        keepPicture(*now, "after");
    }
}

INSTANTIATE_TEST_SUITE_P(X11, PausedPicture,
                         testing::Combine(testing::ValuesIn(kPausedCases),
                                          testing::Values(kDefaultDrawing, kGlDrawing)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
                         });

// ---- a game paused by the window system goes on when it comes back ----

struct ResumeCase {
    const char* name;
    bool windowManager;
    std::function<void(WindowCase&)> pause, resume;
    // Whether pause leaves the window to be seen standing still.
    bool stillAfterPause = true;
};

void PrintTo(const ResumeCase& c, std::ostream* os) { *os << c.name; }

class Resumes : public WindowCase, public testing::WithParamInterface<std::tuple<ResumeCase, Drawing>> {};

const ResumeCase kResumeCases[] = {
    {"FocusAwayAndBack", false, [](WindowCase& c) { c.focusAway(); }, [](WindowCase& c) { c.focusGame(); },
     false},
    {"FocusAwayAndBackUnderOpenbox", true, [](WindowCase& c) { c.focusAway(); },
     [](WindowCase& c) { c.focusGame(); }, false},
    // openbox gives the new window the focus, and the game its focus back
    // when that window closes.
    {"WindowOpenedOverItAndClosedUnderOpenbox", true,
     [](WindowCase& c) {
         c.focusGame();
         c.coverWindow = c.cover();
         c.x->activate(c.coverWindow);
     },
     [](WindowCase& c) { c.x->destroy(c.coverWindow); }},
    {"MinimisedAndRestoredUnderOpenbox", true,
     [](WindowCase& c) {
         c.focusGame();
         c.x->iconify(c.window);
         EXPECT_TRUE(eventually([&] {
             auto g = c.x->geometry(c.window);
             return g && !g->viewable;
         })) << "openbox never minimised the window";
     },
     [](WindowCase& c) { c.x->activate(c.window); }, false},
};

TEST_P(Resumes, AndGoesOnWithNoInput) {
    const auto& [kase, drawing] = GetParam();
    START_OR_RETURN(startDesktop(kase.windowManager));
    START_OR_RETURN(startGame(drawing));
    const Picture before = settled();
    kase.pause(*this);
    if (kase.stillAfterPause) still();
    kase.resume(*this);
    expectResumed(before);
}

INSTANTIATE_TEST_SUITE_P(X11, Resumes,
                         testing::Combine(testing::ValuesIn(kResumeCases),
                                          testing::Values(kDefaultDrawing, kGlDrawing)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
                         });

// ---- full screen and back without a window manager ----

class FullScreen : public WindowCase, public testing::WithParamInterface<Drawing> {};

TEST_P(FullScreen, TwiceGivesTheWindowedPictureBack) {
    START_OR_RETURN(startDesktop(false));
    START_OR_RETURN(startGame(GetParam()));
    const Picture before = settled();
    focusGame();
    x->press(XK_F11);
    // A player looks before pressing again: wait for the first press to show,
    // as another size or another picture.
    eventually(
        [&] {
            auto p = shot();
            return !hasSize(kWindowW, kWindowH) || (p && unlikeBlocks(*p, before) > kLooksLike);
        },
        std::chrono::seconds(10));
    x->press(XK_F11);
    EXPECT_TRUE(eventually([&] { return hasSize(kWindowW, kWindowH); })) << "the window never got its size back";
    expectResumed(before);
}

INSTANTIATE_TEST_SUITE_P(X11, FullScreen, testing::Values(kDefaultDrawing, kGlDrawing), drawingName);

// Without a window manager nothing answers the request for full screen:
// whatever size the window ends at, it shows the whole canvas laid out for
// that size, letterboxed, never a layout for the screen's size cropped to
// the window's.
TEST_P(FullScreen, WithoutAWindowManagerShowsTheWholeCanvasInTheWindowItHas) {
    START_OR_RETURN(startDesktop(false));
    START_OR_RETURN(startGame(GetParam()));
    const Picture before = settled();
    focusGame();
    x->press(XK_F11);
    std::optional<Picture> now;
    std::optional<Geometry> g;
    double unlike = 1;
    const bool whole = eventually(
        [&] {
            g = x->geometry(window);
            now = shot();
            if (!g || !now) return false;
            unlike = unlikeBlocks(*now, letterboxed(before, now->width, now->height));
            return unlike < kLooksLike && (now->width != kWindowW || now->height != kWindowH);
        },
        std::chrono::seconds(10));
    EXPECT_TRUE(whole || (g && g->width == kWindowW && g->height == kWindowH && unlike < kLooksLike))
        << "after F11 the " << (g ? std::to_string(g->width) + "x" + std::to_string(g->height) : "?")
        << " window is unlike the canvas in it in " << int(100 * unlike) << "% of it";
    if (now && unlike >= kLooksLike) {
        keepPicture(before, "before");
        keepPicture(*now, "full");
    }
}

// A window manager killed outright leaves its root properties behind: a
// list of what it supported, and a check window that is gone or was
// removed. Nothing honours full screen, and the game must not believe it.
struct LeftoverCase {
    const char* name;
    bool checkLeft;  // _NET_SUPPORTING_WM_CHECK still names a window (now gone)
};
void PrintTo(const LeftoverCase& c, std::ostream* os) { *os << c.name; }

class FullScreenAfterAWindowManager : public WindowCase, public testing::WithParamInterface<LeftoverCase> {};

TEST_P(FullScreenAfterAWindowManager, ShowsTheWholeCanvas) {
    START_OR_RETURN(startDesktop(false));
    x->setRootProperty("_NET_SUPPORTED", XA_ATOM,
                       {x->atomNamed("_NET_WM_STATE_FULLSCREEN"), x->atomNamed("_NET_WM_STATE")});
    if (GetParam().checkLeft) {
        Window gone = x->openWindow(0, 0, 10, 10, 0);
        x->destroy(gone);
        x->setRootProperty("_NET_SUPPORTING_WM_CHECK", XA_WINDOW, {gone});
    }
    START_OR_RETURN(startGame(kDefaultDrawing));
    const Picture before = settled();
    focusGame();
    x->press(XK_F11);
    double unlike = 1;
    const bool whole = eventually(
        [&] {
            auto now = shot();
            if (!now) return false;
            unlike = unlikeBlocks(*now, letterboxed(before, now->width, now->height));
            return unlike < kLooksLike && now->width == kScreenW;
        },
        std::chrono::seconds(10));
    EXPECT_TRUE(whole) << "after F11 the window is unlike the canvas in it in " << int(100 * unlike) << "% of it";
}

INSTANTIATE_TEST_SUITE_P(X11, FullScreenAfterAWindowManager,
                         testing::Values(LeftoverCase{"SupportedListAndAGoneCheckWindow", true},
                                         LeftoverCase{"SupportedListOnly", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- what the game says of the clipboard ----

// Text on the clipboard outlives the game only where a clipboard manager
// holds CLIPBOARD_MANAGER to take it over.
class Clipboard : public WindowCase {};

TEST_F(Clipboard, OutlivesTheGameOnlyWithAClipboardManager) {
    START_OR_RETURN(startDesktop(false));
    setenv("DISPLAY", server->display().c_str(), 1);
    setenv("SDL_VIDEODRIVER", "x11", 1);
    ASSERT_TRUE(engine::backend::initVideo(false));
    EXPECT_FALSE(engine::backend::clipboardOutlivesGame()) << "no clipboard manager runs";
    x->ownSelection("CLIPBOARD_MANAGER");
    EXPECT_TRUE(engine::backend::clipboardOutlivesGame()) << "a clipboard manager runs";
    engine::backend::shutdownVideo();
    unsetenv("SDL_VIDEODRIVER");
}

// ---- leaving full screen puts the window back where it was ----

struct PlaceCase {
    const char* name;
    const char* windowManager;  // "": none
    KeySym key, modifier;
};
void PrintTo(const PlaceCase& c, std::ostream* os) { *os << c.name; }

class FullScreenAndBack : public WindowCase, public testing::WithParamInterface<PlaceCase> {};

TEST_P(FullScreenAndBack, ReturnsTheWindowToItsPlace) {
    const PlaceCase& c = GetParam();
    START_OR_RETURN(startDesktop(*c.windowManager != 0, c.windowManager));
    START_OR_RETURN(startGame(kDefaultDrawing));
    // Somewhere a window manager would not choose by itself.
    std::optional<Geometry> placed;
    ASSERT_TRUE(eventually([&] { return (placed = x->geometry(window)) && placed->viewable; }));
    focusGame();
    placed = x->geometry(window);
    ASSERT_TRUE(placed);
    x->press(c.key, c.modifier);
    ASSERT_TRUE(eventually([&] { return hasSize(kScreenW, kScreenH); })) << "the window never filled the screen";
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    x->press(c.key, c.modifier);
    std::optional<Geometry> back;
    const bool returned = eventually([&] {
        back = x->geometry(window);
        return back && back->width == kWindowW && back->height == kWindowH && back->x == placed->x &&
               back->y == placed->y;
    });
    EXPECT_TRUE(returned) << "the window was at " << placed->x << "," << placed->y << " and came back at "
                          << (back ? std::to_string(back->x) + "," + std::to_string(back->y) + " " +
                                         std::to_string(back->width) + "x" + std::to_string(back->height)
                                   : std::string("?"));
}

const PlaceCase kPlaceCases[] = {
    {"F11UnderFluxbox", "fluxbox", XK_F11, 0},
    {"AltEnterUnderFluxbox", "fluxbox", XK_Return, XK_Alt_L},
    {"F11UnderOpenbox", "openbox", XK_F11, 0},
    {"F11WithoutAWindowManager", "", XK_F11, 0},
};

INSTANTIATE_TEST_SUITE_P(X11, FullScreenAndBack, testing::ValuesIn(kPlaceCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- the icon a task bar shows ----

// The package's icon, pixel for pixel (alpha kept, colours where it is not
// transparent), under a window manager (which may read it once mapped) and
// without one.
class Icon : public WindowCase, public testing::WithParamInterface<bool> {};

TEST_P(Icon, IsTheGamesOwn) {
    START_OR_RETURN(startDesktop(GetParam()));
    START_OR_RETURN(startGame(kDefaultDrawing));
    std::ifstream in(BRINDLE_ICON_PNG, std::ios::binary);
    const std::vector<uint8_t> png((std::istreambuf_iterator<char>(in)), {});
    const auto expected = engine::decodeImage(png.data(), png.size());
    ASSERT_TRUE(expected) << "cannot read " << BRINDLE_ICON_PNG;
    const std::vector<unsigned long> icon = x->icon(window);
    ASSERT_GE(icon.size(), 2u) << "the window has no _NET_WM_ICON";
    ASSERT_EQ(icon[0], unsigned(expected->width));
    ASSERT_EQ(icon[1], unsigned(expected->height));
    ASSERT_GE(icon.size(), 2 + size_t(expected->width) * size_t(expected->height));
    long unlike = 0;
    for (size_t i = 0; i < size_t(expected->width) * size_t(expected->height); ++i) {
        const unsigned long argb = icon[2 + i];
        const uint8_t* rgba = &expected->rgba[4 * i];
        const int a = int(argb >> 24) & 0xFF;
        bool same = std::abs(a - rgba[3]) <= 1;
        if (rgba[3] > 0)
            same = same && std::abs(int(argb >> 16 & 0xFF) - rgba[0]) <= 2 &&
                   std::abs(int(argb >> 8 & 0xFF) - rgba[1]) <= 2 && std::abs(int(argb & 0xFF) - rgba[2]) <= 2;
        unlike += !same;
    }
    EXPECT_EQ(unlike, 0) << "pixels of the window's icon unlike the package's";
}

INSTANTIATE_TEST_SUITE_P(X11, Icon, testing::Values(false, true),
                         [](const auto& info) { return std::string(info.param ? "UnderOpenbox" : "WithoutAWindowManager"); });

// ---- the smallest window ----

class MinimumSizeUnderOpenbox : public WindowCase {};

class MinimumSize : public WindowCase, public testing::WithParamInterface<bool> {};

// With a window manager too: it maps the window, and SDL writes the hints again.
TEST_P(MinimumSize, IsInTheWindowsNormalHints) {
    START_OR_RETURN(startDesktop(GetParam()));
    START_OR_RETURN(startGame(kDefaultDrawing));
    auto hints = x->normalHints(window);
    ASSERT_TRUE(hints) << "the window has no WM_NORMAL_HINTS";
    ASSERT_TRUE(hints->flags & PMinSize) << "WM_NORMAL_HINTS has no minimum size";
    EXPECT_EQ(hints->min_width, 180);
    EXPECT_EQ(hints->min_height, 320);
}

INSTANTIATE_TEST_SUITE_P(X11, MinimumSize, testing::Values(false, true),
                         [](const auto& info) { return std::string(info.param ? "UnderOpenbox" : "WithoutAWindowManager"); });

TEST_F(MinimumSizeUnderOpenbox, HoldsWhenTheWindowIsDraggedSmaller) {
    START_OR_RETURN(startDesktop(true));
    START_OR_RETURN(startGame(kDefaultDrawing));
    x->resize(window, 100, 100);
    std::optional<Geometry> g;
    ASSERT_TRUE(eventually([&] {
        g = x->geometry(window);
        return g && (g->width != kWindowW || g->height != kWindowH);
    })) << "openbox never resized the window";
    EXPECT_GE(g->width, 180);
    EXPECT_GE(g->height, 320);
}

}  // namespace
}  // namespace xtest
