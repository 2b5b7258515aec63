// The main menu as a player meets it: first-launch defaults, the version
// request and banner, the ad pacing over many appearances, the sound
// switches, the buttons that open the games and the back key.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "menu_fixture.h"
#include "scenes/NotificationOption.h"
#include "scenes/GameMode.h"
#include "scenes/GameScreen.h"
#include "util/SaveData.h"

namespace {

using engine::SoundEvent;
using menu_test::bootMenu;
using menu_test::control;
using menu_test::firstGameButton;
using menu_test::item;
using menu_test::MenuTest;
using menu_test::showNewMenu;

// Long enough for every button of a fresh menu to have hopped in.
constexpr double kButtonsIn = 1.0;

// Holds a fresh directory for as long as the object lives, so that saved data can outlast one
// harness and still be gone after the test.
struct TempDir {
    TempDir() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "brindle-menu-XXXXXX").string();
        // mkdtemp swaps the six X's for a unique ending inside the buffer itself, so after success
        // tmpl holds the real name. On failure path stays empty, which the test asserts against
        // before using it.
        if (mkdtemp(tmpl.data())) path = tmpl;
    }
    ~TempDir() {
        std::error_code ec;
        // The error_code overload reports a failed removal instead of throwing, since an exception
        // leaving a destructor would end the whole test run. An empty path means nothing was
        // created.
        if (!path.empty()) std::filesystem::remove_all(path, ec);
    }
    std::string path;
};

// ---- first launch ----

TEST(MenuFirstLaunch, WritesTheDefaultsAsksTheVersionAndShowsTheBanner) {
    harness::HarnessOptions options;
    // The launch is held back so that the version name is in place before the menu asks for it.
    options.launch = false;
    harness::Harness h(options);
    h.java().setVersionName("1.4.2");
    h.launch();
    ASSERT_NE(bootMenu(h), nullptr);

    EXPECT_TRUE(SaveData::loadBool("UDKEY_APP_LAUNCHED"));
    EXPECT_TRUE(SaveData::loadBool("UDKEY_PLAY_BGM"));
    EXPECT_TRUE(SaveData::loadBool("UDKEY_PLAY_SE"));
    EXPECT_EQ(SaveData::loadInt("UDKEY_O_BEST_LEVEL"), 0);
    EXPECT_EQ(SaveData::loadInt("UDKEY_P_BEST_TIME"), 9999);
    EXPECT_EQ(SaveData::loadInt("UDKEY_M_BEST_SCORE"), 0);
    EXPECT_EQ(SaveData::loadString("UDKEY_NOTIFICATION_WEEK"), "0111110");
    EXPECT_EQ(SaveData::loadInt("UDKEY_NOTIFICATION_HOUR"), 21);
    EXPECT_EQ(SaveData::loadInt("UDKEY_NOTIFICATION_MINUTE"), 30);
    EXPECT_EQ(SaveData::loadInt("UDKEY_GAME_INTERSTITIAL"), 0);
    EXPECT_EQ(SaveData::loadString("UDKEY_RATE_VERSION"), "0");
    EXPECT_FALSE(SaveData::loadBool("UDKEY_NOTIFICATION_SET"));

    // Exactly one request and one banner: bootMenu returns the menu the launch left running, and a
    // second menu would ask for the version again.
    EXPECT_EQ(h.java().count("getAppVersionName"), 1u);
    EXPECT_EQ(SaveData::loadString("UDKEY_THIS_VERSION"), "1.4.2");
    EXPECT_EQ(h.java().count("displayAdmobBanner"), 1u);

    // The first appearance counts but shows no ad.
    EXPECT_EQ(SaveData::loadInt("UDKEY_MAIN_INTERSTITIAL"), 0);
    // One second is well past the delay of the pacing, so the counter has gone from 0 to 1 by now.
    h.advance(1.0);
    EXPECT_EQ(SaveData::loadInt("UDKEY_MAIN_INTERSTITIAL"), 1);
    EXPECT_EQ(h.java().count("displayInterstitial"), 0u);
}

