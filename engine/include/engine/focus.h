// Keyboard play: arrow keys move a visible focus over the buttons and
// sliders of the running scene, Enter or Space taps the focused one.
#pragma once

#include "engine/node.h"
#include "engine/renderer.h"

namespace engine {

class FocusNavigator {
public:
    // Handles arrows, Enter and Space; false for every other key.
    bool handleKey(Node* root, int keyCode);
    // The focused control, or null when it is gone or cannot be used.
    Node* focused(Node* root) const;
    void clear() { focused_.reset(); }
    // Draws the focus ring over the focused control.
    void draw(Renderer& renderer, Node* root) const;

private:
    RefPtr<Node> focused_;
};

// Controls a player can reach: enabled, visible menu items of enabled
// menus, and enabled sliders, in drawing order.
std::vector<Node*> focusableControls(Node* root);

}  // namespace engine
