// A running game with a loopback feed server, and the helpers the promotion
// suites share: feed text, icon bytes, waiting on the network, and what the
// layer left in the settings store and the data directory.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "harness.h"
#include "loopback_server.h"
#include "scenes/App2AppLayer.h"

namespace promo {

inline constexpr const char* kFeedPath = "/site/tolvane/a2a_percent.json";
// The total time a request is given in these suites.
inline constexpr long kTestTimeoutMs = 1500;

// PNG bytes of a plain w x h image.
std::string pngBytes(int w, int h);
// A PNG with intact chunks whose header declares w x h (far more pixels
// than its data holds).
std::string pngDeclaring(uint32_t w, uint32_t h);

struct FeedApp {
    std::string icon;
    std::string package;
    int percent = 0;
    std::string badge;
};
// A feed with "enable" 1 whose icons live under iconDomain with ".png".
std::string feedJson(const std::string& iconDomain, const std::vector<FeedApp>& apps);

class PromoTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A new layer in a scene of its own, as a result screen would hold it.
    App2AppLayer* showLayer();
    // Steps the game until cond holds; the wall-clock limit only stops a
    // stuck request from hanging the suite.
    bool pumpUntil(const std::function<bool()>& cond, double maxRealSeconds = 8);
    bool waitForButton(App2AppLayer* layer) { return pumpUntil([&] { return layer->hasButton(); }); }
    // Waits until no request is left, so nothing runs after the test.
    void drainRequests();

    std::string iconDomain() const { return server.url("/icons/"); }
    std::string iconUrl(const std::string& name) const { return server.url("/icons/" + name + ".png"); }
    void serveIcon(const std::string& name, int width = 258);
    int iconRequests() const;
    // Which of the two buttons the layer shows.
    bool showsStorePageButton() const;
    bool showsIconOf(const std::string& name) const;

    // Keys in the settings store, and the files of the data directory.
    std::set<std::string> storedKeys() const;
    std::set<std::string> dataFiles() const;
    // Keys and files the layer added since SetUp beyond the cache values.
    std::vector<std::string> strayWrites() const;

    testnet::LoopbackServer server;
    std::unique_ptr<harness::Harness> game;

private:
    std::string previousFeedUrl;
    std::set<std::string> keysAtStart, filesAtStart;
};

}  // namespace promo
