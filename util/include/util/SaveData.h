// The game's settings and records: typed values under the UDKEY_ keys, each
// save durable when it returns, and the first-launch defaults.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

// Every key the game stores.
constexpr const char* kKeyAppLaunched = "UDKEY_APP_LAUNCHED";                // bool
constexpr const char* kKeyPlayBgm = "UDKEY_PLAY_BGM";                        // bool
constexpr const char* kKeyPlaySe = "UDKEY_PLAY_SE";                          // bool
constexpr const char* kKeyOBestLevel = "UDKEY_O_BEST_LEVEL";                 // int
constexpr const char* kKeyPBestTime = "UDKEY_P_BEST_TIME";                   // int, hundredths of a second
constexpr const char* kKeyMBestScore = "UDKEY_M_BEST_SCORE";                 // int
constexpr const char* kKeyNotificationWeek = "UDKEY_NOTIFICATION_WEEK";      // string, Sunday first
constexpr const char* kKeyNotificationHour = "UDKEY_NOTIFICATION_HOUR";      // int
constexpr const char* kKeyNotificationMinute = "UDKEY_NOTIFICATION_MINUTE";  // int
constexpr const char* kKeyNotificationSet = "UDKEY_NOTIFICATION_SET";        // bool
constexpr const char* kKeyMainInterstitial = "UDKEY_MAIN_INTERSTITIAL";      // int
constexpr const char* kKeyGameInterstitial = "UDKEY_GAME_INTERSTITIAL";      // int
constexpr const char* kKeyRateVersion = "UDKEY_RATE_VERSION";                // string
constexpr const char* kKeyThisVersion = "UDKEY_THIS_VERSION";                // string
constexpr const char* kKeyApp2AppJson = "UDKEY_APP2APP_JSON";                // string
constexpr const char* kKeyApp2AppTime = "UDKEY_APP2APP_TIME";                // float, seconds
constexpr const char* kKeyApp2AppLast = "UDKEY_APP2APP_LAST";                // string

// The largest promotion feed kept (as fetched and as stored).
constexpr size_t kMaxFeedBytes = 1u << 20;

// The first-launch best Position time, in hundredths: no record yet.
constexpr int kFirstLaunchBestTime = 9999;

// Reads and writes through engine::keyValueStore(). Failures are silent: a
// save that cannot be stored leaves the old value, and a key never written
// reads as false, 0, 0.0 or "". Callable from any thread.
class SaveData {
public:
    SaveData() = delete;

    static void saveInt(const char* key, int value);
    static void saveFloat(const char* key, float value);
    static void saveString(const char* key, std::string value);
    static void saveBool(const char* key, bool value);

    static int loadInt(const char* key);
    static float loadFloat(const char* key);
    // "" (absent) for a stored value longer than maxStringBytes(key).
    static std::string loadString(const char* key);
    static size_t maxStringBytes(const char* key);
    static bool loadBool(const char* key);

    // A game mode's record and what a first launch stores there.
    struct Record {
        std::string key;
        int firstValue;
    };
    // Writes the first-launch values (the switches, each mode's record, the
    // reminder choice, the counters) unless UDKEY_APP_LAUNCHED is already
    // true, the marker itself last. Returns whether it wrote them.
    static bool writeFirstLaunchDefaults(const std::vector<Record>& records);
};
