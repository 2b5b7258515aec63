// The director runs one scene at a time, replaces scenes under a colour
// fade, and advances everything in one step(dt): queued input, main-thread
// tasks (HTTP completions), actions and timers, drawing (only what changed),
// captures, and the autorelease pool.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/node.h"
#include "engine/renderer.h"
#include "engine/sprite.h"

namespace engine {

namespace detail { class FrameRecord; }

// Where frames go and where input comes from: a window or an offscreen
// surface. Sizes are in points; the view maps device pixels and letterbox.
class View {
public:
    virtual ~View() = default;
    virtual Size frameSize() const = 0;
    virtual Renderer& renderer() = 0;
    // Feeds pending device events to the director; false once the user
    // asked to close the window.
    virtual bool pollEvents() = 0;
    virtual void setTitle(const std::string& title) { (void)title; }
    // Shows the frame drawn since the last call, if one was; may wait for
    // the display. No-op offscreen.
    virtual void present() {}
    // Sleeps until a device event arrives, wake() is called, or `seconds`
    // pass (< 0: no limit). Events are left for pollEvents.
    virtual void waitForEvents(double seconds) { (void)seconds; }
    // Ends a waitForEvents early. Thread-safe.
    virtual void wake() {}
};

class Director {
public:
    static Director& instance();
    // Tears down scenes, timers, queued tasks and captures, input state and
    // the view (its textures go first), and restores the defaults (tests
    // call it between cases).
    void reset();

    // Replacing a view drops the texture cache: its textures belong to the
    // old view's renderer.
    void setView(std::unique_ptr<View> view);
    View* getView() const { return view_.get(); }

    void setAnimationInterval(double seconds) { interval_ = seconds; }
    double getAnimationInterval() const { return interval_; }
    void setContentScaleFactor(float f) { contentScale_ = f; }
    float getContentScaleFactor() const { return contentScale_; }
    void setDisplayStats(bool on) { displayStats_ = on; }
    // The view's frame size in points (0 x 0 without a view).
    Size getWinSize() const;
    Size getVisibleSize() const;
    Vec2 getVisibleOrigin() const;

    // Starts the first scene: onEnter, then onEnterTransitionDidFinish at once.
    void runWithScene(Scene* scene);
    // Fades the running scene out to color, then the new one in. The new
    // scene enters at the start and becomes the running scene; the old one
    // exits and is cleaned up at the end. A replace during a fade first
    // completes that fade.
    void replaceScene(Scene* scene, float duration, const Color3& color);
    // Without a transition: the old scene exits and the new one enters at once.
    void replaceScene(Scene* scene);
    Scene* getRunningScene() const { return running_.get(); }
    bool isTransitioning() const { return transition_ != nullptr; }

    // Frame loop control (background / foreground).
    void stopAnimation() { animating_ = false; }
    void startAnimation() { animating_ = true; }
    bool isAnimating() const { return animating_; }

    // One frame of dt seconds. Does nothing while animation is stopped.
    // The step records the picture and draws it only when it differs from
    // the last one drawn, and then, where the renderer keeps its frame, only
    // in the regions that changed.
    void step(double dt);
    uint64_t frameCount() const { return frames_; }
    // Headless runs need no picture of most frames: with this on, step()
    // draws only when a capture is pending; drawFrame() draws on request.
    void setDrawOnlyWhenNeeded(bool on) { drawOnlyWhenNeeded_ = on; }
    // Draws a whole frame now, changed or not.
    void drawFrame() { draw(true); }

    // ---- for the platform's frame loop (any backend) ----
    // A loop steps the director once secondsUntilNextStep() (0 after any
    // input) has passed since its last step, presents when framesDrawn()
    // grew, and may sleep in between. engine::FrameLoop (frame_loop.h) is
    // such a loop for a blocking main loop; a callback-driven one (a
    // browser's animation frames) can make the same checks each callback.
    // Frames drawn so far; when a step makes it grow, the frame loop has a
    // new picture to present. A step that changed nothing leaves it alone.
    uint64_t framesDrawn() const { return framesDrawn_; }
    // The areas the last drawn frame repainted (window points); empty when
    // it was drawn whole.
    const std::vector<Rect>& repaintedAreas() const { return repainted_; }
    // Seconds of game time until a step can change anything: 0 while
    // anything advances every frame (an action, an update, a per-frame
    // timer, a fade) or input, a task, a capture or a redraw waits for a
    // step; the time to the earliest timer otherwise; infinity when only
    // new input or a posted task can. Stepping earlier is harmless; a loop
    // that waits this long steps once by the whole wait.
    double secondsUntilNextStep() const;
    // The next step draws a whole frame even if nothing changed (the
    // window was exposed or resized and lost its pixels).
    void invalidateFrame() { wholeFrameDue_ = true; }
    // Called by postToMainThread, on the posting thread, so that a loop
    // asleep in View::waitForEvents wakes to run the task.
    void setWakeHandler(std::function<void()> wake);
    // Ends the loop's wait so it looks again at what changed outside the
    // game (a sound ended). Thread-safe.
    void wakeLoop();
    // Total virtual time advanced by step().
    double elapsedTime() const { return elapsed_; }