TEST(MenuFirstLaunch, LaterLaunchesAndMenusKeepChangedSettings) {
    // Declared before both harnesses and therefore destroyed after them, so the directory is still
    // there while either one runs.
    TempDir dir;
    ASSERT_FALSE(dir.path.empty());
    harness::HarnessOptions options;
    options.dataDir = dir.path;
    {
        // The inner block ends the first run before the second harness starts on the same
        // directory, so what the second reads has come through the stored data.
        harness::Harness first(options);
        ASSERT_NE(bootMenu(first), nullptr);
        // Each value differs from its first-launch default (0, true and "0"), so a later launch
        // that wrote the defaults again would be noticed.
        SaveData::saveInt("UDKEY_O_BEST_LEVEL", 12);
        SaveData::saveBool("UDKEY_PLAY_SE", false);
        SaveData::saveString("UDKEY_RATE_VERSION", "1.0");
        // Another menu in the same run writes nothing either.
        ASSERT_NE(showNewMenu(first), nullptr);
        EXPECT_EQ(SaveData::loadInt("UDKEY_O_BEST_LEVEL"), 12);
    }
    harness::Harness second(options);
    MainMenu* menu = bootMenu(second);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(SaveData::loadInt("UDKEY_O_BEST_LEVEL"), 12);
    EXPECT_FALSE(SaveData::loadBool("UDKEY_PLAY_SE"));
    EXPECT_EQ(SaveData::loadString("UDKEY_RATE_VERSION"), "1.0");
    // The menu's own state follows the store: effects were saved as off, while the music setting
    // was never touched and keeps its default.
    EXPECT_FALSE(menu->getSeOn());
    EXPECT_TRUE(menu->getBgmOn());
}

// ---- ad pacing ----

TEST_F(MenuTest, EveryFifthAppearanceShowsTheFullScreenAd) {
    // Appearance 1 is the menu from SetUp, so the first pass opens nothing. Each later pass brings
    // exactly one more menu, which keeps the stored counter equal to the loop variable.
    for (int appearance = 1; appearance <= 10; ++appearance) {
        SCOPED_TRACE(testing::Message() << "appearance " << appearance);
        if (appearance == 3 || appearance == 7) {
            // Through a game and its back button, fades included.
            h->advance(kButtonsIn);
            ASSERT_TRUE(h->tap(firstGameButton(*h)));
            h->advance(0.5);
            ASSERT_NE(h->find<GameScreen>(), nullptr);
            ASSERT_TRUE(h->tap(h->button("btn_back.png")));
            h->advance(0.25);
            // Waiting stops as soon as the fade ends, so the 0.2 and 0.3 second checks below are
            // measured from the entrance. A longer fixed wait could use up the pacing delay and
            // count this appearance too early.
            ASSERT_TRUE(h->advanceUntil([] { return !engine::Director::instance().isTransitioning(); }, 0.1));
        } else if (appearance > 1) {
            ASSERT_NE(showNewMenu(*h), nullptr);
        }
        ASSERT_NE(menu_test::runningMenu(*h), nullptr);
        // The pacing waits a quarter second after the entrance.
        h->advance(0.2);
        // At 0.2 seconds the count is still the previous one, and at 0.3 seconds it has moved,
        // which brackets the quarter second from both sides.
        EXPECT_EQ(SaveData::loadInt("UDKEY_MAIN_INTERSTITIAL"), appearance - 1);
        h->advance(0.1);
        EXPECT_EQ(SaveData::loadInt("UDKEY_MAIN_INTERSTITIAL"), appearance);
        // Whole-number division gives the ads so far: 0 for appearances 1 to 4, 1 for 5 to 9 and 2
        // at 10.
        EXPECT_EQ(h->java().count("displayInterstitial"), size_t(appearance / 5));
    }
}

// The stored 13 becomes 14 without an ad, then 15 with one. The menu from SetUp adds nothing,
// because it is replaced before any time has passed for its pacing to run.
TEST_F(MenuTest, PacingCountsOnFromAStoredCounter) {
    SaveData::saveInt("UDKEY_MAIN_INTERSTITIAL", 13);
    showNewMenu(*h);
    h->advance(0.3);
    EXPECT_EQ(h->java().count("displayInterstitial"), 0u);
    showNewMenu(*h);
    h->advance(0.3);
    EXPECT_EQ(SaveData::loadInt("UDKEY_MAIN_INTERSTITIAL"), 15);
    EXPECT_EQ(h->java().count("displayInterstitial"), 1u);
}

