// The reminder settings screen's construction: the settings it edits, the
// weekday buttons and ticks, the time display, panel and slider, the rabbit
// with its speech bubble, and the back button.
#include "scenes/NotificationOption.h"

#include <new>

#include "engine/director.h"
#include "engine/focus.h"
#include "util/LocalizedString.h"
#include "util/SaveData.h"
#include "util/StoredReminderTime.h"
#include "util/UtilitiesFunc.h"
#include "util/UtilitiesView.h"

namespace {

// Builds the reminder settings screen. init loads the weekday flags, hour and minute into members,
// lets a commit still in progress replace them, measures the screen, and then builds the
// background, the options and the back button. The options are drawn from those members, so
// loading and measuring have to come first. While the screen is open the slider passes its slot to
// setTimeText, and the back button leads to pushClose, which hands the members to the commit
// worker.
const engine::Color3 kPanelColor{220, 233, 236};
const engine::Color4 kWhite{255, 255, 255, 255};

// Sunday is 0. The same index serves as the button's tag, the character position in weekFlags and
// the tick's slot in optionSprites, so reordering the keys would put names on the wrong days.
const char* const kDayNameKeys[7] = {"OptionWeekSun", "OptionWeekMon", "OptionWeekTue",
                                     "OptionWeekWed", "OptionWeekThu", "OptionWeekFri",
                                     "OptionWeekSat"};

}  // namespace

engine::Scene* NotificationOption::createScene() {
    auto* scene = engine::Scene::create();
    // If create yields null, the caller still gets a valid scene, just without this layer.
    if (auto* layer = create()) scene->addChild(layer);
    return scene;
}

NotificationOption* NotificationOption::create() {
    // With nothrow, a failed allocation gives a null pointer here instead of an exception.
    return engine::initAutoreleased(new (std::nothrow) NotificationOption());
}

NotificationOption::~NotificationOption() = default;

// Depends on visibleSize.width, so it gives useful lengths only after init has stored the visible
// size.
float NotificationOption::fit(float n) const {
    return UtilitiesView::getFitDisplaySize(n, visibleSize.width);
}

bool NotificationOption::init() {
    // Stops before any setting is read when the base layer can't be initialised.
    if (!engine::Layer::init()) return false;

    seEnabled = SaveData::loadBool(kKeyPlaySe);
    StoredReminderTime stored = StoredReminderTime::load();
    // Moving out one member leaves stored.hour and stored.minute untouched, so they can still be
    // read below.
    weekFlags = std::move(stored.weekFlags);
    hour = stored.hour;
    minute = stored.minute;
    // Reopened before the last commit reached the store: show that commit,
    // or leaving unchanged would store the older choice over it.
    if (auto pending = getPendingChoice()) {
        // A pending choice is complete, so the three members are replaced together and never mix
        // old and new values.
        weekFlags = pending->weekFlags;
        hour = pending->hour;
        minute = pending->minute;
    }
    notiIndex = 0;

    auto& director = engine::Director::instance();
    // Has to precede the fit calls below, which scale by this width.
    visibleSize = director.getVisibleSize();
    visibleOrigin = director.getVisibleOrigin();
    buttonSize = fit(150);
    fontSize = fit(54);

    setBackView();
    setOptionView();
    setCloseView();
    return true;
}

void NotificationOption::setBackView() {
    addChild(UtilitiesView::getBackgroundSprite(visibleSize.width, visibleSize.height), zBackground);
}

// Returns the menu without adding it to the layer, unlike addLabel: the caller must add it and
// picks the z-order. One helper serves different handlers because the member function is passed in
// as push.
engine::Menu* NotificationOption::addButton(const char* image, float w, float h, float x, float y,
                                            int tag, void (NotificationOption::*push)(engine::Node*)) {
    auto* normal = UtilitiesView::createResizeSprite(image, w, h);
    // The pressed state needs a sprite of its own, because setButtonPress is applied to this one
    // and the normal one must keep its look.
    auto* pressed = UtilitiesView::createResizeSprite(image, w, h);
    UtilitiesView::setButtonPress(pressed);
    auto* item = engine::MenuItemSprite::create(normal, pressed, [this, push](engine::Node* sender) {
        (this->*push)(sender);
    });
    item->setPosition(x, y);
    // Weekday buttons carry 0 to 6 here; the time and rabbit buttons pass -1 because they stand
    // for no day.
    item->setTag(tag);
    auto* menu = engine::Menu::create(item);
    menu->setPosition(0, 0);
    return menu;
}

// Adds the label to the layer itself and returns it, so callers that change the text later can
// keep the pointer.
engine::Label* NotificationOption::addLabel(const std::string& text, float size, float x, float y,
                                            const engine::Color4& color, int z) {
    auto* label = engine::Label::createWithTTF(text, UtilitiesView::getCustomFont(), size);
    label->setPosition(x, y);
    label->setTextColor(color);
    addChild(label, z);
    return label;
}