    // Input, in points (origin bottom-left). Ignored during a transition
    // (a touch in progress when one starts is cancelled).
    void touchBegan(const Vec2& p);
    void touchMoved(const Vec2& p);
    void touchEnded(const Vec2& p);
    void keyReleased(int keyCode);
    // Touches begun so far (whether or not a node claimed them).
    uint64_t touchesBegun() const { return touchesBegun_; }
    // Sees every released key before the nodes do; returning true consumes
    // it. The place for keyboard focus navigation over menu items.
    void setKeyFilter(std::function<bool(int keyCode)> filter) { keyFilter_ = std::move(filter); }
    // Draws over the scene every frame, before a fade's colour (a focus ring).
    void setFrameOverlay(std::function<void(Renderer&)> overlay) { overlay_ = std::move(overlay); }

    // Runs fn on the main thread at the start of the next step. Thread-safe.
    void postToMainThread(std::function<void()> fn);

    // Captures the next drawn frame into `file` (relative names go to the
    // writable path). The callback gets success and the full path. The file
    // appears only when completely written (temp file, flush, rename); on
    // any failure an older file of that name is left untouched.
    void captureScreen(std::function<void(bool ok, const std::string& path)> done,
                       const std::string& file);

    // Asks the program to end (the desktop loop closes the window).
    void end() { endRequested_ = true; }
    bool isEndRequested() const { return endRequested_; }

private:
    struct Transition;
    using CaptureDone = std::function<void(bool, const std::string&)>;
    Director();
    ~Director();
    void finishTransition();
    void exitScene(Scene* scene);
    void cancelTouch();
    void collectRunning(Node* root);
    void advanceTransition(float dt);
    void draw(bool always, bool withOverlay = true);
    void compose(Renderer& renderer, bool withOverlay);
    void runMainThreadTasks();
    void runCaptures();

    std::unique_ptr<View> view_;
    RefPtr<Scene> running_;
    std::unique_ptr<Transition> transition_;
    RefPtr<Node> touchTarget_;
    uint64_t touchesBegun_ = 0;
    double interval_ = 1.0 / 60.0, elapsed_ = 0;
    float contentScale_ = 1;
    bool displayStats_ = false, animating_ = true, endRequested_ = false, stepping_ = false;
    bool drawOnlyWhenNeeded_ = false;
    uint64_t frames_ = 0, framesDrawn_ = 0;
    // The picture being made and the one last drawn, and what changed.
    std::unique_ptr<detail::FrameRecord> record_, shown_;
    std::vector<Rect> changed_, repainted_;
    bool wholeFrameDue_ = true, inputSinceStep_ = false;
    std::function<void()> wake_;
    std::function<bool(int)> keyFilter_;
    std::function<void(Renderer&)> overlay_;
    mutable std::mutex tasksMutex_;
    std::vector<std::function<void()>> tasks_, runningTasks_;
    std::vector<std::pair<CaptureDone, std::string>> captures_, runningCaptures_;
    std::vector<RefPtr<Node>> stepNodes_;  // reused every frame
};

// The application object's hooks, called by the platform (the desktop main
// loop or the test harness).
class Application {
public:
    virtual ~Application() = default;
    struct SurfaceFormat { int red, green, blue, alpha, depth, stencil; };
    virtual void initGLContextAttrs() {}
    virtual bool applicationDidFinishLaunching() = 0;
    virtual void applicationDidEnterBackground() = 0;
    virtual void applicationWillEnterForeground() = 0;
    static void setSurfaceFormat(const SurfaceFormat& f);
    static SurfaceFormat surfaceFormat();
};

}  // namespace engine