// A negative counter still moves up by one, from -7 to -6, but shows no ad because it is not
// positive. The largest int stays where it is, as one more would overflow, and it leaves 2 when
// divided by 5, so no ad is due either.
TEST_F(MenuTest, DamagedCountersNeitherOverflowNorShowAnAd) {
    for (int stored : {-7, 2147483647}) {
        SCOPED_TRACE(stored);
        SaveData::saveInt("UDKEY_MAIN_INTERSTITIAL", stored);
        showNewMenu(*h);
        h->advance(0.3);
        EXPECT_EQ(SaveData::loadInt("UDKEY_MAIN_INTERSTITIAL"), stored == -7 ? -6 : stored);
        EXPECT_EQ(h->java().count("displayInterstitial"), 0u);
    }
}

// ---- version record ----

TEST_F(MenuTest, ReportedVersionIsStoredByteForByte) {
    // The escapes are two-byte and three-byte UTF-8 sequences, so a conversion or cut on the way
    // to the store would change the compared bytes.
    const std::string version = "2.0.1 beta \xce\xb2 \xe3\x83\x86\xe3\x82\xb9\xe3\x83\x88";
    h->java().setVersionName(version);
    // A new menu asks for the version again, which carries the changed name into the store.
    showNewMenu(*h);
    EXPECT_EQ(SaveData::loadString("UDKEY_THIS_VERSION"), version);

    // A null version leaves the earlier record in place instead of clearing it.
    MainMenu::setRateAppVersion(nullptr);
    EXPECT_EQ(SaveData::loadString("UDKEY_THIS_VERSION"), version);
}

// ---- sound switches ----

TEST_F(MenuTest, MusicSwitchStartsAndStopsTheTuneOnceEach) {
    // Default on: the entrance started the tune.
    ASSERT_EQ(h->sounds().size(), 1u);
    EXPECT_EQ(h->sounds()[0].kind, SoundEvent::MusicStarted);
    EXPECT_EQ(h->sounds()[0].file, "bgm_bk.mp3");
    h->clearSounds();

    // Only the image of the current state is visible, and button finds visible items only, so each
    // tap has to look up the opposite image from the one before.
    ASSERT_TRUE(h->tap(h->button("btn_bgm_on.png")));   // off
    EXPECT_FALSE(SaveData::loadBool("UDKEY_PLAY_BGM"));
    ASSERT_TRUE(h->tap(h->button("btn_bgm_off.png")));  // on
    EXPECT_TRUE(SaveData::loadBool("UDKEY_PLAY_BGM"));
    ASSERT_TRUE(h->tap(h->button("btn_bgm_on.png")));   // off
    EXPECT_FALSE(SaveData::loadBool("UDKEY_PLAY_BGM"));

    ASSERT_EQ(h->sounds().size(), 3u) << "the music switch makes no click";
    EXPECT_EQ(h->sounds()[0].kind, SoundEvent::MusicStopped);
    EXPECT_EQ(h->sounds()[1].kind, SoundEvent::MusicStarted);
    EXPECT_EQ(h->sounds()[1].file, "bgm_bk.mp3");
    EXPECT_EQ(h->sounds()[2].kind, SoundEvent::MusicStopped);

    // Off survives a new menu: it shows the off image and plays nothing.
    h->clearSounds();
    // The new menu takes its state from the store, where the last tap left the music off.
    MainMenu* again = showNewMenu(*h);
    EXPECT_FALSE(again->getBgmOn());
    EXPECT_NE(h->button("btn_bgm_off.png"), nullptr);
    EXPECT_EQ(h->button("btn_bgm_on.png"), nullptr);
    EXPECT_TRUE(h->sounds().empty());
}

TEST_F(MenuTest, ReturningToTheMenuLeavesPlayingMusicAlone) {
    // Drops the start event of the first entrance, so the zero counts below cover only the trip to
    // the game and back.
    h->clearSounds();
    h->advance(kButtonsIn);
    ASSERT_TRUE(h->tap(firstGameButton(*h)));
    h->advance(0.5);
    ASSERT_TRUE(h->tap(h->button("btn_back.png")));
    h->advance(0.5);
    ASSERT_NE(menu_test::runningMenu(*h), nullptr);
    EXPECT_EQ(menu_test::countOf(h->sounds(), SoundEvent::MusicStarted), 0);
    EXPECT_EQ(menu_test::countOf(h->sounds(), SoundEvent::MusicStopped), 0);
    // No events alone would also fit a tune that never played, so this confirms that it is still
    // running.
    EXPECT_TRUE(engine::Audio::instance().isBackgroundMusicPlaying());
}

