// The result screen's buttons (replay, share, rate) and the games' advert
// step paced by the counter the three games share.
#include <climits>
#include <string>

#include "engine/director.h"
#include "platform/NativeController.h"
#include "scenes/GameScreen.h"
#include "util/SaveData.h"
#include "util/UtilitiesFunc.h"

void GameScreen::pushPlay(engine::Node*) {
    if (leaving) return;
    UtilitiesFunc::playSe("se_button.mp3", seEnabled);
    leaveTo(mode().createScene());
}

void GameScreen::pushShare(engine::Node*) {
    if (leaving) return;
    UtilitiesFunc::playSe("se_button.mp3", seEnabled);
    // The next drawn frame is the result screen with the message on it.
    // The capture only reports success for a complete file.
    engine::RefPtr<GameScreen> self(this);
    engine::Director::instance().captureScreen(
        [self](bool ok, const std::string& path) {
            if (!ok || self->leaving) return;
            NativeController::openShareDialog(self->shareText.c_str(), path.c_str());
        },
        "screenshot.jpg");
}

void GameScreen::pushOther(engine::Node*) {
    if (leaving) return;
    SaveData::saveString(kKeyRateVersion, SaveData::loadString(kKeyThisVersion));
    NativeController::openStoreRate();
}

void GameScreen::showGameInterstitial() {
    if (interstitialDone) return;
    interstitialDone = true;
    const int n = SaveData::loadInt(kKeyGameInterstitial);
    // The stored value is outside input: stop at the top rather than overflow.
    SaveData::saveInt(kKeyGameInterstitial, n < INT_MAX ? n + 1 : n);
    if (wantsInterstitial(n)) NativeController::showAdmobInterstitial();
}
