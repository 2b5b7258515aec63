// Reading the running scene the way a player sees it: what is shown, which
// buttons can be pressed. Used by the demo player and the test harness.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/director.h"
#include "engine/menu.h"

namespace sceneq {

// Depth-first, in drawing order, over the running scene.
std::vector<engine::Node*> findAll(const std::function<bool(engine::Node*)>& pred);

template <class T>
T* find() {
    auto all = findAll([](engine::Node* n) { return dynamic_cast<T*>(n) != nullptr; });
    return all.empty() ? nullptr : static_cast<T*>(all.front());
}

// Visible in the tree with an opacity above zero (cascaded where it cascades).
bool isShown(const engine::Node* node);
// The visible menu item whose normal image shows this file.
engine::MenuItemSprite* button(const std::string& imageFile);

}  // namespace sceneq
