// SaveData over the engine's key-value store.
#include "util/SaveData.h"

#include <cstring>

#include "engine/services.h"

void SaveData::saveInt(const char* key, int value) { engine::keyValueStore().setInt(key, value); }
void SaveData::saveFloat(const char* key, float value) { engine::keyValueStore().setFloat(key, value); }
void SaveData::saveString(const char* key, std::string value) { engine::keyValueStore().setString(key, value); }
void SaveData::saveBool(const char* key, bool value) { engine::keyValueStore().setBool(key, value); }

int SaveData::loadInt(const char* key) { return engine::keyValueStore().getInt(key); }
float SaveData::loadFloat(const char* key) { return engine::keyValueStore().getFloat(key); }
size_t SaveData::maxStringBytes(const char* key) {
    // Seven day flags and version names are short; the feed is capped where
    // it is fetched. Far more than any of them can hold is damage.
    for (const char* shortKey : {kKeyNotificationWeek, kKeyRateVersion, kKeyThisVersion})
        if (std::strcmp(key, shortKey) == 0) return 256;
    if (std::strcmp(key, kKeyApp2AppJson) == 0 || std::strcmp(key, kKeyApp2AppLast) == 0) return kMaxFeedBytes;
    return engine::KeyValueStore::kDefaultMaxStringBytes;
}

std::string SaveData::loadString(const char* key) { return engine::keyValueStore().getString(key, maxStringBytes(key)); }
bool SaveData::loadBool(const char* key) { return engine::keyValueStore().getBool(key); }

bool SaveData::writeFirstLaunchDefaults(const std::vector<Record>& records) {
    if (loadBool(kKeyAppLaunched)) return false;
    saveBool(kKeyPlayBgm, true);
    saveBool(kKeyPlaySe, true);
    for (const Record& record : records) saveInt(record.key.c_str(), record.firstValue);
    saveString(kKeyNotificationWeek, "0111110");
    saveInt(kKeyNotificationHour, 21);
    saveInt(kKeyNotificationMinute, 30);
    saveInt(kKeyMainInterstitial, 0);
    saveInt(kKeyGameInterstitial, 0);
    saveString(kKeyRateVersion, "0");
    // The marker goes last: were the game killed halfway, a marker written
    // first would leave a best time of 0 that no run can beat and the sound
    // switched off for good. Without it the next launch simply starts over.
    saveBool(kKeyAppLaunched, true);
    return true;
}
