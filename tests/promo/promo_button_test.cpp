// The two buttons as a player meets them: what they show (icon size, badge,
// caption) and where a tap leads.
#include <algorithm>
#include <ostream>
#include <string>

#include "engine/label.h"
#include "promo_fixture.h"
#include "util/ShownText.h"
#include "util/SaveData.h"

namespace promo {
namespace {

using testnet::Reply;

// Drives the promotion layer as a player would and checks the drawn icon, badge and caption, and
// the Java call that a tap makes. showApp routes a one-app feed and its icon, creates the layer,
// waits for the button and lets the badge settle. The parameterized suites inherit it and vary the
// icon width or the badge text. Tests of the store-page button route a feed with "enable" 0
// instead. In both cases the feed must be routed before the layer is created.
class PromoButton : public PromoTest {
protected:
    // A layer showing app "a" of this badge, its icon iconWidth pixels wide.
    App2AppLayer* showApp(const std::string& badge, int iconWidth = 258) {
        server.route(kFeedPath, Reply::json(feedJson(iconDomain(), {{"a", "org.example.alpha", 10, badge}})));
        serveIcon("a", iconWidth);
        App2AppLayer* layer = showLayer();
        // EXPECT and not ASSERT, because gtest's ASSERT macros can only be used in functions
        // returning void.
        EXPECT_TRUE(waitForButton(layer));
        game->advance(0.5);  // the badge's pop-in
        return layer;
    }
    // Matches the text as drawn, so a badge that gets cut has to be looked up by its cut text.
    // Hidden labels are skipped, and null means that no visible label has the text.
    engine::Label* badgeLabel(const std::string& text) const {
        for (auto* label : game->findAllOf<engine::Label>())
            if (label->getString() == text && harness::Harness::isShown(label)) return label;
        return nullptr;
    }
};

TEST_F(PromoButton, TheIconButtonOpensTheChosenAppsStorePageSilently) {
    showApp("");
    auto* button = game->button("btn_app2app.png");
    ASSERT_NE(button, nullptr);
    // Drops the sounds made so far, so the empty effects list at the end speaks for the tap alone.
    game->clearSounds();
    EXPECT_TRUE(game->tap(button));
    auto calls = game->java().callsTo("openGooglePlay");
    // Stops here on a wrong count, since calls[0] below would read past an empty list.
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].args, std::vector<std::string>{"org.example.alpha"});
    EXPECT_EQ(game->java().count("showGooglePlayDeveloper"), 0u);
    EXPECT_TRUE(game->effects().empty());
}

TEST_F(PromoButton, TheStorePageButtonOpensTheMakersPageSilently) {
    server.route(kFeedPath, Reply::json(R"({"enable":0})"));
    ASSERT_TRUE(waitForButton(showLayer()));
    // Both variants answer to the name btn_app2app.png, so the test first has to settle which one
    // is on screen.
    ASSERT_TRUE(showsStorePageButton());
    game->clearSounds();
    EXPECT_TRUE(game->tap(game->button("btn_app2app.png")));
    EXPECT_EQ(game->java().count("showGooglePlayDeveloper"), 1u);
    EXPECT_EQ(game->java().count("openGooglePlay"), 0u);
    EXPECT_TRUE(game->effects().empty());
}

TEST_F(PromoButton, BothButtonsCarryTheCaption) {
    showApp("");
    auto texts = game->visibleTexts();
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "More games"), 1);

    server.route(kFeedPath, Reply::json(R"({"enable":0})"));
    // Five hours is beyond the four-hour cache, so the second layer asks again and gets the
    // disabled feed. showLayer also replaces the scene, which takes the first caption away and
    // keeps the count at 1.
    game->clock().advance(5 * 3600);
    ASSERT_TRUE(waitForButton(showLayer()));
    texts = game->visibleTexts();
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "More games"), 1);
}

// The scale is 129 divided by the icon's width in pixels: 258 gives 0.5, 129 gives 1 and 512 gives
// about 0.252.
struct IconCase {
    int pixels;
    float scale;
};

class PromoIconScale : public PromoButton, public ::testing::WithParamInterface<IconCase> {};

TEST_P(PromoIconScale, TheIconIsShown129UnitsWide) {
    showApp("", GetParam().pixels);
    auto icons = game->visibleSprites("app2app:" + iconUrl("a"));
    ASSERT_EQ(icons.size(), 1u);
    EXPECT_FLOAT_EQ(icons[0]->getScale(), GetParam().scale);
    EXPECT_NEAR(icons[0]->getContentSize().width * icons[0]->getScale(), 129.0f, 0.01f);
}

INSTANTIATE_TEST_SUITE_P(Sizes, PromoIconScale,
                         ::testing::Values(IconCase{258, 0.5f}, IconCase{129, 1.0f}, IconCase{512, 129.0f / 512}),
                         [](const auto& info) { return std::to_string(info.param.pixels); });

std::string repeated(const std::string& piece, size_t times) {
    std::string s;
    for (size_t i = 0; i < times; ++i) s += piece;
    return s;
}

struct BadgeCase {
    const char* name;
    std::string badge;
    float fontSize;          // 0: no badge
    std::string shown = {};  // the label's text when it is not the badge itself
    // gtest prints a failing parameter through this. The name alone keeps a badge of about a
    // megabyte out of the log.
    friend void PrintTo(const BadgeCase& c, std::ostream* os) { *os << c.name; }
};

class PromoBadge : public PromoButton, public ::testing::WithParamInterface<BadgeCase> {};

// One byte gets size 36 and anything longer 24. Bytes count, not characters: "\xc3\xa9" is one
// character but two bytes, so it gets 24.
TEST_P(PromoBadge, FontFollowsTheBadgesByteLength) {
    const BadgeCase& c = GetParam();
    showApp(c.badge);
    if (c.fontSize == 0) {
        EXPECT_TRUE(game->visibleSprites("badge.png").empty());
        return;
    }
    ASSERT_EQ(game->visibleSprites("badge.png").size(), 1u);
    engine::Label* label = badgeLabel(c.shown.empty() ? c.badge : c.shown);
    ASSERT_NE(label, nullptr);
    // The harness window is 1080 wide, so design units are points.
    EXPECT_FLOAT_EQ(label->style().fontSize, c.fontSize);
}

// The long title has 1,048,576 - 4,096 = 1,044,480 digits, which leaves 4,096 bytes for the rest
// of the feed. The last case is 20,000 characters of three bytes each; the cut counts characters,
// so whole ones remain.
INSTANTIATE_TEST_SUITE_P(Cases, PromoBadge,
                         ::testing::Values(BadgeCase{"OneDigit", "1", 36}, BadgeCase{"TwoDigits", "12", 24},
                                           BadgeCase{"OneCharacterOfTwoBytes", "\xc3\xa9", 24},
                                           BadgeCase{"Empty", "", 0},
                                           // Nearly all of a feed the client accepts.
                                           BadgeCase{"LongTitleCutToWhatAScreenShows",
                                                     std::string((1 << 20) - 4096, '8'), 24,
                                                     std::string(kMaxShownCodePoints, '8')},
                                           BadgeCase{"CutNeverSplitsACharacter", repeated("\xe6\x97\xa5", 20000),
                                                     24, repeated("\xe6\x97\xa5", kMaxShownCodePoints)}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace promo
