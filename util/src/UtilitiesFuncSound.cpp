// Sound gated by the caller's switch, the share address and the rate check.
#include "engine/services.h"
#include "util/SaveData.h"
#include "util/UtilitiesFunc.h"

// BRINDLE_STORE_WEB_URL, BRINDLE_SHORT_LINK_URL and BRINDLE_STORE_ID are
// build settings (CMake cache variables).

void UtilitiesFunc::playBgm(const std::string& file, bool enabled) {
    auto& audio = engine::Audio::instance();
    // A screen calls this every time it is entered; playing music goes on.
    if (enabled && !audio.isBackgroundMusicPlaying()) audio.playBackgroundMusic(file, true);
}

void UtilitiesFunc::stopBgm(bool enabled) {
    auto& audio = engine::Audio::instance();
    if (enabled && audio.isBackgroundMusicPlaying()) audio.stopBackgroundMusic();
}

void UtilitiesFunc::playSe(const std::string& file, bool enabled) {
    if (enabled) engine::Audio::instance().playEffect(file, 1.0f, 0.0f, 1.0f);
}

std::string UtilitiesFunc::getShareUrl() {
    if (engine::currentLanguageCode() == "zh")
        return std::string(BRINDLE_STORE_WEB_URL) + "/cn/app/id" + BRINDLE_STORE_ID + "?mt=8";
    return std::string(BRINDLE_SHORT_LINK_URL) + "/brindlecap";
}

bool UtilitiesFunc::checkSaveRate() {
    return SaveData::loadString(kKeyThisVersion) == SaveData::loadString(kKeyRateVersion);
}