// The state after the flip decides about the click: switching off is silent, switching on sounds
// at once.
TEST_F(MenuTest, EffectsSwitchClicksOnlyWhenTurnedOnAndSilencesTheGames) {
    h->clearSounds();
    ASSERT_TRUE(h->tap(h->button("btn_se_on.png")));  // off: silent
    EXPECT_TRUE(h->effects().empty());
    EXPECT_FALSE(SaveData::loadBool("UDKEY_PLAY_SE"));
    ASSERT_TRUE(h->tap(h->button("btn_se_off.png")));  // on: click
    EXPECT_EQ(h->effects(), std::vector<std::string>{"se_button.mp3"});
    ASSERT_TRUE(h->tap(h->button("btn_se_on.png")));  // off again
    // The list was not cleared, so the one entry is still the click from switching on.
    EXPECT_EQ(h->effects().size(), 1u);

    // Neither the menu's game button nor the game's own back button sounds now.
    h->clearSounds();
    h->advance(kButtonsIn);
    ASSERT_TRUE(h->tap(firstGameButton(*h)));
    h->advance(0.5);
    // Proves that the tap really opened a game, as otherwise the silence checked below would mean
    // nothing.
    ASSERT_NE(h->find<GameScreen>(), nullptr);
    ASSERT_TRUE(h->tap(h->button("btn_back.png")));
    h->advance(0.5);
    EXPECT_TRUE(h->effects().empty());

    // The fixture's menu belonged to the scene that the game replaced, so the one now running is
    // looked up.
    MainMenu* back = menu_test::runningMenu(*h);
    ASSERT_NE(back, nullptr);
    EXPECT_FALSE(back->getSeOn());
    EXPECT_NE(h->button("btn_se_off.png"), nullptr);
    EXPECT_EQ(h->button("btn_se_on.png"), nullptr);
}

TEST_F(MenuTest, WithEffectsOnTheGameButtonAndTheGameClick) {
    h->clearSounds();
    h->advance(kButtonsIn);
    ASSERT_TRUE(h->tap(firstGameButton(*h)));
    h->advance(0.5);
    ASSERT_TRUE(h->tap(h->button("btn_back.png")));
    // One click comes from the menu's button and one from the game's back button. The second is
    // checked without advancing time, so it has to sound on the tap and not after the fade.
    EXPECT_EQ(h->effects(), (std::vector<std::string>{"se_button.mp3", "se_button.mp3"}));
}

// ---- buttons ----

// A menu control ("mode:<id>" or an image) and whether its screen now runs.
struct OpenCase {
    std::string control;
    // Takes the harness as an argument because the cases are built before any test has created
    // one.
    std::function<bool(const harness::Harness&)> opened;
};

// GoogleTest finds this by argument-dependent lookup and prints the control's name for a case
// instead of its raw bytes.
void PrintTo(const OpenCase& c, std::ostream* os) { *os << c.control; }

// Every mode's button opens exactly that mode; the bell, the reminder settings.
std::vector<OpenCase> openCases() {
    std::vector<OpenCase> cases;
    // The lambda keeps the mode's address and compares it with the address of the game's mode.
    // This relies on gameModes() handing out the same lasting objects on each call, so a list
    // returned by value would break it.
    for (const GameMode& mode : gameModes())
        cases.push_back({MainMenu::gameButtonName(mode), [m = &mode](const harness::Harness& h) {
                             auto* game = h.find<GameScreen>();
                             return game && &game->mode() == m;
                         }});
    cases.push_back({"btn_notification.png",
                     [](const harness::Harness& h) { return h.find<NotificationOption>() != nullptr; }});
    return cases;
}

// WithParamInterface adds only the parameter. TestWithParam would bring in a second
// ::testing::Test base next to the one from MenuTest.
class MenuOpens : public MenuTest, public ::testing::WithParamInterface<OpenCase> {};

