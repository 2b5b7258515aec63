// Keyboard play: arrow keys move a visible focus over the buttons and
// sliders of the running scene, Enter or Space taps the focused one.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/node.h"
#include "engine/renderer.h"

namespace engine {

// The name of a screen's own back button, which Escape and Backspace can
// press on screens where no node listens for keys.
inline constexpr const char* kBackButtonName = "back";

class FocusNavigator {
public:
    // Handles arrows, Enter and Space (and the back keys, when they press
    // back buttons); false for every other key. After a touch, the first key
    // only shows the ring again where it was.
    bool handleKey(Node* root, int keyCode);
    // A desktop habit: Escape and Backspace press the screen's back button
    // (named kBackButtonName) where no node listens for keys. Off by
    // default, since a phone's back key does nothing on such a screen.
    void setBackKeysPressBackButton(bool on) { backKeysPressBackButton_ = on; }
    // The focused control, or null when it is gone or cannot be used.
    Node* focused(Node* root) const;
    void clear() { focused_.reset(); }
    // Whether the ring is shown: there is a focused control and no touch
    // came after the last key.
    bool ringShown(Node* root) const;
    // Draws the focus ring over the focused control while it is shown.
    void draw(Renderer& renderer, Node* root) const;

private:
    RefPtr<Node> focused_;
    uint64_t touchesAtLastKey_ = 0;
    bool backKeysPressBackButton_ = false;
};

// Controls a player can reach: enabled, visible menu items of enabled
// menus, and enabled sliders, in drawing order, leaving out those under a
// visible panel that covers what lies below it.
std::vector<Node*> focusableControls(Node* root);

}  // namespace engine
