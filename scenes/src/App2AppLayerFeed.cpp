// Reading the promotion feed: the records, the own-app and last-shown
// filters, the weighted choice and the icon address.
#include <cctype>

#include "engine/services.h"
#include "scenes/App2AppLayer.h"
#include "util/SaveData.h"
#include "util/ShownText.h"

// Records keep the order of the "app_info" array, which matters later: removeFirst and
// chooseWeighted both walk from the front. Nothing is filtered here.
std::vector<App2AppLayer::App2AppItems> App2AppLayer::readItems(const engine::JsonValue& root) {
    std::vector<App2AppItems> items;
    root.child("app_info").forEach([&](const engine::JsonValue& e) {
        App2AppItems item;
        item.iconImage = e.getString("icon_image");
        item.appStore = e.getString("app_store");
        item.googlePlay = e.getString("google_play");
        // Texts that may be shown are cut to what a screen can hold.
        item.appTitle = capShownText(e.getString("app_title"));
        item.appDesc = capShownText(e.getString("app_desc"));
        item.badgeTitle = capShownText(e.getString("badge_title"));
        item.percent = e.getInt("percent");
        items.push_back(std::move(item));
    });
    return items;
}

// The member pointer lets one search serve both filters, by googlePlay and by iconImage. It stops
// at the first match, so a duplicate further on stays in the list. Returning right after erase
// also means the invalidated iterator is not used again.
bool App2AppLayer::removeFirst(std::vector<App2AppItems>& items, std::string App2AppItems::*field,
                               const std::string& value) {
    for (auto it = items.begin(); it != items.end(); ++it) {
        if ((*it).*field == value) {
            items.erase(it);
            return true;
        }
    }
    return false;
}

// Walks the running total until it reaches r, so a larger percent covers a wider span of draws.
// With percents 30 and 70 and v = 1234, sum is 100 and r is 34: the total 30 is too small, 100 is
// enough, and index 1 is returned. A zero sum skips the division, and a list of zero percents
// gives index 0. The list must not be empty, since the caller uses the result as an index.
size_t App2AppLayer::chooseWeighted(const std::vector<App2AppItems>& items, uint32_t v) {
    // 32-bit arithmetic that wraps the way the shipped game's ints do,
    // without signed overflow.
    uint32_t sum = 0;
    for (const auto& item : items) sum += uint32_t(item.percent);
    const int32_t r = int32_t(sum == 0 ? v : v % sum);
    uint32_t total = 0;
    for (size_t i = 0; i < items.size(); ++i) {
        total += uint32_t(items[i].percent);
        if (int32_t(total) >= r) return i;
    }
    return 0;
}

std::optional<std::string> App2AppLayer::iconUrl(const std::string& domain, const std::string& icon,
                                                 const std::string& ext) {
    std::string url = domain + icon + ext;
    std::string head;
    for (char c : url.substr(0, 8)) head += char(std::tolower(static_cast<unsigned char>(c)));
    if (head.rfind("http://", 0) == 0 || head.rfind("https://", 0) == 0) return url;
    return std::nullopt;
}

void App2AppLayer::parseJson(std::string text) {
    std::optional<engine::JsonDocument> doc = engine::JsonDocument::parse(text);
    if (!doc) {
        addApp2DevloperMenu();
        return;
    }
    const engine::JsonValue root = doc->root();
    if (root.getInt("enable") == 0) {
        addApp2DevloperMenu();
        return;
    }
    // "update_start" and "update_end" are carried by the feed but decide nothing.
    const std::string domain = root.getString("app_icon_domain");
    const std::string ext = root.getString("app_icon_ext");

    for (auto& item : readItems(root)) appItems.push_back(std::move(item));
    if (appItems.empty()) {
        addApp2DevloperMenu();
        return;
    }
    // Each filter can empty the list, so the emptiness test is repeated after both. A feed with
    // just this game and the app shown last ends at the store-page button.
    removeFirst(appItems, &App2AppItems::googlePlay, kOwnPackage);
    if (appItems.empty()) {
        addApp2DevloperMenu();
        return;
    }
    removeFirst(appItems, &App2AppItems::iconImage, SaveData::loadString(keyLast));
    if (appItems.empty()) {
        addApp2DevloperMenu();
        return;
    }

    const App2AppItems& chosen = appItems[chooseWeighted(appItems, engine::random32())];
    // These copies outlive the parsing: the icon arrives in a later callback, which needs
    // iconImage and badgeTitle, and a press of the button later still reads googlePlay.
    iconImage = chosen.iconImage;
    badgeTitle = chosen.badgeTitle;
    googlePlay = chosen.googlePlay;
    appStore = chosen.appStore;

    // The address comes from downloaded data: only web addresses are fetched.
    std::optional<std::string> url = iconUrl(domain, iconImage, ext);
    if (!url) {
        addApp2DevloperMenu();
        return;
    }
    iconAddress = *url;
    requestIcon(*url);
}
