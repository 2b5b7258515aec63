// The reminder settings screen as the player sees it: the stored choice on
// opening, weekday toggles, the time slider and its labels, the time
// button, the message preview cycle, sounds, and the back key.
#include "option_fixture.h"

#include <algorithm>
#include <climits>

namespace {

// Compares whole strings, so ":" is found only as a label of its own and not inside a longer text.
bool contains(const std::vector<std::string>& texts, const std::string& text) {
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

}  // namespace

TEST_F(OptionScreen, OpensWithTheFirstLaunchChoice) {
    ASSERT_NE(open(), nullptr);
    EXPECT_EQ(ticks(), "0111110");
    EXPECT_EQ(timeText(), "21:30");
    // The slider counts five-minute slots: 21:30 is 1290 minutes, and 1290 / 5 = 258. The maximum,
    // 287, is 23:55, the last slot of the day.
    EXPECT_FLOAT_EQ(screen->getTimeSlider()->getValue(), 258);
    EXPECT_FLOAT_EQ(screen->getTimeSlider()->getMaximumValue(), 287);
    auto texts = h->visibleTexts();
    for (const char* t : {"Reminder days", "Reminder time", "Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat", ":"})
        EXPECT_TRUE(contains(texts, t)) << t;
    EXPECT_FALSE(harness::Harness::isShown(screen->getNotiSprite()));
    EXPECT_FALSE(harness::Harness::isShown(screen->getNotiLabel()));
    // Slots 0 to 6 hold the weekday ticks, while the time button test uses 8 and 9. Slot 7 is
    // empty, so code that walks the slots must expect a null there.
    EXPECT_EQ(screen->getOptionSprite(7), nullptr);
    EXPECT_NE(h->button("btn_matrix5_rabbit.png"), nullptr);
    EXPECT_NE(h->button("option_time.png"), nullptr);
}

TEST_F(OptionScreen, ShowsTheDayNamesOfTheDeviceLanguage) {
    // The fixture's harness has to go before the new one is made; a plain assignment would build
    // the second while the first is still alive. The strings are reset in between, as SetUp does
    // before its own harness.
    h.reset();
    resetLocalizedStringsForTests();
    harness::HarnessOptions o;
    o.language = engine::Language::Japanese;
    h = std::make_unique<harness::Harness>(o);
    open();
    auto texts = h->visibleTexts();
    for (const char* t : {"お知らせする曜日", "お知らせする時刻", "日", "月", "火", "水", "木", "金", "土"})
        EXPECT_TRUE(contains(texts, t)) << t;
}

namespace {

// One stored hour and minute with the label text and slider position they must lead to. Where
// fault is given, it serves both as the test's name and as the message on failure.
struct StoredTime {
    int hour, minute;
    const char* shown;
    int slider;
    const char* fault = "";  // what a row outside the range catches
};

class StoredTimes : public OptionScreen, public ::testing::WithParamInterface<StoredTime> {};

}  // namespace

TEST_P(StoredTimes, ShowTwoDigitsAndPlaceTheSlider) {
    const StoredTime& c = GetParam();
    SaveData::saveInt(kKeyNotificationHour, c.hour);
    SaveData::saveInt(kKeyNotificationMinute, c.minute);
    open();
    EXPECT_EQ(timeText(), c.shown);
    // The position is the minutes of the day divided by five, rounded down: 07:33 is 453 minutes,
    // 453 / 5 = 90.6, so 90. The slider alone therefore cannot give back the stored minute.
    EXPECT_FLOAT_EQ(screen->getTimeSlider()->getValue(), float(c.slider));
    // Opening moves nothing: the odd minute stays until the slider is used.
    EXPECT_EQ(screen->getMinute(), std::stoi(std::string(c.shown).substr(3))) << c.fault;
}

// Hour and minute are limited separately, with no carry: -1 and 60 become 00:59, slot 59 / 5 = 11,
// and INT_MAX with 30 becomes 23:30, slot 1410 / 5 = 282. The limits must apply before the
// multiplication by 60, which would overflow on such hours.
INSTANTIATE_TEST_SUITE_P(Cases, StoredTimes,
                         ::testing::Values(StoredTime{9, 0, "09:00", 108}, StoredTime{0, 0, "00:00", 0},
                                           StoredTime{23, 55, "23:55", 287}, StoredTime{7, 33, "07:33", 90},
                                           StoredTime{10, 5, "10:05", 121},
                                           // A store edited by hand: brought into range, never overflowing.
                                           StoredTime{INT_MAX, 30, "23:30", 282, "SliderPositionOverflowed"},
                                           StoredTime{INT_MIN, INT_MIN, "00:00", 0, "SliderPositionUnderflowed"},
                                           StoredTime{-1, 60, "00:59", 11, "NegativeHourAndMinuteSixty"},
                                           StoredTime{24, INT_MAX, "23:59", 287, "HourAndMinutePastTheDay"}),
                         [](const auto& info) {
                             // Test names must be unique within the suite, so rows without a fault
                             // name take their index, as in "InRange0" for 09:00.
                             return *info.param.fault ? std::string(info.param.fault)
                                                      : "InRange" + std::to_string(info.index);
                         });

TEST_F(OptionScreen, LongStoredPatternIsCutToSevenDays) {
    // Sixteen characters, of which the first seven are kept. The last seven would read "1111111",
    // so a cut from the wrong end shows up.
    SaveData::saveString(kKeyNotificationWeek, "0000001111111111");
    open();
    EXPECT_EQ(screen->getWeekFlags(), "0000001");
    EXPECT_EQ(ticks(), "0000001");
}

TEST_F(OptionScreen, SliderSetsTheTimeInFiveMinuteSteps) {
    open();
    // The values jump up and down on one open screen, so each text must be built from the new
    // value alone. 119.8 tells rounding down from rounding to nearest: slot 119 is 595 minutes,
    // 09:55, whereas 120 would be 10:00.
    const std::pair<float, const char*> steps[] = {
        {0, "00:00"}, {287, "23:55"}, {13, "01:05"}, {258, "21:30"}, {119.8f, "09:55"}, {12, "01:00"}};
    for (const auto& [value, shown] : steps) {
        screen->getTimeSlider()->setValue(value);
        EXPECT_EQ(timeText(), shown) << value;
    }
    // Follows from the last row: slot 12 is 60 minutes. Rows added after it change what is
    // expected here.
    EXPECT_EQ(screen->getHour(), 1);
    EXPECT_EQ(screen->getMinute(), 0);
}

TEST_F(OptionScreen, DraggingTheSliderMovesTheTimeAndPopsTheLabels) {
    open();
    auto* slider = screen->getTimeSlider();
    const float w = slider->getContentSize().width, mid = slider->getContentSize().height / 2;
    auto& director = engine::Director::instance();
    // The touch lands mid-track, away from the thumb at 258, so the value must jump to the finger
    // at once. Half of 287 is 143.5, rounded down to 143, and 143 * 5 = 715 minutes.
    director.touchBegan(slider->convertToWorldSpace({w * 0.5f, mid}));
    EXPECT_EQ(timeText(), "11:55");  // 143.5 of 287
    // A drag past either end must stay at the end slot: 50 beyond the right edge still gives 287,
    // and 50 before the left edge gives 0.
    director.touchMoved(slider->convertToWorldSpace({w + 50, mid}));
    EXPECT_EQ(timeText(), "23:55");
    director.touchMoved(slider->convertToWorldSpace({-50, mid}));
    EXPECT_EQ(timeText(), "00:00");
    // The time follows the finger during the drag, but the labels pop only on release. Otherwise
    // each move would start the animation again.
    EXPECT_EQ(screen->getHourLabel()->getNumberOfRunningActions(), 0u);
    director.touchEnded(slider->convertToWorldSpace({-50, mid}));
    EXPECT_GT(screen->getHourLabel()->getNumberOfRunningActions(), 0u);
    EXPECT_GT(screen->getMinuteLabel()->getNumberOfRunningActions(), 0u);
    // Long enough for the pop to end; scale and opacity must return to their normal values, or
    // repeated drags would leave the labels changed.
    h->advance(0.5);
    EXPECT_FLOAT_EQ(screen->getHourLabel()->getScale(), 1.0f);
    EXPECT_EQ(screen->getHourLabel()->getOpacity(), 255);
}

TEST_F(OptionScreen, TouchingTheSliderSnapsAnOddStoredMinute) {
    SaveData::saveInt(kKeyNotificationHour, 7);
    SaveData::saveInt(kKeyNotificationMinute, 33);
    open();
    auto* slider = screen->getTimeSlider();
    // A little right of the thumb's centre, inside the same five-minute slot.
    const float slot = slider->getContentSize().width / 287;
    const engine::Vec2 at = slider->thumb()->getPosition();
    // The stored 07:33 puts the slider at 90, and 0.3 of a slot further is 90.3, still slot 90.
    // The slot does not change, yet the minute must go from 33 to 30, so a handler that skips
    // unchanged slots would fail here.
    h->tapPoint(slider->convertToWorldSpace({at.x + 0.3f * slot, at.y}));
    EXPECT_EQ(screen->getHour(), 7);
    EXPECT_EQ(screen->getMinute(), 30);
    EXPECT_EQ(timeText(), "07:30");
}

// Each press flips one character of the pattern and its tick together. Days 0 and 3 are pressed
// twice each, which returns to the opening pattern and gives four sounds.
TEST_F(OptionScreen, DayButtonsToggleTheTickAndThePattern) {
    open();
    h->clearSounds();
    ASSERT_TRUE(h->tap(dayButton(0)));
    EXPECT_EQ(ticks(), "1111110");
    EXPECT_EQ(screen->getWeekFlags(), "1111110");
    ASSERT_TRUE(h->tap(dayButton(3)));
    EXPECT_EQ(screen->getWeekFlags(), "1110110");
    ASSERT_TRUE(h->tap(dayButton(0)));
    ASSERT_TRUE(h->tap(dayButton(3)));
    EXPECT_EQ(ticks(), "0111110");
    EXPECT_EQ(screen->getWeekFlags(), "0111110");
    EXPECT_EQ(h->effects(), std::vector<std::string>(4, "se_button.mp3"));
    // Nothing is stored while the player edits.
    EXPECT_EQ(SaveData::loadString(kKeyNotificationWeek), "0111110");
}

TEST_F(OptionScreen, ShortStoredPatternIsExtendedToSevenDays) {
    // Missing days are filled in as off on the right, so the one stored character still stands for
    // day 0.
    SaveData::saveString(kKeyNotificationWeek, "1");
    open();
    EXPECT_EQ(screen->getWeekFlags(), "1000000");
    EXPECT_EQ(ticks(), "1000000");
}

TEST_F(OptionScreen, AStrayCharacterShowsATickAndTurnsOffOnThePress) {
    // Anything other than '0' counts as on, so the '2' shows a tick. The press must then write
    // '0'; turning it to '1' would leave the tick showing and the press without effect.
    SaveData::saveString(kKeyNotificationWeek, "0200000");
    open();
    EXPECT_EQ(ticks(), "0100000");
    ASSERT_TRUE(h->tap(dayButton(1)));
    EXPECT_EQ(ticks(), "0000000");
    EXPECT_EQ(screen->getWeekFlags(), "0000000");
}

TEST_F(OptionScreen, SoundsFollowTheEffectsSwitch) {
    // Set before the screen opens, then one press on each kind of button that the other tests hear
    // a sound from.
    SaveData::saveBool(kKeyPlaySe, false);
    open();
    h->clearSounds();
    h->tap(dayButton(2));
    h->tap(h->button("option_time.png"));
    h->tap(h->button("btn_matrix5_rabbit.png"));
    EXPECT_TRUE(h->effects().empty());
}

TEST_F(OptionScreen, TimeButtonPopsThePanelAndChangesNothing) {
    open();
    h->clearSounds();
    ASSERT_TRUE(h->tap(h->button("option_time.png")));
    EXPECT_EQ(h->effects(), std::vector<std::string>{"se_button.mp3"});
    // Both slots must be animating straight after the press, before any frame has been drawn.
    for (int slot : {8, 9}) {
        EXPECT_GT(screen->getOptionSprite(slot)->getNumberOfRunningActions(), 0u) << slot;
    }
    // Checked near the peak of the pop and again after 0.5 s in all, when the scale must be
    // exactly back at 1. The time is compared afterwards because the button is only for show.
    h->advance(0.1);
    EXPECT_GT(screen->getOptionSprite(9)->getScale(), 1.1f);
    h->advance(0.4);
    EXPECT_FLOAT_EQ(screen->getOptionSprite(9)->getScale(), 1.0f);
    EXPECT_EQ(screen->getHour(), 21);
    EXPECT_EQ(screen->getMinute(), 30);
    EXPECT_EQ(timeText(), "21:30");
}

TEST_F(OptionScreen, RabbitCyclesThroughTheSixMessagesThenHidesTheBubble) {
    // Three different values, so a message that reads the wrong record is noticed. The best time
    // is kept in hundredths of a second: 1234 is shown as 12.34 s.
    SaveData::saveInt(kKeyOBestLevel, 12);
    SaveData::saveInt(kKeyPBestTime, 1234);
    SaveData::saveInt(kKeyMBestScore, 37);
    open();
    auto* rabbit = h->button("btn_matrix5_rabbit.png");
    const char* messages[] = {
        "Time for a quick memory workout!",
        "The rabbits are waiting for you. Come and play!",
        "Your best in Order is level 12. Can you go further?",
        "Your best Position time is 12.34 s. Can you beat it?",
        "Your Matrix record is 37 rabbits. Can you find more?",
        "A little play every day keeps your memory sharp.",
    };
    // The index is 0 while the bubble is hidden and 1 to 6 while a message shows, hence i + 1.
    // Half a second after each press lets the pop finish before the scale is compared.
    for (int i = 0; i < 6; ++i) {
        ASSERT_TRUE(h->tap(rabbit));
        h->advance(0.5);
        EXPECT_EQ(screen->getNotiIndex(), i + 1);
        EXPECT_EQ(screen->getNotiLabel()->getString(), messages[i]);
        EXPECT_TRUE(harness::Harness::isShown(screen->getNotiSprite())) << i;
        EXPECT_TRUE(harness::Harness::isShown(screen->getNotiLabel())) << i;
        EXPECT_FLOAT_EQ(screen->getNotiSprite()->getScale(), 1.0f);
    }
    // The seventh press wraps the index from 6 to 0 and hides the bubble instead of showing a
    // message.
    ASSERT_TRUE(h->tap(rabbit));
    h->advance(0.5);
    EXPECT_EQ(screen->getNotiIndex(), 0);
    EXPECT_FALSE(harness::Harness::isShown(screen->getNotiSprite()));
    EXPECT_FALSE(harness::Harness::isShown(screen->getNotiLabel()));

    // The records are read at the press, not when the screen opened.
    SaveData::saveInt(kKeyOBestLevel, 13);
    for (int i = 0; i < 3; ++i) h->tap(rabbit);
    h->advance(0.5);
    EXPECT_EQ(screen->getNotiLabel()->getString(), "Your best in Order is level 13. Can you go further?");
    // Six presses through the messages, one to hide and three more make ten; the list was not
    // cleared, so opening the screen must be silent too.
    EXPECT_EQ(h->effects(), std::vector<std::string>(10, "se_button.mp3"));
}

TEST_F(OptionScreen, QuickPressesLeaveTheBubbleAsTheLastPressSays) {
    open();
    auto* rabbit = h->button("btn_matrix5_rabbit.png");
    for (int i = 0; i < 6; ++i) {
        h->tap(rabbit);
        h->advance(0.5);
    }
    h->tap(rabbit);  // hides
    h->advance(0.05);
    // Only 0.05 s after the hiding press, so its animation is still under way. The new press has
    // to cancel it, or its end would hide the message just shown.
    h->tap(rabbit);  // shows the first message again, before the hide has finished
    h->advance(1.0);
    EXPECT_EQ(screen->getNotiIndex(), 1);
    EXPECT_EQ(screen->getNotiLabel()->getString(), "Time for a quick memory workout!");
    EXPECT_TRUE(harness::Harness::isShown(screen->getNotiSprite()));
    EXPECT_TRUE(harness::Harness::isShown(screen->getNotiLabel()));
    EXPECT_FLOAT_EQ(screen->getNotiLabel()->getScale(), 1.0f);

    // And the other way round: a hide right after a show stays hidden.
    for (int i = 0; i < 5; ++i) h->tap(rabbit);
    EXPECT_EQ(screen->getNotiIndex(), 6);
    h->advance(0.05);
    h->tap(rabbit);
    // Well past the length of both animations, so whatever was left over from the cancelled one
    // would have taken effect by now.
    h->advance(1.0);
    EXPECT_EQ(screen->getNotiIndex(), 0);
    EXPECT_FALSE(harness::Harness::isShown(screen->getNotiSprite()));
}

TEST_F(OptionScreen, BackKeyDoesNothingHere) {
    open();
    // Cleared after opening, so any call found later comes from the key press.
    h->java().clear();
    auto* scene = h->scene();
    h->pressKey(engine::kKeyBack);
    h->advance(1.0);
    // Same scene object, same screen, no Java call and the flag still false: the key neither
    // leaves nor commits, unlike the back button on the screen.
    EXPECT_EQ(h->scene(), scene);
    EXPECT_EQ(h->find<NotificationOption>(), screen);
    EXPECT_TRUE(h->java().calls().empty());
    EXPECT_EQ(SaveData::loadBool(kKeyNotificationSet), false);
}

TEST_F(OptionScreen, LayoutFitsTheVisibleArea) {
    open();
    const auto size = engine::Director::instance().getVisibleSize();
    // Looks at every menu item in the scene, so a button added later is checked too. The half unit
    // of slack allows for rounding in the scaled layout.
    for (auto* item : h->findAllOf<engine::MenuItemSprite>()) {
        const engine::Rect r = item->worldRect();
        EXPECT_GE(r.minX(), -0.5f);
        EXPECT_LE(r.maxX(), size.width + 0.5f);
        EXPECT_GE(r.minY(), -0.5f);
        EXPECT_LE(r.maxY(), size.height + 0.5f);
    }
}
