// The main menu: the first screen and the hub that opens every game mode
// (one button with its hint each, from the registry), the sound switches,
// the reminder settings and the progress screen; it also paces the menu's
// full-screen ad and records the version name the Java side reports.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/label.h"
#include "engine/menu.h"
#include "engine/sprite.h"
#include "scenes/GameMode.h"

class MainMenu : public engine::Layer {
public:
    static engine::Scene* createScene();
    // Null when the layer cannot initialise.
    static MainMenu* create();
    // Stores the installed version name the Java side reports; safe from any
    // thread (it touches only the settings store). Null stores nothing.
    static void setRateAppVersion(const char* version);

    bool init() override;
    void onEnterTransitionDidFinish() override;

    // --- buttons ---
    // A mode's button: opens that game.
    void pushMenuGame(const GameMode& mode);
    void pushMenuBgm(engine::Node* sender);
    void pushMenuSe(engine::Node* sender);
    // The reminder-settings button.
    void pushMenuRate(engine::Node* sender);
    // The progress button.
    void pushMenuProgress(engine::Node* sender);
    void setSoundBgm(bool on);
    void setSoundSe(bool on);
    void onKeyReleased(int keyCode);

    // --- entrance animations ---
    void showOptionAnime();
    void showStartAnime01(engine::Node* menu);
    void showStartAnime02(engine::Node* node);
    void showStartAnime03(engine::Node* node);
    void showStartAnime04(engine::Node* node);
    void showLabelHintBase01(engine::Node* sprite);
    void showLabelHintBase02(engine::Node* node);
    void showLabelHintBase03(engine::Node* node);
    void showLabelHintBase04(engine::Node* node);
    void showLabelHintText01(engine::Node* label);
    void showLabelHintText02(engine::Node* node);
    void showLabelHintText03(engine::Node* node);
    void showLabelHintText04(engine::Node* node);

    // --- star field and ad pacing ---
    void showBgStar();
    // The node (the star that just finished) is not used.
    void createBgStar(engine::Node* node, int index);
    void showMainInterstitial();

    // One star's random draws, in the order they are taken.
    struct BgStarDraw {
        uint32_t rx = 0, ry = 0;
        int angle = 45;
        int64_t startScale = 0, targetScale = 0, delay = 0, duration = 1;
        uint32_t colorDraw = 0;
    };
    // Where and how a star with these draws runs.
    struct BgStarPlan {
        engine::Vec2 position;
        float rotation = 0;
        float startScale = 0, targetScale = 0, delay = 0, duration = 1;
        // Distance the star drifts up-left at full size (0 when it stays dark).
        float drift = 0;
        engine::Color3 color;
    };
    // Draws the eight values of one star from the one random source.
    static BgStarDraw drawBgStar();
    static BgStarPlan getBgStarPlan(const BgStarDraw& draw, float width, float height,
                                    float starSize);
    static const std::array<engine::Color3, 7>& getBgStarColors();
    // Whether the menu appearance with this count shows the full-screen ad.
    static bool getMainInterstitialDue(int count) { return count > 0 && count % 5 == 0; }

    // --- what tests read ---
    bool getBgmOn() const { return isBgmOn; }
    bool getSeOn() const { return isSeOn; }
    float getButtonSize() const { return buttonSize; }
    // The name of a mode's menu button, by which tests and the probe find it.
    static std::string gameButtonName(const GameMode& mode) { return "mode:" + mode.id; }

protected:
    MainMenu() = default;

private:
    // One mode's button with its hint plate and text.
    struct GameButton {
        const GameMode* mode;
        engine::Menu* menu;
        engine::Sprite* hintBase = nullptr;
        engine::Label* hintText = nullptr;
    };
    engine::Menu* addGameButton(const GameMode& mode);
    engine::Menu* addOptionButton(const char* image, float x, float y,
                                  void (MainMenu::*push)(engine::Node*));
    // The plate sits above a button of this side.
    void addHint(const char* textKey, engine::Menu* button, float side, engine::Sprite*& base,
                 engine::Label*& text);
    void openScene(engine::Scene* scene);

    bool isBgmOn = false;
    bool isSeOn = false;
    engine::Size visibleSize;
    engine::Vec2 visibleOrigin;
    float buttonSize = 0;
    float buttonLift = 0;

    std::vector<GameButton> gameButtons;
    engine::Menu* menuBgmOn = nullptr;
    engine::Menu* menuBgmOff = nullptr;
    engine::Menu* menuSeOn = nullptr;
    engine::Menu* menuSeOff = nullptr;
    engine::Menu* menuNotification = nullptr;
    engine::Menu* menuProgress = nullptr;

    const int zBackground = 0;
    const int zStarShadow = 1;
    const int zStar = 2;
    const int zMenu = 3;
    const int zOption = 4;
    const int starSlots = 12;
    const float interstitialDelay = 0.25f;
    const float optionFadeTime = 2.0f;
    const float startMoveTime = 0.15f;
    const float hintMoveTime = 0.25f;
    const float hintPulseTime = 1.5f;
    const float hintDelay = 1.382f;
    const float sceneFadeTime = 0.25f;
};
