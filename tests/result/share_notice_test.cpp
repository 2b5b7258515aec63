// The window's words after a share and for a store page, in every language
// the game speaks: each says what happened to the screenshot and where the
// message is, and only what is true of the clipboard.
#include <gtest/gtest.h>

#include "app/DesktopNotices.h"
#include "harness.h"

namespace {

TEST(ShareNotice, SaysWhereEverythingWentInEveryLanguage) {
    // The first flag says whether a screenshot was saved, the last whether the message reached the
    // clipboard; each later outcome turns off one of them.
    const platform::ShareOutcome saved{true, "/d/shared/screenshot-1.jpg", "/d/shared/screenshot-1.txt", true};
    const platform::ShareOutcome notSaved{false, "", "/d/shared/screenshot-2.txt", true};
    const platform::ShareOutcome notCopied{true, "/d/shared/screenshot-3.jpg", "/d/shared/screenshot-3.txt", false};
    for (auto language : {engine::Language::English, engine::Language::Japanese, engine::Language::ChineseSimplified,
                          engine::Language::ChineseTraditional}) {
        // The notice functions take no language, so the harness that sets it must exist before
        // they are called.
        harness::Harness h(harness::smallScreen(language));
        SCOPED_TRACE(int(language));
        // The second argument tells whether the clipboard's content outlives the game.
        const std::string kept = shareNoticeText(saved, true), whileOpen = shareNoticeText(saved, false);
        EXPECT_NE(kept.find(saved.screenshot), std::string::npos) << kept;
        EXPECT_EQ(kept.find(saved.messageFile), std::string::npos) << "the message is on the clipboard: " << kept;
        EXPECT_NE(kept, whileOpen) << "a clipboard that goes with the game is said to stay";
        EXPECT_NE(whileOpen.find(saved.screenshot), std::string::npos);
        // Sizes are in bytes: the path has 26, so the notice needs at least 37, which rules out a
        // bare path.
        EXPECT_GT(whileOpen.size(), saved.screenshot.size() + 10) << whileOpen;
        const std::string lost = shareNoticeText(notSaved, true);
        // Searches for the extension because the screenshot path is empty here, and find("")
        // matches at 0 in any string.
        EXPECT_EQ(lost.find(".jpg"), std::string::npos) << lost;
        EXPECT_NE(lost, shareNoticeText(saved, true));
        EXPECT_GT(lost.size(), 10u) << lost;
        // Without a clipboard copy the text file is the only place left for the message, so its
        // path must now appear.
        const std::string file = shareNoticeText(notCopied, true);
        EXPECT_NE(file.find(notCopied.screenshot), std::string::npos) << file;
        EXPECT_NE(file.find(notCopied.messageFile), std::string::npos) << file;
        const std::string page = storePageNoticeText("https://play.google.com/store/apps/details?id=x");
        EXPECT_NE(page.find("https://play.google.com/store/apps/details?id=x"), std::string::npos) << page;
        // Strictly longer than the link, so some words must surround it.
        EXPECT_GT(page.size(), std::string("https://play.google.com/store/apps/details?id=x").size());
    }
}

}  // namespace
