// The director runs one scene at a time, replaces scenes under a colour
// fade, and advances everything in one step(dt): queued input, main-thread
// tasks (HTTP completions), actions and timers, drawing, captures, and the
// autorelease pool.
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
    // Blocks until the next frame is due (vsync or sleep); no-op offscreen.
    virtual void waitForNextFrame(double intervalSeconds) { (void)intervalSeconds; }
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
    bool isDisplayStats() const { return displayStats_; }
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
    void step(double dt);
    uint64_t frameCount() const { return frames_; }
    // Headless runs need no picture of most frames: with this on, step()
    // draws only when a capture is pending; drawFrame() draws on request.
    void setDrawOnlyWhenNeeded(bool on) { drawOnlyWhenNeeded_ = on; }
    void drawFrame() { draw(); }
    // Total virtual time advanced by step().
    double elapsedTime() const { return elapsed_; }

    // Input, in points (origin bottom-left). Ignored during a transition
    // (a touch in progress when one starts is cancelled).
    void touchBegan(const Vec2& p);
    void touchMoved(const Vec2& p);
    void touchEnded(const Vec2& p);
    void keyReleased(int keyCode);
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
    void draw();
    void runMainThreadTasks();
    void runCaptures();

    std::unique_ptr<View> view_;
    RefPtr<Scene> running_;
    std::unique_ptr<Transition> transition_;
    RefPtr<Node> touchTarget_;
    double interval_ = 1.0 / 60.0, elapsed_ = 0;
    float contentScale_ = 1;
    bool displayStats_ = false, animating_ = true, endRequested_ = false, stepping_ = false;
    bool drawOnlyWhenNeeded_ = false;
    uint64_t frames_ = 0;
    std::function<bool(int)> keyFilter_;
    std::function<void(Renderer&)> overlay_;
    std::mutex tasksMutex_;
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
