// The main menu's creation, layout, buttons, sound switches, back key, ad
// pacing and version record.
#include "scenes/MainMenu.h"

#include <limits>
#include <string>

#include "engine/action.h"
#include "engine/director.h"
#include "platform/NativeController.h"
#include "platform/java_side.h"
#include "scenes/NotificationOption.h"
#include "scenes/ProgressScreen.h"
#include "util/LocalizedString.h"
#include "util/SaveData.h"
#include "util/UtilitiesFunc.h"
#include "util/UtilitiesView.h"

namespace {

// Builds the main menu from the list of game modes, wires its buttons to scene changes and stored
// sound switches, and starts its animations. init creates the nodes, with the game buttons and
// hints hidden, and loads the switches from the store. Once the scene transition has finished,
// onEnterTransitionDidFinish shows the banner, applies the switches and starts the entrance steps.
// Presses then either replace the scene or flip a switch, save it and update the matching pair of
// buttons.
const char* const kButtonSound = "se_button.mp3";
const char* const kMenuMusic = "bgm_bk.mp3";

}  // namespace

engine::Scene* MainMenu::createScene() {
    auto* scene = engine::Scene::create();
    // If the menu can't be set up the scene is still returned, just without a layer.
    if (auto* layer = create()) scene->addChild(layer);
    return scene;
}

MainMenu* MainMenu::create() {
    auto* menu = new MainMenu();
    // A menu whose init failed never reaches the release pool, so it is deleted by hand. A good
    // one is handed to the pool and has to be added to a parent to stay alive.
    if (!menu->init()) {
        delete menu;
        return nullptr;
    }
    menu->autorelease();
    return menu;
}

void MainMenu::setRateAppVersion(const char* version) {
    // A null version leaves the stored one as it was.
    if (!version) return;
    SaveData::saveString(kKeyThisVersion, version);
}

bool MainMenu::init() {
    if (!Layer::init()) return false;

    // Comes before the two loads below, so that on a first launch they read the defaults just
    // written.
    if (!SaveData::writeFirstLaunchDefaults(firstLaunchRecords())) NativeController::showNotificationDialog();
    isBgmOn = SaveData::loadBool(kKeyPlayBgm);
    isSeOn = SaveData::loadBool(kKeyPlaySe);

    auto& director = engine::Director::instance();
    visibleSize = director.getVisibleSize();
    visibleOrigin = director.getVisibleOrigin();
    const float W = visibleSize.width, H = visibleSize.height, oy = visibleOrigin.y;
    // Cut to a whole number, so 388.8 becomes 388. Must be set before addGameButton runs, which
    // takes both size and position from it.
    buttonSize = float(int(UtilitiesView::getFitDisplaySize(540, W)));
    buttonLift = buttonSize * 0.05f;

    addChild(UtilitiesView::getBackgroundSprite(W, H), zBackground);

    // The address of each mode is kept here and in the button's handler, so the list behind
    // gameModes() has to outlive the menu and keep its elements in place.
    for (const GameMode& mode : gameModes()) gameButtons.push_back({&mode, addGameButton(mode)});
    // The first arrow lands on the first mode's button, whatever else the menu holds.
    if (!gameButtons.empty()) gameButtons.front().menu->setFocusHome(true);

    const float option = UtilitiesView::getFitDisplaySize(160, W);
    // A centre at 0.618 of a button leaves a margin of 0.118 before its edge, here above the
    // banner. The columns use the same offset plus whole buttons: with a side of 160 they stand at
    // 98.88, 258.88, 418.88 and 578.88.
    const float rowY = 0.618f * option + UtilitiesView::bannerAdHeight(true);
    // The on and off buttons of a switch share one place and one handler; setSoundBgm and
    // setSoundSe decide which of the two is visible.
    menuBgmOn = addOptionButton("btn_bgm_on.png", 0.618f * option, rowY, &MainMenu::pushMenuBgm);
    menuBgmOff = addOptionButton("btn_bgm_off.png", 0.618f * option, rowY, &MainMenu::pushMenuBgm);
    menuSeOn = addOptionButton("btn_se_on.png", 1.618f * option, rowY, &MainMenu::pushMenuSe);
    menuSeOff = addOptionButton("btn_se_off.png", 1.618f * option, rowY, &MainMenu::pushMenuSe);
    menuNotification = addOptionButton("btn_notification.png", 2.618f * option, rowY,
                                       &MainMenu::pushMenuRate);
    menuProgress = addOptionButton("btn_progress.png", 3.618f * option, rowY, &MainMenu::pushMenuProgress);

    // The loop takes each entry by reference because addHint stores the plate and text pointers in
    // it, and the entrance animation reads them from there.
    for (GameButton& game : gameButtons)
        addHint(game.mode->hintKey.c_str(), game.menu, buttonSize * game.mode->spot.size, game.hintBase, game.hintText);

    // The Java side may answer from its own thread; the receiver only writes the store.
    platform::setVersionNameReceiver(
        [](const std::string& version) { MainMenu::setRateAppVersion(version.c_str()); });
    // Asked only once the receiver is in place, so that even an immediate answer is stored.
    NativeController::getAppVersionName();

    setKeyReleasedHandler([this](int keyCode) { onKeyReleased(keyCode); });
    return true;
}

