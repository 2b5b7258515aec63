// The cross-promotion layer: fetches (or reuses for four hours) the promotion
// feed, picks another app of the maker by weight and shows its icon button,
// or the button to the maker's store page when the feed offers nothing.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/http.h"
#include "engine/json.h"
#include "engine/menu.h"
#include "engine/sprite.h"
#include "util/SaveData.h"

class App2AppLayer : public engine::Layer {
public:
    // One promoted app of the feed.
    struct App2AppItems {
        std::string iconImage;
        std::string appStore;
        std::string googlePlay;
        std::string appTitle;
        std::string appDesc;
        std::string badgeTitle;
        int percent = 0;
    };

    static App2AppLayer* create();
    static engine::Scene* createScene();
    ~App2AppLayer() override;
    bool init() override;

    // The feed address every new layer asks (the build default until set).
    static void setFeedUrl(std::string url);
    static const std::string& getFeedUrl();
    // Total time allowed per request; tests shorten it so a stalled server
    // is given up on quickly. 0 restores the defaults.
    static void setTimeoutForTests(long totalMs);

    // --- the feed chain ---
    void httpRequestApp2App();
    void httpRequestUrl();
    void httpApp2AppCallback(engine::HttpClient* client, const engine::HttpResponse& response);
    void parseJson(std::string text);
    void httpAppIconCallback(engine::HttpClient* client, const engine::HttpResponse& response);

    // --- the two buttons ---
    void addApp2AppMenu(const engine::HttpResponse& response);
    void addApp2DevloperMenu();
    void pushMenuApp2App(engine::Node* sender);
    void pushMenuApp2Devloper(engine::Node* sender);

    // --- rules as plain functions ---
    static constexpr const char* kOwnPackage = "ploxa.gamekit.brindlecap";
    static constexpr int64_t kCacheSeconds = 14400;
    // Whether a feed stored at storedTime (the float setting) is still fresh.
    static bool isCacheFresh(float storedTime, int64_t nowSecond);
    // The records of "app_info", in feed order.
    static std::vector<App2AppItems> readItems(const engine::JsonValue& root);
    // Removes the first record whose field equals value; false when none did.
    static bool removeFirst(std::vector<App2AppItems>& items, std::string App2AppItems::*field,
                            const std::string& value);
    // Index of the record the draw v picks by weight (items not empty).
    static size_t chooseWeighted(const std::vector<App2AppItems>& items, uint32_t v);
    // The icon address, or nothing when it is not an http(s) address.
    static std::optional<std::string> iconUrl(const std::string& domain, const std::string& icon,
                                              const std::string& ext);

    // --- what tests read ---
    const std::string& getGooglePlay() const { return googlePlay; }
    const std::vector<App2AppItems>& getAppItems() const { return appItems; }
    // True once one of the two buttons has been built.
    bool hasButton() const { return built; }

protected:
    App2AppLayer();

private:
    float fit(float designLength) const;
    void requestIcon(const std::string& url);
    // The round button both builders start from.
    void beginButton(const engine::MenuCallback& callback);
    void addCaption(float iconSize);

    float visibleWidth = 0;
    float buttonSize = 0;
    engine::Sprite* baseSprite = nullptr;
    const char* const keyJson = kKeyApp2AppJson;
    const char* const keyTime = kKeyApp2AppTime;
    const char* const keyLast = kKeyApp2AppLast;
    std::vector<App2AppItems> appItems;
    std::string iconImage;
    std::string badgeTitle;
    std::string googlePlay;
    std::string appStore;
    std::string iconAddress;  // also the icon texture's cache key
    const int zOrderBase = 0;
    const int zOrderButton = 0;
    bool built = false;

    // Request limits: the feed is small; an icon is one image file.
    static constexpr size_t kFeedMaxBytes = 1 << 20;
    static constexpr size_t kIconMaxBytes = 4 << 20;
};
