// Factories for the browser build's implementations (WebGL, Web Audio,
// localStorage, fetch, stb) and the few page facilities the web host and
// the web entry point need. No emscripten type appears here.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/director.h"
#include "engine/http.h"
#include "engine/run_history.h"
#include "engine/services.h"

namespace engine::backend::web {

// The page's canvas ("#canvas") drawn with WebGL 1. `points` is the canvas
// size the game lays out on; it never changes. The canvas is letterboxed at
// that aspect in the window, its backing store sized by the device pixel
// ratio, and laid out again on resize and rotation. Null without WebGL.
// pausedLine is shown, in the game's language, while the context stays lost.
std::unique_ptr<View> makeCanvasView(Size points, const std::string& pausedLine);

// Web Audio; effects and music are decoded on first use. Until the page
// has had a tap, click or key press nothing is heard: music asked for
// before then starts at that moment, effects before then are dropped.
std::unique_ptr<AudioBackend> makeWebAudio();

// Text with stb_truetype, laid out as on desktop.
std::unique_ptr<TextRasterizer> makeStbRasterizer();

// Why the browser did not keep a write.
enum class StorageRefusal { Full, Refused };
// Typed values in the page's localStorage under "<prefix><key>". Storage
// that is full, disabled or refused makes writes return false (and calls
// onRefused, when given, with the reason) and reads give the absent value.
std::shared_ptr<KeyValueStore> openLocalStorageStore(const std::string& prefix,
                                                     std::function<void(StorageRefusal)> onRefused = {});

// The history of finished runs in the page's localStorage, each run under a
// key of its own, "<prefix><endedAt>-<random>", so windows of one site
// finishing runs at once keep every run. append() is true once the browser
// has the run; storage that is full, disabled or refused makes it false and
// calls onRefused, as the settings store does. runs() reads the storage
// each time (other windows' runs included), oldest first; a damaged value
// is skipped with one line on stderr, a later format's read as far as its
// fields are understood. The records are kept as given: stamping the
// version and the seeded flag is the caller's.
std::shared_ptr<RunHistory> openLocalStorageRunHistory(const std::string& prefix,
                                                       std::function<void(StorageRefusal)> onRefused = {});

// fetch with an AbortController, under the same limits as the desktop client.
std::unique_ptr<HttpClient> makeFetchHttpClient();

// ---- the page ----
// location.search, e.g. "?seed=3&lang=ja" ("" when there is none).
std::string pageQuery();
// The Web Share API with the text and the image where it can share files;
// otherwise downloads the image and puts the text on the clipboard.
void shareOnPage(const std::string& text, const std::vector<uint8_t>& jpeg, const std::string& fileName);
// A new tab (no opener). The caller checks the address.
void openInNewTab(const std::string& url);
// Whether every asset is in: the page loads those the first screen does not
// need after its first frame. Until then the game holds the player's input.
bool assetsLoaded();
// The feed address the site's page names (<meta name="brindlecap-feed">), "" when none.
std::string siteFeedAddress();
// `address` resolved against the page's own address (so "feed.json" or
// "/feed.json" is on the site's origin); "" when it is empty or no address.
std::string pageAddress(const std::string& address);
// A line in the page outside the canvas (#notice), in the game's language;
// the same text is shown once however often it is asked for.
void showPageNotice(const std::string& text);
// <html lang> ("en", "ja", "zh-Hans" or "zh-Hant") and the canvas's
// accessible name in that language (kept as it is when empty).
void setPageLanguage(const std::string& tag, const std::string& canvasLabel);
// The page's words for a screen reader (#summary, a polite live region
// outside the canvas): set again, the new text is announced.
void setPageSummary(const std::string& text);
// Calls fn when another window of the site changes a stored value whose key
// starts with `prefix`, or clears the storage (the page's "storage" event;
// this page's own writes never call it).
void onStorageChangedElsewhere(const std::string& prefix, std::function<void()> fn);
// Hands the player `text` as a file to keep (a Blob download named fileName).
void downloadOnPage(const std::string& fileName, const std::string& mimeType, const std::string& text);
// Tells the page the game has drawn its first frame and is running.
void markPageReady();
// Calls fn in a task of its own, as soon as the page has run what is
// waiting (input, painting): a step of a long start that keeps the page
// answering. Unlike a zero timeout, a chain of these is never slowed to
// one step per 4 ms.
void runSoon(void (*fn)());
// Shows a one-line message over the page (the game could not start).
void showPageError(const std::string& message);
// ---- the page's frame loop ----
// The loop runs turn(now) (now: the page's clock in seconds) and then
// sleeps for what it returns: 0 asks for the next animation frame, a
// longer wait sets a timer (its turn still comes on an animation frame),
// infinity asks for nothing at all. While nothing can change, the page
// requests no animation frame and costs nothing. Returns at once.
void runPageLoop(std::function<double(double now)> turn);
// Runs a turn on the next animation frame, whatever the loop was waiting
// for. Input, visibility, a finished fetch (through the director's wake
// handler) and a sound's end call it; anything else that changes what a
// turn would do must call it too. Cheap, and safe from any event handler.
void wakePageLoop();
// Something besides the game that needs turns of the loop, e.g. a gamepad:
//
//     int id = addLoopClient([](double now) {
//         if (!padConnected()) return std::numeric_limits<double>::infinity();
//         pollPadAndFeedTheDirector();  // input here is stepped in this turn
//         return 0.0;                   // poll on every animation frame
//     });
//     // on "gamepadconnected": wakePageLoop(); when done: removeLoopClient(id);
//
// The client is called at the start of every turn, before the game's step,
// with the page's clock in seconds, and returns the seconds until it next
// needs a turn: 0 for every animation frame (poll at the display's rate),
// 1.0 / R to poll at R per second, T - now to be woken at time T, infinity
// for not until something wakes the loop. The loop sleeps for the shortest
// wait anyone asked for. Turns also come for other reasons (input, the
// game's own frames): a client must not count on the wait it asked for
// having passed. Returns an id for removeLoopClient (0: no client).
int addLoopClient(std::function<double(double now)> client);
void removeLoopClient(int id);
// The director on the page's loop: stepped when a step is due, as the
// desktop FrameLoop does, the page asleep in between; firstFrame() runs
// once, after the step that drew the first frame.
void runDirectorOnPage(std::function<void()> firstFrame);
// Draws `count` whole frames of the running scene now, each finished by the
// GPU (SwiftShader in tests), and returns the mean milliseconds per frame.
// For benchmarks; the frames are not shown.
double timeWholeFrames(int count);
// Calls fn(true) when the page is hidden (another tab, the phone locked)
// or its WebGL context is lost, and fn(false) once it is shown with its
// picture back.
void onPageHidden(std::function<void(bool hidden)> fn);

}  // namespace engine::backend::web
