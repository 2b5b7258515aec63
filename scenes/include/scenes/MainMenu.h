// The main menu: the first screen and the hub that opens the three games,
// the sound switches, the reminder settings and the rate link.
#pragma once

#include "engine/sprite.h"

class MainMenu : public engine::Layer {
public:
    static engine::Scene* createScene();
    static MainMenu* create();
    // Stores the installed version name the Java side reports; safe from any thread.
    static void setRateAppVersion(const char* version);

    bool init() override;
};
