// The device language: from the locale environment unless overridden.
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <mutex>

#include "engine/services.h"

namespace engine {
namespace {
// Picks the language from an override if one is set, or else from the first locale variable that
// is not empty. currentLanguage() makes that choice and languageFromLocale() parses the value,
// while currentLanguageCode() goes back to the variables only for a language without its own
// enumerator. The mutex guards the override, which overrideLanguage() replaces, or clears when
// given nullopt.
std::mutex overrideMutex;
std::optional<Language> overridden;

std::string lower(std::string s) {
    // Taken as unsigned char because tolower() is undefined for negative values other than EOF.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}
}  // namespace

Language languageFromLocale(const std::string& locale) {
    // "ll_RR.codeset@modifier" or "ll-Script-RR".
    std::string s = lower(locale.substr(0, locale.find_first_of(".@")));
    std::replace(s.begin(), s.end(), '-', '_');
    const std::string lang = s.substr(0, s.find('_'));
    if (lang.empty() || lang == "c" || lang == "posix" || lang == "en") return Language::English;
    if (lang == "ja") return Language::Japanese;
    if (lang != "zh") return Language::Other;
    // Every "_"-separated part after the language: a script, a region or both.
    for (size_t at = s.find('_'); at != std::string::npos;) {
        const size_t next = s.find('_', at + 1);
        const std::string part = s.substr(at + 1, next == std::string::npos ? std::string::npos : next - at - 1);
        // The first telling part decides, so "zh-Hans-HK" is Simplified although its region alone
        // would give Traditional.
        if (part == "hant" || part == "tw" || part == "hk") return Language::ChineseTraditional;
        if (part == "hans") return Language::ChineseSimplified;
        at = next;
    }
    // Plain "zh" and regions not listed above, such as "zh_CN", end here.
    return Language::ChineseSimplified;
}

Language currentLanguage() {
    {
        std::lock_guard lock(overrideMutex);
        if (overridden) return *overridden;
    }
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (value && *value) return languageFromLocale(value);
    }
    return Language::English;
}

std::string currentLanguageCode() {
    switch (currentLanguage()) {
        case Language::English: return "en";
        case Language::Japanese: return "ja";
        case Language::ChineseSimplified:
        case Language::ChineseTraditional: return "zh";
        case Language::Other: break;
    }
    // The two letters of the locale itself when it is none of the above.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (value && *value) {
            std::string s = lower(value);
            // Cuts at the first separator, so "pt_BR.UTF-8" gives "pt" and a three-letter code
            // such as "fil_PH" stays whole.
            return s.substr(0, s.find_first_of("_-.@"));
        }
    }
    return "en";
}

void overrideLanguage(std::optional<Language> lang) {
    std::lock_guard lock(overrideMutex);
    overridden = lang;
}

}  // namespace engine
