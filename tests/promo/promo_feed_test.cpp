// Feeds through the real layer and the loopback server: which app is
// chosen or whether the store-page button shows, and the four-hour cache.
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "engine/services.h"
#include "promo_fixture.h"
#include "util/SaveData.h"

namespace promo {
namespace {

using testnet::Reply;

// Feeds prepared bodies to the layer and checks which app it picks, what it remembers and when it
// asks the server again. The table suite fills in the icon folder, sets the last-shown icon and
// the random draws, then shows one layer and inspects buttons, request counts and stored values.
// The cache suite writes a body and its time into the settings, or lets a request do so, and
// places the game clock on either side of the four-hour window. Routes, settings and random source
// have to be in place before the layer is created.
std::string replaceAll(std::string text, const std::string& from, const std::string& to) {
    // The search goes on behind the inserted text, so a replacement that contains the searched
    // text is not replaced again. The searched text must not be empty, or the loop would not end.
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

struct FeedCase {
    const char* name;
    // @D@ stands for the server's icon folder.
    std::string feed;
    // An icon name, not a package: the layer remembers its last choice by icon.
    std::string lastShown;
    // Values that the random source hands out in place of real ones, so a weighted choice can be
    // foretold.
    std::vector<uint32_t> draws;
    std::string chosenIcon;  // "" = the store-page button
    std::string chosenPackage;
    friend void PrintTo(const FeedCase& c, std::ostream* os) { *os << c.name; }
};

// Ends right before the value of "app_info", so each case appends that value and the closing
// brace.
const std::string kHead = R"({"enable":1,"app_icon_domain":"@D@","app_icon_ext":".png","app_info":)";
// The strings are pasted in without JSON escaping, so they must not contain quotes or backslashes.
std::string app(const std::string& icon, const std::string& package, int percent) {
    return R"({"icon_image":")" + icon + R"(","google_play":")" + package + R"(","percent":)" +
           std::to_string(percent) + "}";
}
const std::string kOwn = App2AppLayer::kOwnPackage;

class PromoFeedTable : public PromoTest, public ::testing::WithParamInterface<FeedCase> {};

TEST_P(PromoFeedTable, ChoosesTheAppOrFallsBack) {
    const FeedCase& c = GetParam();
    server.route(kFeedPath, Reply::json(replaceAll(c.feed, "@D@", iconDomain())));
    // Serves the icons of the losing apps too, so a wrong choice would appear as a wrong icon and
    // not as a failed download.
    for (const char* icon : {"a", "b", "c", "o1", "o2"}) serveIcon(icon);
    SaveData::saveString(kKeyApp2AppLast, c.lastShown);
    engine::setRandomSource(std::make_shared<harness::FixedRandom>(c.draws));

    App2AppLayer* layer = showLayer();
    ASSERT_TRUE(waitForButton(layer));
    // Lets late requests arrive before the counts below are read.
    drainRequests();

    EXPECT_EQ(server.hits(kFeedPath), 1);
    if (c.chosenIcon.empty()) {
        EXPECT_TRUE(showsStorePageButton());
        EXPECT_EQ(iconRequests(), 0);
        // Matters for OnlyTheLastShown, which starts with "a" stored: the fallback clears the
        // value, so that app is not skipped again next time.
        EXPECT_EQ(SaveData::loadString(kKeyApp2AppLast), "");
    } else {
        EXPECT_TRUE(showsIconOf(c.chosenIcon));
        EXPECT_EQ(server.hits("/icons/" + c.chosenIcon + ".png"), 1);
        // The choice is made before any download, so exactly one icon is asked for.
        EXPECT_EQ(iconRequests(), 1);
        EXPECT_EQ(layer->getGooglePlay(), c.chosenPackage);
        EXPECT_EQ(SaveData::loadString(kKeyApp2AppLast), c.chosenIcon);
    }
}

// The first entry with the own package and the first with the last-shown icon are dropped; a
// second such entry stays, hence "o2" and "pkg.a2". If nothing is left, the store page shows. The
// weights of the rest are added up in feed order: with 50 and 50, a draw of 50 still falls to "a",
// while 151 wraps to 51 and falls to "b". If all weights are zero, the first remaining app wins
// whatever the draw.
INSTANTIATE_TEST_SUITE_P(
    Cases, PromoFeedTable,
    ::testing::Values(
        FeedCase{"EnableZero",
                 R"({"enable":0,"app_icon_domain":"@D@","app_icon_ext":".png","app_info":[)" +
                     app("a", "pkg.a", 10) + "]}",
                 "", {0}, "", ""},
        FeedCase{"EnableAbsent",
                 R"({"app_icon_domain":"@D@","app_icon_ext":".png","app_info":[)" + app("a", "pkg.a", 10) + "]}",
                 "", {0}, "", ""},
        FeedCase{"AppInfoAbsent", R"({"enable":1,"app_icon_domain":"@D@","app_icon_ext":".png"})", "", {0}, "",
                 ""},
        FeedCase{"AppInfoEmpty", kHead + "[]}", "", {0}, "", ""},
        FeedCase{"AppInfoNotAnArray", kHead + R"({"icon_image":"a"}})", "", {0}, "", ""},
        FeedCase{"NotJson", "<html>maintenance</html>", "", {0}, "", ""},
        FeedCase{"OnlyTheOwnApp", kHead + "[" + app("a", kOwn, 100) + "]}", "", {0}, "", ""},
        FeedCase{"OnlyTheLastShown", kHead + "[" + app("a", "pkg.a", 100) + "]}", "a", {0}, "", ""},
        FeedCase{"OwnAppAndLastShown", kHead + "[" + app("a", kOwn, 1) + "," + app("b", "pkg.b", 1) + "]}", "b",
                 {0}, "", ""},
        FeedCase{"LastShownIsSkippedWhateverTheWeights",
                 kHead + "[" + app("a", "pkg.a", 100) + "," + app("b", "pkg.b", 0) + "]}", "a", {0, 5, 99}, "b",
                 "pkg.b"},
        FeedCase{"HalfAndHalfDrawFifty", kHead + "[" + app("a", "pkg.a", 50) + "," + app("b", "pkg.b", 50) + "]}",
                 "", {50}, "a", "pkg.a"},
        FeedCase{"HalfAndHalfDrawFiftyOne",
                 kHead + "[" + app("a", "pkg.a", 50) + "," + app("b", "pkg.b", 50) + "]}", "", {151}, "b", "pkg.b"},
        FeedCase{"AllWeightsZeroTakesTheFirstLeft",
                 kHead + "[" + app("a", kOwn, 0) + "," + app("b", "pkg.b", 0) + "," + app("c", "pkg.c", 0) + "]}",
                 "", {123456789}, "b", "pkg.b"},
        FeedCase{"OwnAppDuplicateStays",
                 kHead + "[" + app("o1", kOwn, 50) + "," + app("o2", kOwn, 50) + "]}", "", {0}, "o2", kOwn},
        FeedCase{"LastShownDuplicateStays",
                 kHead + "[" + app("a", "pkg.a1", 50) + "," + app("a", "pkg.a2", 50) + "]}", "a", {0}, "a",
                 "pkg.a2"},
        FeedCase{"IconAddressNotOnTheWeb",
                 R"({"enable":1,"app_icon_domain":"file:///etc/","app_icon_ext":".png","app_info":[)" +
                     app("a", "pkg.a", 10) + "]}",
                 "", {0}, "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- the four-hour cache ----

class PromoCache : public PromoTest {
protected:
    int64_t now() const { return game->clock().nowMicroseconds() / 1000000; }
    // Body and time are written together, as the layer itself stores them. A negative age puts the
    // time in the future.
    void storeCache(const std::string& body, int64_t ageSeconds) {
        SaveData::saveString(kKeyApp2AppJson, body);
        SaveData::saveFloat(kKeyApp2AppTime, float(now() - ageSeconds));
    }
    // With a single app in the feed, the random draw has no influence on the choice.
    std::string feedOf(const std::string& icon) { return feedJson(iconDomain(), {{icon, "pkg." + icon, 10, ""}}); }
};

TEST_F(PromoCache, AFeedThreeHoursOldIsParsedAgainWithoutARequest) {
    serveIcon("a");
    // The stored and the served feed name different apps, so the icon on screen tells which one
    // was read.
    server.route(kFeedPath, Reply::json(feedOf("b")));
    storeCache(feedOf("a"), 3 * 3600);

    App2AppLayer* layer = showLayer();
    ASSERT_TRUE(waitForButton(layer));
    EXPECT_EQ(server.hits(kFeedPath), 0);
    EXPECT_TRUE(showsIconOf("a"));
    EXPECT_EQ(SaveData::loadString(kKeyApp2AppJson), feedOf("a"));
}

TEST_F(PromoCache, AnEmptyCachedAnswerShowsTheStorePageWithoutAConnection) {
    storeCache("", 60);
    App2AppLayer* layer = showLayer();
    // Decided at creation, before any frame.
    EXPECT_TRUE(layer->hasButton());
    game->advance(0.5);
    EXPECT_TRUE(showsStorePageButton());
    // Counts connections and not hits on one path, so an icon request would be noticed as well.
    EXPECT_EQ(server.connectionCount(), 0);
}

TEST_F(PromoCache, AStoredTimeInTheFutureKeepsTheCache) {
    serveIcon("a");
    server.route(kFeedPath, Reply::json(feedOf("b")));
    // The time lies a day ahead, which makes the elapsed time -86,400 s. That is below 14,400 s,
    // so the cache still counts as fresh.
    storeCache(feedOf("a"), -3600 * 24);
    App2AppLayer* layer = showLayer();
    ASSERT_TRUE(waitForButton(layer));
    EXPECT_EQ(server.hits(kFeedPath), 0);
    EXPECT_TRUE(showsIconOf("a"));
}

TEST_F(PromoCache, AfterFourHoursTheFeedIsFetchedAndStoredWithItsTime) {
    serveIcon("b");
    server.route(kFeedPath, Reply::json(feedOf("b")));
    // 256 s beyond the window covers the float's rounding to 128 s.
    storeCache(feedOf("a"), 14400 + 256);

    App2AppLayer* layer = showLayer();
    ASSERT_TRUE(waitForButton(layer));
    EXPECT_EQ(server.hits(kFeedPath), 1);
    EXPECT_TRUE(showsIconOf("b"));
    EXPECT_EQ(SaveData::loadString(kKeyApp2AppJson), feedOf("b"));
    // Both sides are floats and lose the same low digits; a whole number of seconds might not
    // match.
    EXPECT_EQ(SaveData::loadFloat(kKeyApp2AppTime), float(now()));
}

TEST_F(PromoCache, AFailedAnswerIsCachedForFourHours) {
    const std::string page = "<html><body>Internal error</body></html>";
    server.route(kFeedPath, Reply::html(500, page));

    ASSERT_TRUE(waitForButton(showLayer()));
    EXPECT_TRUE(showsStorePageButton());
    EXPECT_EQ(server.hits(kFeedPath), 1);
    // The body is stored whatever the status, so a broken server is not asked again with every new
    // layer.
    EXPECT_EQ(SaveData::loadString(kKeyApp2AppJson), page);
    EXPECT_EQ(SaveData::loadFloat(kKeyApp2AppTime), float(now()));

    // Three hours later the stored page is parsed again, and fails again.
    server.route(kFeedPath, Reply::json(feedOf("a")));
    // A good feed and its icon are on offer from here on, so a store-page button can only come
    // from the stored page.
    serveIcon("a");
    game->clock().advance(3 * 3600);
    ASSERT_TRUE(waitForButton(showLayer()));
    EXPECT_TRUE(showsStorePageButton());
    EXPECT_EQ(server.hits(kFeedPath), 1);

    // Past four hours the feed is asked again.
    game->clock().advance(3600 + 256);
    ASSERT_TRUE(waitForButton(showLayer()));
    // The clock is now 10,800 + 3,600 + 256 = 14,656 s past the first answer, but only 3,856 s
    // past the second layer. A second request therefore also proves that reading the cache does
    // not renew its time.
    EXPECT_EQ(server.hits(kFeedPath), 2);
    EXPECT_TRUE(showsIconOf("a"));
}

TEST_F(PromoCache, NoConnectionCachesAnEmptyBody) {
    App2AppLayer::setFeedUrl(testnet::LoopbackServer::refusedUrl(kFeedPath));
    ASSERT_TRUE(waitForButton(showLayer()));
    EXPECT_TRUE(showsStorePageButton());
    EXPECT_EQ(SaveData::loadString(kKeyApp2AppJson), "");
    // The time is what marks the empty body as an answer. Without it, the next layer would have no
    // age to measure.
    EXPECT_EQ(SaveData::loadFloat(kKeyApp2AppTime), float(now()));
    EXPECT_TRUE(strayWrites().empty());
}

}  // namespace
}  // namespace promo
