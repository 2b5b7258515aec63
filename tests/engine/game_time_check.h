// Game time through a sleeping loop against the same scene stepped every
// frame: the desktop FrameLoop's tests and the page's share the scene and
// the check.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include "engine/action.h"
#include "engine/director.h"
#include "engine/sprite.h"

namespace game_time {

// The state followed: a counter a repeating timer raises, and a sprite a
// timer sets off on a move.
struct Watched {
    int ticks = 0;
    engine::Sprite* sprite = nullptr;
};

inline void populate(engine::Scene* scene, Watched& w) {
    w.sprite = engine::Sprite::create();
    w.sprite->setTextureRect(engine::Rect(0, 0, 10, 10));
    scene->addChild(w.sprite);
    scene->schedule([&w](float) { ++w.ticks; }, 0.7f, "tick");
    engine::Sprite* sprite = w.sprite;
    scene->scheduleOnce([sprite](float) { sprite->runAction(engine::MoveBy::create(0.5f, {100, 0})); }, 2.0f, "go");
}

struct Sample {
    double at;
    int ticks;
    float x;
};

inline Sample sample(const Watched& w) {
    return {engine::Director::instance().elapsedTime(), w.ticks, w.sprite->getPositionX()};
}

// The same scene on a fresh view, stepped every frame and drawn every
// frame, read at the samples' instants; six seconds in, all has happened.
inline void expectSameAsEveryFrame(const std::vector<Sample>& samples, std::unique_ptr<engine::View> view) {
    constexpr double kFrame = 1.0 / 60.0;
    auto& d = engine::Director::instance();
    d.reset();
    d.setView(std::move(view));
    engine::Scene* again = engine::Scene::create();
    d.runWithScene(again);
    Watched stepped;
    populate(again, stepped);
    for (const Sample& s : samples) {
        while (d.elapsedTime() < s.at - 1e-9) d.step(std::min(kFrame, s.at - d.elapsedTime()));
        d.drawFrame();
        EXPECT_EQ(stepped.ticks, s.ticks) << "at " << s.at;
        EXPECT_NEAR(stepped.sprite->getPositionX(), s.x, 1e-3) << "at " << s.at;
    }
    EXPECT_EQ(stepped.ticks, 8);
    EXPECT_NEAR(stepped.sprite->getPositionX(), 100, 1e-3);
}

}  // namespace game_time