void NotificationOption::setOptionView() {
    const float W = visibleSize.width, H = visibleSize.height;
    const float B = buttonSize, F = fontSize;
    const engine::Color4 textColor(UtilitiesView::getTextColorB());

    addLabel(LocalizedString("OptionWeekTitle", ""), fit(64), W / 2, H - fit(200), kWhite, zButton);

    while (weekFlags.size() < 7) weekFlags += UtilitiesFunc::intToString(0);

    const float dayY = H - fit(350);
    for (int n = 0; n < 7; ++n) {
        // Centres a row of seven touching buttons. With W = 1080 and B = 150 the side margin is
        // 15, so day 0 is centred at 90, day 3 at 540 (the middle) and day 6 at 990.
        const float x = (W - 7 * B) / 2 + (float(n) + 0.5f) * B;
        addChild(addButton("option_week.png", B, B, x, dayY, n, &NotificationOption::pushOptionWeek),
                 zButton);
        addLabel(LocalizedString(kDayNameKeys[n], ""), F, x, dayY, textColor, zText);
        auto* tick = UtilitiesView::createResizeSprite("bg_option_ok.png", B, B, x, dayY);
        // The loop above has padded weekFlags to at least seven characters, so index n is in range
        // even if the stored string was short or empty. Unchosen days get a tick too, merely
        // hidden, so switching a day needs no new sprite.
        tick->setVisible(UtilitiesFunc::charToInt(weekFlags[size_t(n)]) != 0);
        optionSprites[size_t(n)] = tick;
        addChild(tick, zText);
    }

    addLabel(LocalizedString("OptionTimeTitle", ""), fit(64), W / 2, H - fit(550), kWhite, zButton);

    const float timeY = H - fit(700);
    addChild(addButton("option_time.png", 2 * B, B, W / 2, timeY, -1, &NotificationOption::pushOptionTime),
             zButton);
    addLabel(":", F, W / 2, timeY, textColor, zText);
    // Created empty and stored before the slider exists, because the slider's touch handler
    // animates the label through this member.
    hourLabel = addLabel("", F, W / 2 - 0.35f * B, timeY, textColor, zText);
    setTimeHourText(hour);
    minuteLabel = addLabel("", F, W / 2 + 0.35f * B, timeY, textColor, zText);
    setTimeMinuteText(minute);

    // Places the pointer's centre on the panel's top edge: the panel is fit(150) high and centred
    // half of that below pointerY. The pointer has the panel's colour, so its lower half merges
    // with the panel and the upper half shows as a triangle.
    const float pointerY = timeY - 0.72f * B;
    const engine::Vec2 panelCentre(W / 2, pointerY - fit(150) / 2);
    auto* pointer = UtilitiesView::createResizeSprite(kPanelColor, fit(54), fit(54));
    pointer->setRotation(45);
    pointer->setPosition(W / 2, pointerY);
    optionSprites[size_t(slotPointer)] = pointer;
    addChild(pointer, zPanel);
    auto* panel = UtilitiesView::createRoundSprite(kPanelColor, fit(1050), fit(150), 0.15f * B);
    panel->setPosition(panelCentre);
    optionSprites[size_t(slotPanel)] = panel;
    addChild(panel, zPanel);

    timeSlider = engine::Slider::create("slider_back.png", "slider_pressbar.png", "slidernode_normal.png",
                                        "slidernode_press.png", "slidernode_disable.png");
    timeSlider->setMinimumValue(0);
    // Slots count from 0, so the last valid value is timeSlots - 1.
    timeSlider->setMaximumValue(float(timeSlots - 1));
    // Placed before the listeners exist, so opening the screen changes no value.
    timeSlider->setValue(float(getSliderPosition(hour, minute)));
    timeSlider->setPosition(panelCentre);
    // The cast drops the fraction, so a slider value of 5.9 still selects slot 5.
    timeSlider->setValueChangedHandler([this](engine::Slider* s) { setTimeText(int(s->getValue())); });
    // A touch that leaves the value where it was is still a slider event.
    timeSlider->setTouchEndedHandler([this](engine::Slider* s) {
        setTimeText(int(s->getValue()));
        UtilitiesView::popupOnAnime(hourLabel);
        UtilitiesView::popupOnAnime(minuteLabel);
    });
    addChild(timeSlider, zPanel);

    const float R = fit(210);
    const float adHeight = UtilitiesView::bannerAdHeight(true);
    // Keeps the rabbit 0.118 R away from the right edge and from the top of the banner: with R =
    // 210 its centre is about 130 in, its edge about 25.
    addChild(addButton("btn_matrix5_rabbit.png", R, R, W - 0.618f * R, 0.618f * R + adHeight, -1,
                       &NotificationOption::pushOptionNoti),
             zPanel);

    // Half of both widths separates the two centres, so the bubble's right edge meets the rabbit's
    // left edge: with R = 210 and a bubble of 480 that is 345.
    const engine::Vec2 bubble(W - 0.618f * R - (R + fit(480)) / 2, 1.236f * R + adHeight);
    notiSprite = UtilitiesView::createResizeSprite("btn_main_rate.png", fit(480), fit(360), bubble.x, bubble.y);
    notiSprite->setVisible(false);
    addChild(notiSprite, zPanel);

    notiLabel = engine::Label::createWithTTF(LocalizedString("NotificationMessage01", ""),
                                             UtilitiesView::getCustomFont(), fit(48),
                                             engine::Size(fit(480), fit(360)), engine::TextHAlign::Left,
                                             engine::TextVAlign::Top);
    // Lines wrap at fit(360), narrower than the fit(480) box, which leaves room beside the text
    // within the bubble.
    notiLabel->setMaxLineWidth(fit(360));
    // A small inset keeps the text off the bubble's rounded edge.
    notiLabel->setPosition(bubble.x + fit(24), bubble.y - fit(20));
    notiLabel->setTextColor(textColor);
    // Bubble and text are separate children of the layer, so hiding or showing one doesn't affect
    // the other.
    notiLabel->setVisible(false);
    addChild(notiLabel, zPanel);
}

void NotificationOption::setCloseView() {
    addChild(UtilitiesView::createBackMenu(visibleSize, visibleOrigin,
                                           [this](engine::Node* sender) { pushClose(sender); }),
             zClose);
}