TEST_P(MenuOpens, TheButtonOpensItsScreenAfterTheWhiteFade) {
    const OpenCase& c = GetParam();
    auto& director = engine::Director::instance();
    h->advance(kButtonsIn);
    h->clearSounds();
    // Removes the calls made while the menu was starting, so the exit count below belongs to this
    // test's key press.
    h->java().clear();
    // Another game's button, tapped during the fade.
    const GameMode& first = gameModes().front();
    // Picks the last mode when the case itself taps the first, and the first mode otherwise, the
    // bell included. It is looked up before the tap, while the menu is still the running scene.
    engine::MenuItemSprite* other =
        control(*h, MainMenu::gameButtonName(c.control == MainMenu::gameButtonName(first) ? gameModes().back() : first));
    ASSERT_TRUE(h->tap(control(*h, c.control)));
    EXPECT_EQ(h->effects(), std::vector<std::string>{"se_button.mp3"});
    ASSERT_TRUE(director.isTransitioning());

    // Taps and keys during the fade do nothing.
    h->advance(0.1);
    // The result of the tap is left unchecked; what counts is that no second click sounds and the
    // fade goes on.
    h->tap(other);
    h->pressKey(engine::kKeyBack);
    EXPECT_EQ(h->effects().size(), 1u);
    EXPECT_EQ(h->java().count("androidExitApp"), 0u);
    EXPECT_TRUE(director.isTransitioning());

    h->advance(0.1);
    EXPECT_TRUE(director.isTransitioning());
    // The fade is still running at 0.2 seconds and over at 0.3, so its length is held between the
    // two.
    h->advance(0.1);
    EXPECT_FALSE(director.isTransitioning());
    EXPECT_TRUE(c.opened(*h));
    EXPECT_EQ(menu_test::runningMenu(*h), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Buttons, MenuOpens, ::testing::ValuesIn(openCases()));

TEST_F(MenuTest, NothingShowsUntilTheEnteringFadeHasFinished) {
    auto& director = engine::Director::instance();
    // Replaces the scene with a real fade of 0.25 seconds, because showNewMenu would finish the
    // entrance at once. At 0.2 seconds the fade is still on, and at 0.3 it is done.
    director.replaceScene(MainMenu::createScene(), 0.25f, engine::Color3::white());
    h->advance(0.2);
    ASSERT_TRUE(director.isTransitioning());
    // Mode buttons are found by name even when hidden, so their visibility is asked for
    // separately. The images below go through button, which returns null for a hidden item.
    for (const GameMode& mode : gameModes())
        EXPECT_FALSE(harness::Harness::isShown(control(*h, MainMenu::gameButtonName(mode)))) << mode.id;
    for (const char* image : {"btn_bgm_on.png", "btn_bgm_off.png", "btn_se_on.png", "btn_se_off.png", "btn_notification.png"})
        EXPECT_EQ(h->button(image), nullptr) << image;
    EXPECT_TRUE(h->visibleSprites("bg_menu_hint_base.png").empty());

    h->advance(0.1);
    ASSERT_FALSE(director.isTransitioning());
    EXPECT_NE(h->button("btn_bgm_on.png"), nullptr);
    EXPECT_NE(h->button("btn_se_on.png"), nullptr);
    EXPECT_NE(h->button("btn_notification.png"), nullptr);
    // Both switches are on by default, so the off images stay hidden after the entrance too.
    EXPECT_EQ(h->button("btn_bgm_off.png"), nullptr);
    EXPECT_EQ(h->button("btn_se_off.png"), nullptr);
}

// ---- back key ----

struct KeyCase {
    int key;
    bool soundOn;
    // The expected number of androidExitApp calls, which is also the expected number of Java calls
    // of any kind.
    size_t exits;
    size_t clicks;
};

class MenuKeys : public MenuTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(MenuKeys, BackAndBackspaceCloseTheAppOtherKeysDoNothing) {
    const KeyCase& c = GetParam();
    if (!c.soundOn) {
        // Stored before the new menu is created, so that menu starts with effects off.
        SaveData::saveBool("UDKEY_PLAY_SE", false);
        showNewMenu(*h);
    }
    h->clearSounds();
    // Has to follow showNewMenu, whose version request would otherwise be counted in the total of
    // Java calls below.
    h->java().clear();
    h->pressKey(c.key);
    EXPECT_EQ(h->java().count("androidExitApp"), c.exits);
    EXPECT_EQ(h->effects().size(), c.clicks);
    EXPECT_EQ(h->java().calls().size(), c.exits) << "no other call reaches the Java side";
}

// The third case shows that the back key closes the app even with effects off, only without the
// click.
INSTANTIATE_TEST_SUITE_P(Keys, MenuKeys,
                         ::testing::Values(KeyCase{engine::kKeyBack, true, 1, 1},
                                           KeyCase{engine::kKeyBackspace, true, 1, 1},
                                           KeyCase{engine::kKeyBack, false, 1, 0},
                                           KeyCase{engine::kKeyOther, true, 0, 0}));

}  // namespace
