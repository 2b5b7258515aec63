// A booted game showing the reminder settings screen, with helpers to find
// its buttons and read what it shows.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/director.h"
#include "harness.h"
#include "scenes/NotificationOption.h"
#include "util/LocalizedString.h"
#include "scenes/GameMode.h"
#include "util/SaveData.h"

class OptionScreen : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("TZ", "UTC", 1);
        tzset();
        resetLocalizedStringsForTests();
        h = std::make_unique<harness::Harness>(options());
        SaveData::writeFirstLaunchDefaults(firstLaunchRecords());
    }
    void TearDown() override {
        NotificationOption::waitForCommitWorkers();
        h.reset();
        resetLocalizedStringsForTests();
    }
    // Half the design size: the layout scales with the width, and frames draw faster.
    virtual harness::HarnessOptions options() const {
        harness::HarnessOptions o;
        o.width = 540;
        o.height = 960;
        return o;
    }

    // Opens a fresh settings screen from the stored values.
    NotificationOption* open() {
        auto& director = engine::Director::instance();
        auto* scene = NotificationOption::createScene();
        if (director.getRunningScene()) director.replaceScene(scene);
        else director.runWithScene(scene);
        h->advance(0.1);
        screen = h->find<NotificationOption>();
        return screen;
    }
    engine::MenuItemSprite* dayButton(int n) const {
        for (auto* item : h->findAllOf<engine::MenuItemSprite>())
            if (item->getTag() == n && item->normalImage()->textureFile() == "option_week.png") return item;
        return nullptr;
    }
    bool tickShown(int n) const { return harness::Harness::isShown(screen->getOptionSprite(n)); }
    std::string ticks() const {
        std::string out;
        for (int n = 0; n < 7; ++n) out += tickShown(n) ? '1' : '0';
        return out;
    }
    std::string timeText() const {
        return screen->getHourLabel()->getString() + ":" + screen->getMinuteLabel()->getString();
    }
    void tapBack() { ASSERT_TRUE(h->tap(h->button("btn_back.png"))); }

    std::unique_ptr<harness::Harness> h;
    NotificationOption* screen = nullptr;
};

// "cancel KEY id", "set KEY delay id" and "detach", in call order: what the
// commit sends the Java side (the menu's own calls left out).
inline std::vector<std::string> commitCalls(harness::RecordingJavaSide& java) {
    std::vector<std::string> out;
    for (const auto& c : java.calls()) {
        if (c.method == "cancelLocalNotification") out.push_back("cancel " + c.args[0] + " " + c.args[1]);
        if (c.method == "showLocalNotification") out.push_back("set " + c.args[1] + " " + c.args[2] + " " + c.args[3]);
        if (c.method == "detachCurrentThread") out.push_back("detach");
    }
    return out;
}
