// Leaving the Order game by the back button, the back key or Backspace at
// every moment of a run: the menu comes in under the white fade and
// nothing of the old screen runs, sounds or reaches the bridge afterwards.
#include <gtest/gtest.h>

#include <functional>

#include "engine/director.h"
#include "order_support.h"
#include "scenes/MainMenu.h"
#include "util/LocalizedString.h"
#include "util/SaveData.h"

namespace {

using namespace ordertest;

enum class Input { BackKey, Backspace, BackButton };

struct LeaveCase {
    const char* moment;
    // Brings the game to the moment; false when it could not.
    std::function<bool(harness::Harness&, PlayOrder*)> reach;
    int state;  // gameState at that moment
    Input input;
    bool effectsOn = true;
};

bool reachDemonstration(harness::Harness& h, PlayOrder*) {
    return h.advanceUntil([&] { return !h.effects().empty(); }, 5);
}

bool reachTurn(harness::Harness& h, PlayOrder* game) {
    return h.advanceUntil([&] { return game->getGameState() == GameState::kAcceptingTaps; }, 10);
}

bool reachPause(harness::Harness& h, PlayOrder* game) {
    if (clearLevel(h, game).empty()) return false;
    h.advance(0.25);
    return true;
}

bool reachCountUp(harness::Harness& h, PlayOrder* game) {
    clearLevel(h, game);
    if (failLevel(h, game) < 0) return false;
    h.advance(1.5);
    return true;
}

bool reachButtons(harness::Harness& h, PlayOrder* game) {
    // The advert step is still 0.25 s away when the buttons appear.
    return failLevel(h, game) >= 0 && waitForResultButtons(h);
}

void PrintTo(const LeaveCase& c, std::ostream* os) { *os << c.moment; }

std::string caseName(const ::testing::TestParamInfo<LeaveCase>& info) {
    static const char* inputs[] = {"BackKey", "Backspace", "BackButton"};
    return std::string(info.param.moment) + "_" + inputs[int(info.param.input)] +
           (info.param.effectsOn ? "" : "_Silent");
}

class OrderLeave : public ::testing::TestWithParam<LeaveCase> {
protected:
    void SetUp() override { resetLocalizedStringsForTests(); }
};

// Every node of a subtree, the root included.
void walk(engine::Node* node, const std::function<void(engine::Node*)>& visit) {
    visit(node);
    for (auto* child : node->getChildren()) walk(child, visit);
}

TEST_P(OrderLeave, LeavesForTheMenuAndLeavesNothingRunning) {
    const LeaveCase& c = GetParam();
    harness::Harness h(smallScreen());
    freshInstall();
    SaveData::saveBool(kKeyPlaySe, c.effectsOn);
    // The menu's own advert stays away: its next count is 1.
    SaveData::saveInt(kKeyMainInterstitial, 0);
    // An odd game counter: an advert step that still ran would call the bridge.
    SaveData::saveInt(kKeyGameInterstitial, 1);
    PlayOrder* game = startOrder(h);
    ASSERT_NE(game, nullptr);
    h.clearSounds();
    ASSERT_TRUE(c.reach(h, game)) << c.moment;
    ASSERT_EQ(game->getGameState(), c.state) << c.moment;
    engine::RefPtr<PlayOrder> old(game);
    const size_t heardBefore = h.effects().size();
    h.java().clear();

    switch (c.input) {
        case Input::BackKey: h.pressKey(engine::kKeyBack); break;
        case Input::Backspace: h.pressKey(engine::kKeyBackspace); break;
        case Input::BackButton: ASSERT_TRUE(h.tap(h.button("btn_back.png"))); break;
    }
    auto& director = engine::Director::instance();
    EXPECT_TRUE(director.isTransitioning());
    EXPECT_TRUE(old->isLeaving());
    const std::vector<std::string> all = h.effects();
    const std::vector<std::string> pressed(all.begin() + long(heardBefore), all.end());
    EXPECT_EQ(pressed, c.effectsOn ? std::vector<std::string>{"se_button.mp3"} : std::vector<std::string>{});

    // A run that has ended owes its advert step, which runs as the screen is
    // left (the result tests cover it); nothing may reach the bridge later.
    h.clearSounds();
    h.java().clear();
    h.advance(5.0);
    EXPECT_FALSE(director.isTransitioning());
    EXPECT_NE(h.find<MainMenu>(), nullptr);
    EXPECT_EQ(h.find<PlayOrder>(), nullptr);
    EXPECT_TRUE(h.effects().empty()) << h.effects().front();
    EXPECT_EQ(h.java().count("displayInterstitial"), 0u);
    EXPECT_EQ(h.java().count("tweet"), 0u);
    EXPECT_EQ(h.java().count("showOnGooglePlay"), 0u);
    walk(old.get(), [&](engine::Node* n) {
        EXPECT_FALSE(n->isRunning());
        EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
    });
    EXPECT_FALSE(old->isScheduled("finishScheduleStart"));
    EXPECT_FALSE(old->isScheduled("finishScheduleLight"));
    EXPECT_FALSE(old->isScheduled("runScheduleScore"));
}

bool reachPopIn(harness::Harness& h, PlayOrder*) {
    h.advance(0.1);
    return true;
}

bool reachAnnouncement(harness::Harness& h, PlayOrder*) {
    h.advance(1.0);
    return true;
}

INSTANTIATE_TEST_SUITE_P(
    EveryMoment, OrderLeave,
    ::testing::Values(LeaveCase{"PopIn", reachPopIn, GameState::kShowing, Input::BackKey},
                      LeaveCase{"PopIn", reachPopIn, GameState::kShowing, Input::BackButton},
                      LeaveCase{"Announcement", reachAnnouncement, GameState::kShowing, Input::Backspace},
                      LeaveCase{"Announcement", reachAnnouncement, GameState::kShowing, Input::BackButton},
                      LeaveCase{"Demonstration", reachDemonstration, GameState::kShowing, Input::BackKey},
                      LeaveCase{"Demonstration", reachDemonstration, GameState::kShowing, Input::BackButton},
                      LeaveCase{"Turn", reachTurn, GameState::kAcceptingTaps, Input::BackKey},
                      LeaveCase{"Turn", reachTurn, GameState::kAcceptingTaps, Input::BackButton},
                      LeaveCase{"Pause", reachPause, GameState::kCleared, Input::BackKey},
                      LeaveCase{"Pause", reachPause, GameState::kCleared, Input::BackButton},
                      LeaveCase{"CountUp", reachCountUp, GameState::kOver, Input::Backspace},
                      LeaveCase{"CountUp", reachCountUp, GameState::kOver, Input::BackButton},
                      LeaveCase{"Buttons", reachButtons, GameState::kOver, Input::BackKey},
                      LeaveCase{"Buttons", reachButtons, GameState::kOver, Input::BackButton},
                      LeaveCase{"Turn", reachTurn, GameState::kAcceptingTaps, Input::BackKey, false}),
    caseName);

TEST(OrderKeys, OtherKeysAreIgnored) {
    resetLocalizedStringsForTests();
    harness::Harness h(smallScreen());
    freshInstall();
    PlayOrder* game = startOrder(h);
    h.clearSounds();
    h.pressKey(engine::kKeyOther);
    h.advance(0.1);
    EXPECT_FALSE(engine::Director::instance().isTransitioning());
    EXPECT_EQ(runningOrder(h), game);
    EXPECT_FALSE(game->isLeaving());
    EXPECT_TRUE(h.effects().empty());
}

}  // namespace