engine::Menu* MainMenu::addGameButton(const GameMode& mode) {
    const float W = visibleSize.width, H = visibleSize.height;
    // Horizontal places are counted in button sizes from either edge, vertical ones as a share of
    // the height. With W 1080, a button of 500 and spot.x 0.6, the centre is at 300 from the left,
    // or at 780 when fromRight is set.
    const float x = mode.spot.fromRight ? W - mode.spot.x * buttonSize : mode.spot.x * buttonSize;
    const float y = visibleOrigin.y + mode.spot.y * H;
    const float side = buttonSize * mode.spot.size;
    engine::Sprite* normal = UtilitiesView::createResizeSprite(mode.buttonImage, side, side);
    // A second sprite of the same image, because setButtonPress changes the one it is given and
    // the normal look must stay as it is.
    engine::Sprite* pressed = UtilitiesView::createResizeSprite(mode.buttonImage, side, side);
    UtilitiesView::setButtonPress(pressed);
    auto* item = engine::MenuItemSprite::create(normal, pressed,
                                                [this, m = &mode](engine::Node*) { pushMenuGame(*m); });
    item->setName(gameButtonName(mode));
    // The menu carries the position so the hop can move it alone.
    engine::Menu* menu = engine::Menu::create(item);
    menu->setPosition(x, y);
    // Stays hidden until showStartAnime02 brings it in.
    menu->setVisible(false);
    addChild(menu, zMenu);
    return menu;
}

engine::Menu* MainMenu::addOptionButton(const char* image, float x, float y,
                                        void (MainMenu::*push)(engine::Node*)) {
    const float side = UtilitiesView::getFitDisplaySize(160, visibleSize.width);
    // The member pointer is copied into the handler, so one helper serves every option button.
    auto* item = UtilitiesView::createMenuItemSprite(
        image, side, side, [this, push](engine::Node* sender) { (this->*push)(sender); });
    engine::Menu* menu = engine::Menu::create(item);
    menu->setPosition(x, y);
    menu->setVisible(false);
    addChild(menu, zOption);
    return menu;
}

