// The reminder settings screen's handlers: weekday toggles, the time button
// and slider, the message preview cycle, and the screen's own animations.
#include "engine/action.h"
#include "scenes/NotificationOption.h"
#include "util/LocalizedString.h"
#include "util/SaveData.h"
#include "util/UtilitiesFunc.h"

namespace {

// Six message steps plus one closed step.
constexpr int kPreviewSteps = 7;

// Always fades towards full opacity, so a node caught partly faded ends up opaque whichever motion
// uses this.
engine::Action* scaleAndFade(float duration, float scale) {
    return engine::Spawn::create({engine::ScaleTo::create(duration, scale), engine::FadeTo::create(duration, 255)});
}

}  // namespace

// Pads a single digit: 7 becomes "07", while 12 stays "12".
std::string NotificationOption::getTwoDigitText(int value) {
    return (value > 9 ? "" : "0") + std::to_string(value);
}

// The division rounds down to the start of a slot. If slotsPerHour were 4, 8:50 would give 32 + 3
// = 35, which reads back as 8:45; the exact minute is kept until a slider event replaces it.
int NotificationOption::getSliderPosition(int hour, int minute) {
    return slotsPerHour * hour + minute / (60 / slotsPerHour);
}

int NotificationOption::getSliderHour(int position) { return position / slotsPerHour; }

// Multiplies before dividing to keep the integer result exact: with 4 slots per hour, position 35
// leaves 3, and 3 * 60 / 4 is 45.
int NotificationOption::getSliderMinute(int position) {
    return (position % slotsPerHour) * 60 / slotsPerHour;
}

std::string NotificationOption::getPreviewText(int index) {
    return UtilitiesFunc::getNotificationText(index, false);
}

void NotificationOption::pushOptionWeek(engine::Node* sender) {
    UtilitiesFunc::playSe("se_button.mp3", seEnabled);
    const int n = sender ? sender->getTag() : -1;
    // Rejects a missing sender and the -1 tag, either of which would index outside the ticks and
    // flags.
    if (n < 0 || n > 6) return;
    // The tick decides, so a stray character such as '2' turns off on the first press.
    engine::Sprite* tick = optionSprites[size_t(n)];
    const bool on = !tick->isVisible();
    tick->setVisible(on);
    // Overwrites one character in place, so the length stays as setOptionView() padded it.
    weekFlags.replace(size_t(n), 1, on ? "1" : "0");
}

void NotificationOption::pushOptionTime(engine::Node*) {
    UtilitiesFunc::playSe("se_button.mp3", seEnabled);
    popupOnAnime(optionSprites[size_t(slotPointer)]);
    popupOnAnime(optionSprites[size_t(slotPanel)]);
}

void NotificationOption::pushOptionNoti(engine::Node*) {
    UtilitiesFunc::playSe("se_button.mp3", seEnabled);
    // Presses at index 0 to 5 load that message and open the bubble. The press at 6 keeps the old
    // text, so it does not change while the bubble closes, and the index wraps to 0.
    if (notiIndex < kPreviewSteps - 1) notiLabel->setString(getPreviewText(notiIndex));
    notiIndex = (notiIndex + 1) % kPreviewSteps;
    const bool show = notiIndex != 0;
    showNotiSpriteAnime(notiSprite, show);
    showNotiLabelAnime(notiLabel, show);
}

void NotificationOption::setTimeHourText(int value) { hourLabel->setString(getTwoDigitText(value)); }

void NotificationOption::setTimeMinuteText(int value) { minuteLabel->setString(getTwoDigitText(value)); }

// The argument is a slot position, not a percentage. hour and minute change along with the labels,
// and pushClose() commits them.
void NotificationOption::setTimeText(int percent) {
    hour = getSliderHour(percent);
    minute = getSliderMinute(percent);
    setTimeHourText(hour);
    setTimeMinuteText(minute);
}

void NotificationOption::popupOnAnime(engine::Node* sprite) {
    sprite->setScale(1.0f);
    sprite->runAction(engine::Sequence::create({scaleAndFade(popupTime, 1.2f), scaleAndFade(settleTime, 1.0f)}));
}

// A quick second press must not let the older chain's last step (a hide or a
// show) overrule the newer one, so each press restarts the bubble's motion.
void NotificationOption::showNotiSpriteAnime(engine::Node* sprite, bool show) {
    sprite->stopAllActions();
    if (show) {
        // Starts small, overshoots to 1.1 and settles at 1.0.
        sprite->setScale(bubbleSmall);
        sprite->runAction(engine::Sequence::create({engine::Show::create(), scaleAndFade(popupTime, 1.1f),
                                                    scaleAndFade(settleTime, 1.0f)}));
    } else {
        // An opening cut short may have left any scale or opacity, so closing starts from the full
        // state. Hide comes last, once the shrinking is done.
        sprite->setOpacity(255);
        sprite->setScale(1.0f);
        sprite->runAction(engine::Sequence::create({scaleAndFade(popupTime, 1.1f),
                                                    scaleAndFade(popupTime, bubbleSmall), engine::Hide::create()}));
    }
}

// Mirrors the bubble's motion with the same timings, so both open and close together; only the
// small scale differs.
void NotificationOption::showNotiLabelAnime(engine::Node* label, bool show) {
    label->stopAllActions();
    if (show) {
        label->setScale(textSmall);
        label->runAction(engine::Sequence::create({engine::Show::create(), scaleAndFade(popupTime, 1.1f),
                                                   scaleAndFade(settleTime, 1.0f)}));
    } else {
        label->setOpacity(255);
        label->setScale(1.0f);
        label->runAction(engine::Sequence::create({scaleAndFade(popupTime, 1.1f),
                                                   scaleAndFade(popupTime, textSmall), engine::Hide::create()}));
    }
}
