// Factories for the real platform implementations (SDL2, SDL_image,
// SDL_ttf, SDL_mixer, SQLite, libcurl). Only the program's entry points and
// the tests see this header; no SDL, SQLite or curl type appears in it.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/director.h"
#include "engine/http.h"
#include "engine/run_history.h"
#include "engine/services.h"

namespace engine::backend {

// The smallest window: a 9:16 canvas of this size shows every button at 24
// points or more.
constexpr int kMinWindowWidth = 180, kMinWindowHeight = 320;

struct WindowConfig {
    std::string title = "Brindlecap";
    // The window in points; the canvas is the largest 9:16 part of it. 0:
    // fit a 9:16 canvas to the screen.
    int width = 0, height = 0;
    bool fullscreen = false;
    bool vsync = true;
    // Where frames are drawn: through SDL's renderer on the window, or by
    // SDL's software renderer in memory with only the changed parts copied
    // to the window. Automatic takes memory when SDL's renderer would draw
    // with the CPU anyway: SDL_RENDER_DRIVER=software, or, when it names
    // none, no GPU (no render node: no GL context is made at all) or a GL
    // that rasterizes in software.
    enum class Drawing { Automatic, Renderer, Memory } drawing = Drawing::Automatic;
    // Called from pollEvents when the window is minimised or loses the
    // focus, and when it is back and focused; either may be empty.
    std::function<void()> onBackground, onForeground;
    // The window's icon for task bars and switchers: PNG bytes that outlive
    // the window; none: the window system's own.
    const uint8_t* iconPng = nullptr;
    size_t iconPngSize = 0;
};

// Initialises SDL's video and event subsystems. headless picks SDL's
// offscreen/dummy drivers so no display is needed. Safe to call twice.
bool initVideo(bool headless);
// For a window: never SDL's fallback to drivers that show nothing
// (offscreen, dummy) unless SDL_VIDEODRIVER names one. False without a display.
// Also makes SIGINT and SIGTERM (and SIGHUP, unless ignored) a quit the
// loop sees in any state, paused or not.
bool initDisplayVideo();
// SDL's own words for why initDisplayVideo found no display; "" when it
// found no driver to try.
std::string videoFailureReason();
// Whether text put on the clipboard stays there after the game closes: on
// X11 only while a clipboard manager runs to take it over.
bool clipboardOutlivesGame();
// The signal that asked the program to quit; 0 when none did.
int quitSignal();
// When the connection to the X display breaks, lastWords runs (close what
// must not be lost, say why) and the process ends at once with status 1,
// without running exit handlers that would wait on the dead connection.
void setDisplayLostHandler(std::function<void()> lastWords);
void shutdownVideo();

// A resizable window no smaller than the minimum; the canvas keeps its size
// and is letterboxed, taps are mapped through the letterbox, and F11 or
// Alt+Enter toggles full screen. Null when no window can be made.
// A finished frame stays in the back buffer (so a capture can read it)
// until present() or the next beginFrame shows it.
std::unique_ptr<View> makeWindowView(const WindowConfig& config);
// Draws into memory with SDL's software renderer; no display needed.
// Null for a size outside 1 .. kMaxImagePixels pixels.
std::unique_ptr<View> makeOffscreenView(int width, int height);

// The libcurl client on the library named by `soname` (makeCurlHttpClient
// names the one the program was built with). Its worker, and the library,
// load with the first request; when the library cannot be loaded every
// request fails as CannotConnect, as on a machine with no network.
std::unique_ptr<HttpClient> makeCurlHttpClient(const std::string& soname);

// SDL_mixer output; null when no audio device can be opened (or SDL_mixer,
// loaded here on first use, cannot be). Effects play at their own pitch
// (SDL_mixer has no pitch control).
std::unique_ptr<AudioBackend> makeMixerAudio();
// The same on the library named by `soname`.
std::unique_ptr<AudioBackend> makeMixerAudio(const std::string& soname);
// Stands in for the backend `make` returns until the first frame is out:
// sounds asked for until then are kept, and `make` runs on the loop's turn
// after the first one that asked (so that frame is shown first), on the
// main thread. When it returns null, `unavailable` runs once and the game
// plays silently.
std::unique_ptr<AudioBackend> makeAudioOnFirstSound(std::function<std::unique_ptr<AudioBackend>()> make,
                                                    std::function<void()> unavailable);
// Whether SDL_mixer's output device is open now (it closes while silent).
bool isAudioDeviceOpen();
// SDL_ttf text; null when SDL_ttf cannot start.
std::unique_ptr<TextRasterizer> makeTtfRasterizer();

// SQLite file store. A file that is not a database, fails its integrity
// check, or holds anything but the store's own tables (the settings' exactly;
// the runs' with at least their columns, and any index on it; a log left by
// another database included) is moved aside with its logs (never deleted), one line
// on stderr says so, and a fresh store starts. A file the user may not open
// is left exactly as it is: the store is then empty and refuses every write
// (check storeAccessProblem first to refuse the start instead). While another process holds the file's write lock, a
// write from the opening thread (the one drawing frames) fails within 5 ms;
// its value is still read back and is written with the next write that
// gets through (or at close). Other threads keep trying for up to 5 s.
//
// A write that fails for any other reason (a full disk, a store that could
// not be made at all) is kept the same way, tried again with every later
// write and at close, and said once on stderr until the writes land again;
// onTrouble (any thread) hears of it too, for a word on screen. A value
// longer than its read allows is judged by its length before it is read,
// read as absent, and said once per key.
enum class StoreTrouble { CannotCreate, NotSaved };
using StoreTroubleHandler = std::function<void(StoreTrouble)>;
std::shared_ptr<KeyValueStore> openSqliteStore(const std::string& path, StoreTroubleHandler onTrouble = nullptr);
// The history of runs kept in the same file as the store's settings, one
// transaction per run, held back and retried on trouble as a setting is
// (and said the same way); null when store is not an SQLite store. A run
// out of any range a stored run may have is refused and said.
std::shared_ptr<RunHistory> storeRunHistory(const std::shared_ptr<KeyValueStore>& store);
// Every run kept in the store at path, oldest first, read without changing
// the file (damaged rows skipped and said). No file, or a store from before
// the history, holds no runs. problem says why none could be read.
struct StoredRuns {
    std::vector<RunRecord> runs;
    std::string problem;
};
StoredRuns readStoredRuns(const std::string& path);
// Why SQLite could never open a store at path (a full path longer than it
// takes); "" when it could.
std::string storePathProblem(const std::string& path);
// "FILE: permission denied" when the store file or one of its logs exists
// and this user may not open it for reading and writing; "" otherwise.
std::string storeAccessProblem(const std::string& path);

}  // namespace engine::backend
