// The single application object: what happens at library load, at launch,
// and when the app goes to the background and comes back.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/director.h"

class GameApp : public engine::Application {
public:
    GameApp() = default;
    ~GameApp() override;
    bool applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;
    void initGLContextAttrs() override;

    // Makes the view when the launch finds none (window or offscreen).
    using ViewFactory = std::function<std::unique_ptr<engine::View>(const std::string& name)>;
    static void setViewFactory(ViewFactory factory);

    static constexpr float kFrameInterval = 0.016666668f;
    static constexpr float kDesignWidth = 1080.0f;
    static constexpr const char* kViewName = "Brindlecap";
};

namespace engine { class FocusNavigator; }
// The keyboard focus the arrow keys move (what tests and the demo read).
engine::FocusNavigator& keyboardFocus();

// The library-load step: one debug line (when debug lines are on), then a
// new GameApp in the process-wide owner (an earlier one is destroyed after
// the swap).
void brindlecapLibraryLoad();
// Off until a caller asks for the program's debug lines.
void setDebugLines(bool on);
GameApp* brindlecapApp();
// Destroys the application object (process exit, tests).
void brindlecapUnload();
