// The reminder settings screen: seven weekday toggles, the reminder time on
// a slider in five-minute steps, a rabbit that previews the reminder texts,
// and the back button that commits the choice on a worker thread.
#pragma once

#include <array>
#include <optional>
#include <string>

#include "engine/label.h"
#include "engine/menu.h"
#include "engine/sprite.h"

class NotificationOption : public engine::Layer {
public:
    static engine::Scene* createScene();
    // Null when the layer cannot initialise.
    static NotificationOption* create();
    ~NotificationOption() override;
    bool init() override;

    // --- builders ---
    void setBackView();
    void setOptionView();
    void setCloseView();

    // --- buttons ---
    void pushOptionWeek(engine::Node* sender);
    void pushOptionTime(engine::Node* sender);
    void pushOptionNoti(engine::Node* sender);
    void pushClose(engine::Node* sender);

    // --- time display ---
    void setTimeHourText(int hour);
    void setTimeMinuteText(int minute);
    void setTimeText(int percent);

    // --- animations ---
    void popupOnAnime(engine::Node* sprite);
    void showNotiSpriteAnime(engine::Node* sprite, bool show);
    void showNotiLabelAnime(engine::Node* label, bool show);

    // --- the rules, as plain functions ---
    // Two digits for 0 ... 9 ("09"), plain decimal above.
    static std::string getTwoDigitText(int value);
    // Slider position of a time: 12 x hour + minute / 5.
    static int getSliderPosition(int hour, int minute);
    // Hour and minute (a multiple of 5) of a slider position.
    static int getSliderHour(int position);
    static int getSliderMinute(int position);
    // The preview text shown after a press at step notiIndex (0 ... 5),
    // quoting the records stored now.
    static std::string getPreviewText(int notiIndex);

    // --- the commit ---
    // What the worker does with its copies: store the choice (switching to
    // the weekly mode on the first commit), then reschedule.
    static void commitSettings(const std::string& weekFlags, int hour, int minute);
    // Runs commitSettings on a detached thread, which then detaches from
    // Java. Commits run one at a time in the order they were started, so the
    // last choice is the one that stays.
    static void startCommitWorker(const std::string& weekFlags, int hour, int minute);
    // Blocks until every started commit has finished: the program's exit
    // path calls it before the store and the bridge go away.
    static void waitForCommitWorkers();
    struct Choice {
        std::string weekFlags;
        int hour = 0, minute = 0;
    };
    // The newest choice handed to a worker that has not finished yet.
    static std::optional<Choice> getPendingChoice();

    // --- what tests read ---
    const std::string& getWeekFlags() const { return weekFlags; }
    int getHour() const { return hour; }
    int getMinute() const { return minute; }
    int getNotiIndex() const { return notiIndex; }
    engine::Sprite* getOptionSprite(int slot) const { return optionSprites.at(size_t(slot)); }
    engine::Slider* getTimeSlider() const { return timeSlider; }
    engine::Label* getHourLabel() const { return hourLabel; }
    engine::Label* getMinuteLabel() const { return minuteLabel; }
    engine::Sprite* getNotiSprite() const { return notiSprite; }
    engine::Label* getNotiLabel() const { return notiLabel; }
    float getButtonSize() const { return buttonSize; }

    static constexpr int timeSlots = 288;
    static constexpr int slotsPerHour = 12;

protected:
    NotificationOption() = default;

private:
    float fit(float n) const;
    engine::Menu* addButton(const char* image, float w, float h, float x, float y, int tag,
                            void (NotificationOption::*push)(engine::Node*));
    engine::Label* addLabel(const std::string& text, float size, float x, float y,
                            const engine::Color4& color, int z);

    bool seEnabled = false;
    std::string weekFlags;
    int hour = 0;
    int minute = 0;
    int notiIndex = 0;

    engine::Size visibleSize;
    engine::Vec2 visibleOrigin;
    float buttonSize = 0;
    float fontSize = 0;

    engine::Label* hourLabel = nullptr;
    engine::Label* minuteLabel = nullptr;
    // 0 ... 6 the weekday ticks, 8 the time pointer, 9 the time panel; 7 stays empty.
    std::array<engine::Sprite*, 10> optionSprites{};
    engine::Slider* timeSlider = nullptr;
    engine::Sprite* notiSprite = nullptr;
    engine::Label* notiLabel = nullptr;

    const int zBackground = 0;
    const int zButton = 1;
    const int zText = 2;
    const int zPanel = 10;
    const int zClose = 300;
    const int slotPointer = 8;
    const int slotPanel = 9;
    const float sceneFadeTime = 0.25f;
    const float popupTime = 0.125f;
    const float settleTime = 0.25f;
    const float bubbleSmall = 0.318f;
    const float textSmall = 0.1f;
};
