// Launch and lifecycle of the game.
#include "app/GameApp.h"

#include <cstdio>

#include "app/FirstScene.h"
#include "scenes/NotificationOption.h"
#include "util/SaveData.h"
#include "util/UtilitiesFunc.h"
#include "engine/focus.h"
#include "engine/notice.h"
#include "util/UtilitiesView.h"

namespace {

std::unique_ptr<GameApp>& appOwner() {
    static std::unique_ptr<GameApp> owner;
    return owner;
}


// Arrow keys, Enter and Space drive a focus ring over the buttons, so every
// screen can be played without a pointer.
void installKeyboardPlay(engine::Director& director) {
    director.setKeyFilter([&director](int keyCode) {
        return keyboardFocus().handleKey(director.getRunningScene(), keyCode);
    });
    director.setFrameOverlay([&director](engine::Renderer& renderer) {
        if (!director.isTransitioning()) keyboardFocus().draw(renderer, director.getRunningScene());
    });
}

GameApp::ViewFactory& viewFactory() {
    static GameApp::ViewFactory factory;
    return factory;
}

}  // namespace

namespace {
bool debugLines = false;
}  // namespace

engine::FocusNavigator& keyboardFocus() {
    static engine::FocusNavigator navigator;
    return navigator;
}

void setDebugLines(bool on) { debugLines = on; }

void brindlecapLibraryLoad() {
    if (debugLines) std::fprintf(stderr, "D/main: brindlecap native library loaded\n");
    auto fresh = std::make_unique<GameApp>();
    // Swap first, then let the old object go, so the owner is never empty.
    std::unique_ptr<GameApp> old = std::move(appOwner());
    appOwner() = std::move(fresh);
    old.reset();
}

GameApp* brindlecapApp() { return appOwner().get(); }

void brindlecapUnload() { appOwner().reset(); }

// A commit of the reminder settings still running must finish before the
// store and the bridge are torn down, or the player's choice could be lost.
GameApp::~GameApp() { NotificationOption::waitForCommitWorkers(); }

void GameApp::setViewFactory(ViewFactory factory) { viewFactory() = std::move(factory); }

void GameApp::initGLContextAttrs() {
    engine::Application::setSurfaceFormat({8, 8, 8, 8, 24, 8});
}

bool GameApp::applicationDidFinishLaunching() {
    // Until the player confirms a weekly choice, every launch pushes the day
    // reminders out again from now.
    if (SaveData::loadBool(kKeyNotificationSet)) {
        UtilitiesFunc::setNotificationWeeds();
    } else {
        UtilitiesFunc::cancelNotificationDays();
        UtilitiesFunc::setNotificationDays();
    }

    auto& director = engine::Director::instance();
    if (!director.getView() && viewFactory()) director.setView(viewFactory()(kViewName));
    installKeyboardPlay(director);
    engine::Notice::instance().setFont(UtilitiesView::getCustomFont());
    director.setDisplayStats(false);
    director.setAnimationInterval(kFrameInterval);
    float width = director.getWinSize().width;
    director.setContentScaleFactor(width > 0 ? kDesignWidth / width : 1.0f);

    if (auto* scene = createFirstScene()) director.runWithScene(scene);
    return true;
}

void GameApp::applicationDidEnterBackground() { engine::Director::instance().stopAnimation(); }

void GameApp::applicationWillEnterForeground() { engine::Director::instance().startAnimation(); }
