// Hostile or broken servers for the feed and for the icon: every case ends
// in the store-page button, within the request timeout, storing nothing but
// the cache values. And a request that outlives its screen.
#include <atomic>
#include <functional>
#include <memory>
#include <ostream>
#include <string>

#include "engine/director.h"
#include "engine/http.h"
#include "promo_fixture.h"
#include "util/SaveData.h"

namespace promo {
namespace {

using testnet::LoopbackServer;
using testnet::Reply;

// Puts the layer in front of servers that refuse, stall, redirect, oversend or answer nonsense,
// and checks that it settles on the store-page button in time. Each table case replaces one
// answer, the feed's or the icon's, and leaves the other intact, so the failure can only come from
// that one. The second half lets the player leave while a request is under way: WatchedLayer
// reports its own destruction through a shared LayerFate, and the tests step the game until that
// flag is set.
enum class Target { Feed, Icon };

struct HostileCase {
    const char* name;
    Target target;
    // The answer at the target's path; null: the target's address is refused.
    std::function<Reply(const LoopbackServer&)> reply;
    // Without it, gtest would print a failing case as raw bytes.
    friend void PrintTo(const HostileCase& c, std::ostream* os) { *os << c.name; }
};

class PromoHostile : public PromoTest, public ::testing::WithParamInterface<HostileCase> {};

TEST_P(PromoHostile, EndsInTheStorePageButton) {
    const HostileCase& c = GetParam();
    const std::string iconPath = "/icons/a.png";
    std::string domain = iconDomain();
    // To reach a refused icon the layer needs a working feed, so only the icon folder inside the
    // feed points to the refused address.
    if (c.target == Target::Icon && !c.reply) domain = LoopbackServer::refusedUrl("/icons/");
    server.route(kFeedPath, Reply::json(feedJson(domain, {{"a", "pkg.a", 10, "1"}})));
    // A good icon is in place for every case; an icon case replaces it below, as the later route
    // for a path wins. In the feed cases it is there to be fetched should the bad feed be accepted
    // after all.
    serveIcon("a");
    const std::string path = c.target == Target::Feed ? kFeedPath : iconPath;
    // The reply is built only now because some answers, such as the redirect loops, contain the
    // address of the running server.
    if (c.reply) server.route(path, c.reply(server));
    else if (c.target == Target::Feed) App2AppLayer::setFeedUrl(LoopbackServer::refusedUrl(kFeedPath));

    App2AppLayer* layer = showLayer();
    // The request timeout plus room for a slow machine: a stalled server
    // must not keep the layer waiting.
    ASSERT_TRUE(pumpUntil([&] { return layer->hasButton(); }, kTestTimeoutMs / 1000.0 + 4));
    // The button may be up while a request is still open, so the checks on stored values wait for
    // the last one.
    drainRequests();

    EXPECT_TRUE(showsStorePageButton());
    EXPECT_TRUE(game->visibleSprites("app2app:" + iconUrl("a")).empty());
    // An app counts as shown only once its icon has arrived, so a failed icon must not make the
    // next choice skip it.
    EXPECT_EQ(SaveData::loadString(kKeyApp2AppLast), "");
    // Compared with an empty list, and not tested with empty(), so that a failure prints the names
    // of the stray keys and files.
    EXPECT_EQ(strayWrites(), std::vector<std::string>{});
    // Whatever the feed answer was, its time is stored with it.
    EXPECT_NE(SaveData::loadFloat(kKeyApp2AppTime), 0.0f);
}

// Blanks, because JSON allows them after the last brace: a padded feed remains valid, and only its
// size can be the reason to reject it.
std::string big(size_t bytes) { return std::string(bytes, ' '); }

// The sizes lie just beyond what is accepted: the feed is valid JSON plus 1,048,576 blanks, the
// icon 4 * 1,048,576 + 1 = 4,194,305 bytes. Stalled answers end through the 1,500 ms request
// timeout, well inside the 5.5 s the test waits. A null reply stands for a refused connection.
// Status 200 is no proof of an icon either: HTML, an empty body and a damaged PNG have to end the
// same way.
INSTANTIATE_TEST_SUITE_P(
    Cases, PromoHostile,
    ::testing::Values(
        HostileCase{"FeedOverTheCap", Target::Feed,
                    [](const LoopbackServer& s) {
                        return Reply::json(feedJson(s.url("/icons/"), {{"a", "pkg.a", 10, ""}}) + big(1 << 20));
                    }},
        HostileCase{"FeedOverTheCapWithoutLength", Target::Feed,
                    [](const LoopbackServer&) {
                        Reply r = Reply::json(big(2 << 20));
                        // Without an announced length the client cannot turn the answer down in
                        // advance; it has to notice the excess while the bytes arrive.
                        r.sendLength = false;
                        return r;
                    }},
        HostileCase{"FeedStallsAfterTheHeaders", Target::Feed,
                    [](const LoopbackServer&) { return Reply::stalling(R"({"enable":1})"); }},
        HostileCase{"FeedStallsMidBody", Target::Feed,
                    [](const LoopbackServer&) { return Reply::stalling(R"({"enable":1,"app_info":[]})", 8); }},
        HostileCase{"FeedRedirectsToAFile", Target::Feed,
                    [](const LoopbackServer&) { return Reply::redirect("file:///etc/passwd"); }},
        HostileCase{"FeedRedirectsToFtp", Target::Feed,
                    [](const LoopbackServer&) { return Reply::redirect("ftp://127.0.0.1/feed.json"); }},
        HostileCase{"FeedRedirectLoop", Target::Feed,
                    [](const LoopbackServer& s) { return Reply::redirect(s.url(kFeedPath)); }},
        HostileCase{"Feed404WithHtml", Target::Feed,
                    [](const LoopbackServer&) { return Reply::html(404, "<html><h1>Not Found</h1></html>"); }},
        HostileCase{"Feed500WithHtml", Target::Feed,
                    [](const LoopbackServer&) { return Reply::html(500, "<html><h1>Server Error</h1></html>"); }},
        HostileCase{"FeedConnectionRefused", Target::Feed, nullptr},
        HostileCase{"IconOverTheCap", Target::Icon,
                    [](const LoopbackServer&) { return Reply::text(200, big((4 << 20) + 1), "image/png"); }},
        HostileCase{"IconStallsAfterTheHeaders", Target::Icon,
                    [](const LoopbackServer&) { return Reply::stalling(pngBytes(258, 258)); }},
        HostileCase{"IconRedirectsToAFile", Target::Icon,
                    [](const LoopbackServer&) { return Reply::redirect("file:///etc/passwd"); }},
        HostileCase{"IconRedirectsToGopher", Target::Icon,
                    [](const LoopbackServer&) { return Reply::redirect("gopher://127.0.0.1/a.png"); }},
        HostileCase{"IconRedirectLoop", Target::Icon,
                    [](const LoopbackServer& s) { return Reply::redirect(s.url("/icons/a.png"), 301); }},
        HostileCase{"Icon404WithHtml", Target::Icon,
                    [](const LoopbackServer&) { return Reply::html(404, "<html><h1>Not Found</h1></html>"); }},
        HostileCase{"Icon500WithHtml", Target::Icon,
                    [](const LoopbackServer&) { return Reply::html(500, "<html><h1>Server Error</h1></html>"); }},
        HostileCase{"IconIsHtmlWithSuccess", Target::Icon,
                    [](const LoopbackServer&) { return Reply::html(200, "<html>not an image</html>"); }},
        HostileCase{"IconEmptyWithSuccess", Target::Icon,
                    [](const LoopbackServer&) { return Reply::text(200, "", "image/png"); }},
        HostileCase{"IconTruncatedPng", Target::Icon,
                    [](const LoopbackServer&) {
                        // The first half still begins with the PNG signature, so a look at the
                        // opening bytes would not reveal the damage.
                        std::string png = pngBytes(258, 258);
                        return Reply::text(200, png.substr(0, png.size() / 2), "image/png");
                    }},
        HostileCase{"IconDeclares16000By16000", Target::Icon,
                    [](const LoopbackServer&) { return Reply::text(200, pngDeclaring(16000, 16000), "image/png"); }},
        HostileCase{"IconConnectionRefused", Target::Icon, nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- a request outliving its screen ----

struct LayerFate {
    // Held by the test and the layer together, so the flag can be read after the layer is gone.
    std::atomic<bool> destroyed{false};
};

// Notes its own destruction, so the test never reads a destroyed layer.
class WatchedLayer : public App2AppLayer {
public:
    static WatchedLayer* create(std::shared_ptr<LayerFate> fate) {
        auto* layer = new WatchedLayer(std::move(fate));
        // A layer whose init fails is deleted by hand, as it has not been handed to autorelease
        // yet. Its destructor sets the flag in that case too.
        if (!layer->init()) {
            delete layer;
            return nullptr;
        }
        layer->autorelease();
        return layer;
    }
    // Runs before the base class destructor, so the flag means that destruction has begun.
    ~WatchedLayer() override { fate_->destroyed = true; }

private:
    explicit WatchedLayer(std::shared_ptr<LayerFate> fate) : fate_(std::move(fate)) {}
    std::shared_ptr<LayerFate> fate_;
};

class PromoInFlight : public PromoTest {};

TEST_F(PromoInFlight, TheChainFinishesOnALayerWhoseScreenIsGone) {
    Reply slowFeed = Reply::json(feedJson(iconDomain(), {{"a", "pkg.a", 10, "2"}}));
    // The delay leaves time to change the screen before the feed arrives.
    slowFeed.delayMs = 300;
    server.route(kFeedPath, slowFeed);
    serveIcon("a");

    auto fate = std::make_shared<LayerFate>();
    auto* scene = engine::Scene::create();
    WatchedLayer* layer = WatchedLayer::create(fate);
    ASSERT_NE(layer, nullptr);
    scene->addChild(layer);
    engine::Director::instance().replaceScene(scene);

    // Leave the screen while the feed is on its way.
    engine::Director::instance().replaceScene(engine::Scene::create());
    // Gives the engine frames in which to let go of the old scene; a layer held by nothing else
    // would be destroyed here.
    game->advance(0.1);
    ASSERT_FALSE(fate->destroyed) << "the pending request keeps the layer";
    // May touch the layer only because the line above has just proved that it still exists.
    EXPECT_FALSE(layer->hasButton());

    // Feed, then icon; the layer goes once the last handler has run.
    ASSERT_TRUE(pumpUntil([&] { return fate->destroyed.load(); }));
    EXPECT_EQ(server.hits(kFeedPath), 1);
    EXPECT_EQ(server.hits("/icons/a.png"), 1);
    // The choice is remembered although nobody saw the button, since the icon did arrive.
    EXPECT_EQ(SaveData::loadString(kKeyApp2AppLast), "a");
    EXPECT_EQ(engine::HttpClient::instance().pending(), 0u);
}

TEST_F(PromoInFlight, LeavingBeforeAStalledIconGivesUpAtTheTimeout) {
    server.route(kFeedPath, Reply::json(feedJson(iconDomain(), {{"a", "pkg.a", 10, ""}})));
    // Sends only the start of the icon and then goes quiet, so nothing but the timeout can end the
    // request.
    server.route("/icons/a.png", Reply::stalling(pngBytes(64, 64), 100));

    auto fate = std::make_shared<LayerFate>();
    auto* scene = engine::Scene::create();
    WatchedLayer* layer = WatchedLayer::create(fate);
    ASSERT_NE(layer, nullptr);
    scene->addChild(layer);
    engine::Director::instance().replaceScene(scene);
    // Waits until the icon request has reached the server, so the screen is left in the second
    // step of the chain and not during the feed.
    ASSERT_TRUE(pumpUntil([&] { return server.hits("/icons/a.png") == 1; }));
    engine::Director::instance().replaceScene(engine::Scene::create());

    // From here on only the flag is read, never the layer, which may vanish in any frame.
    ASSERT_TRUE(pumpUntil([&] { return fate->destroyed.load(); }, kTestTimeoutMs / 1000.0 + 4));
    // Unlike in the test above, the icon never came in full, so the app is not remembered.
    EXPECT_EQ(SaveData::loadString(kKeyApp2AppLast), "");
}

}  // namespace
}  // namespace promo
