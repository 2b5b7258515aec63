// The frame every game screen shares: creation sequence, background, back
// button and back key, leaving the screen, and the board's pop-in.
#include "scenes/GameScreen.h"

#include "engine/director.h"
#include "scenes/MainMenu.h"
#include "util/SaveData.h"
#include "util/UtilitiesFunc.h"
#include "util/UtilitiesView.h"

#include <cstdio>
#include <cstdlib>

namespace {
const GameMode* registeredMode(const std::string& id) {
    if (const GameMode* mode = findGameMode(id)) return mode;
    std::fprintf(stderr, "GameScreen: no game mode \"%s\" is registered; add it to the list in GameModes.cpp\n",
                 id.c_str());
    std::abort();
}
}  // namespace

GameScreen::GameScreen(const std::string& modeId) : mode_(registeredMode(modeId)) {}

bool GameScreen::init() {
    if (!engine::Layer::init()) return false;
    seEnabled = SaveData::loadBool(kKeyPlaySe);
    auto& director = engine::Director::instance();
    displaySize = director.getVisibleSize();
    displayOrigin = director.getVisibleOrigin();
    preloadTextures();
    setBackView();
    setPlayView();
    setResultView();
    setCloseView();
    setKeyReleasedHandler([this](int keyCode) { onKeyReleased(keyCode); });
    return true;
}

void GameScreen::onEnterTransitionDidFinish() {
    engine::Layer::onEnterTransitionDidFinish();
    startedAt_ = engine::Director::instance().elapsedTime();
    startGame();
}

float GameScreen::fit(float designLength) const {
    return UtilitiesView::getFitDisplaySize(designLength, displaySize.width);
}

void GameScreen::setBackView() {
    addChild(UtilitiesView::getBackgroundSprite(displaySize.width, displaySize.height), zOrderBack);
}

void GameScreen::setCloseView() {
    const float s = fit(160);
    auto* item = UtilitiesView::createMenuItemSprite("btn_back.png", s, s,
                                                     [this](engine::Node* sender) { pushClose(sender); });
    const engine::Size size = item->getContentSize();
    item->setPosition(displayOrigin.x + size.width / 2,
                      displayOrigin.y + displaySize.height - size.height / 2);
    auto* menu = engine::Menu::create(item);
    menu->setPosition(0, 0);
    addChild(menu, zOrderClose);
}

void GameScreen::pushClose(engine::Node*) {
    if (leaving) return;
    UtilitiesFunc::playSe("se_button.mp3", seEnabled);
    leaveTo(MainMenu::createScene());
}

void GameScreen::onKeyReleased(int keyCode) {
    if (keyCode == engine::kKeyBack || keyCode == engine::kKeyBackspace) pushClose(nullptr);
}

void GameScreen::leaveTo(engine::Scene* next) {
    if (leaving || !next) return;
    leaving = true;
    // Once a run has ended its advert step is owed, even to a player who
    // leaves before its moment; decided now, before the fade begins.
    if (isResultShown()) showGameInterstitial();
    // The old screen stays drawn under the fade; nothing of it may go on
    // playing sounds or calling the bridge meanwhile.
    cleanup();
    engine::Director::instance().replaceScene(next, fadeTime, engine::Color3::white());
}

void GameScreen::intoCardView() {
    for (engine::Sprite* card : boardCards())
        if (card) UtilitiesView::initCardAnime(card);
}
