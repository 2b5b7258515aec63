// Layout helpers every screen shares: design-canvas metrics, the banner's
// reserved height, shared colours and fonts, sprite and button factories,
// digit and blossom image names, and the stock entrance/exit animations.
#pragma once

#include <string>

#include "engine/menu.h"
#include "engine/node.h"
#include "engine/sprite.h"
#include "engine/types.h"

class UtilitiesView {
public:
    UtilitiesView() = delete;

    // --- metrics ---
    // A design length on the 1080-wide canvas, in points for a screen `width` wide.
    static float getFitDisplaySize(float size, float width);
    // Fits the 1080 x 1920 canvas into the window in both directions.
    static float fitSize1280(float size);
    // Room kept free at the bottom for the banner advert (0 when not shown).
    static float bannerAdHeight(bool shown);

    // --- colours and fonts ---
    static engine::Color4 getBackgroundColor();
    static engine::Color3 getShadowColor();
    static engine::Color3 getTextColorB();
    static std::string getSystemFont();
    static std::string getCustomFont();
    static std::string getNumberFont();

    // --- sprite factory (returned nodes are autoreleased, not yet attached) ---
    // Darkens the pressed image of a button.
    static void setButtonPress(engine::Sprite* sprite);
    // The image scaled uniformly to cover w x h, centred on that area.
    static engine::Sprite* getBackgroundSprite(const std::string& file, float w, float h);
    // The screen's two-colour gradient backdrop, w x h from (0, 0).
    static engine::LayerGradient* getBackgroundSprite(float w, float h);
    static engine::Sprite* createResizeSprite(const std::string& file, float w, float h);
    static engine::Sprite* createResizeSprite(const std::string& file, float w, float h, float x,
                                              float y);
    // A solid rectangle of the colour, w x h.
    static engine::Sprite* createResizeSprite(const engine::Color3& color, float w, float h);
    static engine::Sprite* resizeSprite(engine::Sprite* sprite, float w, float h);
    // A w x h rectangle with corners of radius r; the returned node is the
    // inner rectangle (tag 0) holding the other eight pieces (tags 1 to 8).
    static engine::Sprite* createRoundSprite(const engine::Color3& color, float w, float h,
                                             float r);
    static engine::MenuItemSprite* createMenuItemSprite(const std::string& file, float w, float h,
                                                        engine::MenuCallback callback);
    // A screen's back button in the top-left corner of the visible area, in
    // a menu of its own at (0, 0), named so that the back keys press it.
    static engine::Menu* createBackMenu(const engine::Size& visibleSize, const engine::Vec2& visibleOrigin,
                                        engine::MenuCallback callback);

    // --- digit and blossom images ---
    static std::string getNumberL(int digit);
    static std::string getNumberM(int digit);
    static std::string getSakuraM(int level);

    // --- stock animations (each adds one chain to the target) ---
    // Pops in from transparent: swells to 1.2, settles at 1.0 (0.375 s).
    static void popupOnAnime(engine::Node* target);
    // The same pop-in, leaving the starting opacity as it is.
    static void popupOnNoAlphaAnime(engine::Node* target);
    static void popupOnAnime(engine::Node* target, float peak);
    static void popupOnAnime(engine::Node* target, float peak, float end);
    // Pops in, lingers nearly opaque, fades away and hides (3 s); restarts
    // when called again while it runs.
    static void popupOn2OffAnime(engine::Node* button);
    static void fadeInAnime(engine::Node* target, float from);
    static void fadeOutAnime(engine::Node* target, float to);
    // Bobs for ever between y + distance and y - distance around the current position.
    static void upDownAnime(engine::Node* target, float distance);
    // A card popping in after its own random delay of up to 0.25 s.
    static void initCardAnime(engine::Node* sprite);
};