void MainMenu::addHint(const char* textKey, engine::Menu* button, float side, engine::Sprite*& base,
                       engine::Label*& text) {
    const float W = visibleSize.width;
    const float w = UtilitiesView::getFitDisplaySize(324, W);
    const float h = UtilitiesView::getFitDisplaySize(162, W);
    const float x = button->getPositionX();
    // 0.52 of the side puts the plate's centre just above the button's top edge, which lies at
    // 0.5.
    const float y = button->getPositionY() + 0.52f * side;

    base = UtilitiesView::createResizeSprite("bg_menu_hint_base.png", w, h, x, y);
    base->setVisible(false);
    addChild(base, zMenu);

    text = engine::Label::createWithTTF(LocalizedString(textKey, ""), UtilitiesView::getCustomFont(),
                                        UtilitiesView::getFitDisplaySize(64, W), engine::Size(w, h),
                                        engine::TextHAlign::Center, engine::TextVAlign::Center);
    text->setTextColor(engine::Color4(UtilitiesView::getTextColorB()));
    text->setPosition(x, y);
    text->setVisible(false);
    addChild(text, zMenu);
}

void MainMenu::onEnterTransitionDidFinish() {
    Layer::onEnterTransitionDidFinish();
    NativeController::showAdmobBanner();
    // The switches are applied before showOptionAnime, which fades in only those sound buttons
    // that are already visible. In the other order both buttons of a pair could be missing or the
    // wrong one shown.
    setSoundBgm(isBgmOn);
    setSoundSe(isSeOn);

    showOptionAnime();
    for (const GameButton& game : gameButtons) showStartAnime01(game.menu);
    for (const GameButton& game : gameButtons) showLabelHintBase01(game.hintBase);
    for (const GameButton& game : gameButtons) showLabelHintText01(game.hintText);

    showBgStar();
}

void MainMenu::openScene(engine::Scene* scene) {
    // The click uses the current switch, so it is silent when sound effects are off.
    UtilitiesFunc::playSe(kButtonSound, isSeOn);
    engine::Director::instance().replaceScene(scene, sceneFadeTime, engine::Color3::white());
}

void MainMenu::pushMenuGame(const GameMode& mode) { openScene(mode.createScene()); }
void MainMenu::pushMenuRate(engine::Node*) { openScene(NotificationOption::createScene()); }
void MainMenu::pushMenuProgress(engine::Node*) { openScene(ProgressScreen::createScene()); }

void MainMenu::pushMenuBgm(engine::Node*) {
    isBgmOn = !isBgmOn;
    SaveData::saveBool(kKeyPlayBgm, isBgmOn);
    setSoundBgm(isBgmOn);
}

void MainMenu::pushMenuSe(engine::Node*) {
    isSeOn = !isSeOn;
    SaveData::saveBool(kKeyPlaySe, isSeOn);
    // Tested after the flip: turning effects on is confirmed by a click, turning them off is
    // silent.
    if (isSeOn) UtilitiesFunc::playSe(kButtonSound, isSeOn);
    setSoundSe(isSeOn);
}

// Runs both on entering the menu and on a press, so the music and the visible button are always
// set together.
void MainMenu::setSoundBgm(bool on) {
    menuBgmOn->setVisible(on);
    menuBgmOff->setVisible(!on);
    if (on)
        UtilitiesFunc::playBgm(kMenuMusic, true);
    else
        UtilitiesFunc::stopBgm(true);
}

void MainMenu::setSoundSe(bool on) {
    menuSeOn->setVisible(on);
    menuSeOff->setVisible(!on);
}

void MainMenu::onKeyReleased(int keyCode) {
    // Backspace counts as the back key; other keys are ignored.
    if (keyCode != engine::kKeyBack && keyCode != engine::kKeyBackspace) return;
    UtilitiesFunc::playSe(kButtonSound, isSeOn);
    NativeController::androidExit();
}

void MainMenu::showMainInterstitial() {
    // A damaged store may hold the largest int: the counter then stays there
    // instead of overflowing.
    const int stored = SaveData::loadInt(kKeyMainInterstitial);
    const int count = stored == std::numeric_limits<int>::max() ? stored : stored + 1;
    SaveData::saveInt(kKeyMainInterstitial, count);
    // The decision is made on the raised count: a stored 4 is saved as 5, and 5 is what gets
    // tested. showGameInterstitial differs, testing the value from before the increase.
    if (getMainInterstitialDue(count)) NativeController::showAdmobInterstitial();
}
