// The helpers' checks for a wrong call stay on in release builds (the
// default build defines NDEBUG): each stops with its message instead of
// dereferencing a null pointer or dividing by nothing.
#include <gtest/gtest.h>

#include <functional>

#include "util/UtilitiesFunc.h"
#include "util/UtilitiesView.h"

namespace {

struct WrongCall {
    const char* name;
    std::function<void()> call;
    const char* message;
};

TEST(ReleaseChecks, WrongCallStopsWithItsMessage) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const WrongCall cases[] = {
        {"NullSpriteToSetButtonPress", [] { UtilitiesView::setButtonPress(nullptr); },
         "setButtonPress needs the sprite"},
        {"NullSpriteToResizeSprite", [] { UtilitiesView::resizeSprite(nullptr, 10, 10); },
         "resizeSprite needs a sprite"},
        {"NullNodeToStockAnimation", [] { UtilitiesView::popupOnAnime(nullptr); },
         "stock animations need the node"},
        {"EmptyDelimiterToSplit", [] { UtilitiesFunc::split("a.b", std::string()); },
         "split needs a non-empty delimiter"},
        {"NoCandidateForOtherIndex", [] { UtilitiesFunc::getOtherIndex(0, 1); }, "getOtherIndex needs a candidate"},
    };
    for (const auto& c : cases) EXPECT_DEATH(c.call(), c.message) << c.name;
}

}  // namespace
