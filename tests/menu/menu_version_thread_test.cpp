// The version record arrives on a thread of the Java side's choosing while
// the main thread keeps running the menu and writing the store.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "menu_fixture.h"
#include "platform/java_side.h"
#include "util/SaveData.h"

namespace {

using menu_test::MenuTest;

TEST_F(MenuTest, VersionFromAnotherThreadIsStoredWhileTheMenuRuns) {
    std::atomic<bool> done{false};
    std::thread javaThread([&done] {
        MainMenu::setRateAppVersion("3.1.4");
        // The bridge's own path: the receiver the menu installed.
        platform::deliverVersionName("3.1.5");
        done = true;
    });
    // The main thread goes on: frames, the pacing write, a switch flip.
    ASSERT_TRUE(h->tap(h->button("btn_se_on.png")));
    h->advanceUntil([&done] { return done.load(); }, 5.0);
    h->advance(0.3);
    javaThread.join();

    EXPECT_EQ(SaveData::loadString("UDKEY_THIS_VERSION"), "3.1.5");
    EXPECT_FALSE(SaveData::loadBool("UDKEY_PLAY_SE"));
    EXPECT_EQ(SaveData::loadInt("UDKEY_MAIN_INTERSTITIAL"), 1);
}

}  // namespace
