// Keyboard focus over the running scene's controls.
#include "engine/focus.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/director.h"
#include "engine/menu.h"

namespace engine {

namespace {

// Finds the controls the keyboard can reach and moves the focus among them. collect lists controls
// and covering panels in drawing order; focusableControls then drops each control whose centre
// lies under a cover drawn after it. The list is built afresh for each query, so focused_ only
// counts while its node is still on it. Comparing the director's touch count with the one kept at
// the last handled key tells whether the ring shows. handleKey returns true when the key is used
// up, even if the focus did not move.
struct Found {
    Node* node;
    bool cover;
};

// Drawing order (children below z 0 before their parent), so a panel comes
// after everything it is drawn over.
void collect(Node* node, std::vector<Found>& out) {
    if (!node->isVisible()) return;
    // A disabled menu takes its whole subtree out of the search.
    if (auto* menu = dynamic_cast<Menu*>(node); menu && !menu->isEnabled()) return;
    if (auto* item = dynamic_cast<MenuItem*>(node)) {
        // An item without width has no area to put a ring around. Enabled or not, the search does
        // not go below an item.
        if (item->isEnabled() && item->getContentSize().width > 0) out.push_back({item, false});
        return;
    }
    if (auto* slider = dynamic_cast<Slider*>(node)) {
        if (slider->isEnabled()) out.push_back({slider, false});
        return;
    }
    const auto& children = node->getChildren();
    size_t i = 0;
    for (; i < children.size() && children[i]->getLocalZOrder() < 0; ++i) collect(children[i], out);
    // Listed after the children below z 0 and before the rest, so a panel covers the former but
    // not the controls it carries.
    if (node->coversBelow()) out.push_back({node, true});
    for (; i < children.size(); ++i) collect(children[i], out);
}

bool underFocusHome(const Node* node) {
    for (; node; node = node->getParent())
        if (node->isFocusHome()) return true;
    return false;
}

// Hidden nodes count as well, in line with Director::keyReleased, which lets them hear keys too.
bool listensForKeys(Node* node) {
    if (node->keyReleasedHandler()) return true;
    for (auto* child : node->getChildren())
        if (listensForKeys(child)) return true;
    return false;
}

Rect worldBounds(Node* node) {
    if (auto* item = dynamic_cast<MenuItem*>(node)) return item->worldRect();
    auto size = node->getContentSize();
    Vec2 a = node->convertToWorldSpace({0, 0}), b = node->convertToWorldSpace({size.width, size.height});
    // The minimum and the absolute value keep the size positive for a mirrored node: corners at x
    // = 50 and x = 10 give an origin of 10 and a width of 40.
    return Rect(std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y));
}

Vec2 center(const Rect& r) { return {r.origin.x + r.size.width / 2, r.origin.y + r.size.height / 2}; }

bool contains(const std::vector<Node*>& list, Node* n) {
    for (auto* c : list)
        if (c == n) return true;
    return false;
}

}  // namespace

std::vector<Node*> focusableControls(Node* root) {
    std::vector<Found> found;
    if (root) collect(root, found);
    std::vector<Node*> out;
    std::vector<Rect> coversAbove;
    // Going from the top down, coversAbove holds just the covers drawn later than the control
    // being tested.
    for (auto it = found.rbegin(); it != found.rend(); ++it) {
        Rect r = worldBounds(it->node);
        if (it->cover) {
            coversAbove.push_back(r);
            continue;
        }
        Vec2 c = center(r);
        bool covered = false;
        for (const Rect& cover : coversAbove) covered = covered || cover.contains(c);
        if (!covered) out.push_back(it->node);
    }
    // Back to drawing order, which handleKey relies on when it takes the front control.
    std::reverse(out.begin(), out.end());
    return out;
}

bool FocusNavigator::ringShown(Node* root) const {
    return focused(root) && Director::instance().touchesBegun() == touchesAtLastKey_;
}

Node* FocusNavigator::focused(Node* root) const {
    if (!focused_ || !root) return nullptr;
    auto controls = focusableControls(root);
    // A control that was hidden, disabled or covered meanwhile yields null, although focused_
    // still holds on to it.
    return contains(controls, focused_.get()) ? focused_.get() : nullptr;
}

bool FocusNavigator::handleKey(Node* root, int keyCode) {
    bool arrow = keyCode == kKeyLeft || keyCode == kKeyRight || keyCode == kKeyUp || keyCode == kKeyDown;
    bool press = keyCode == kKeyEnter || keyCode == kKeySpace;
    bool back = backKeysPressBackButton_ && (keyCode == kKeyBack || keyCode == kKeyBackspace);
    if (!root || (!arrow && !press && !back)) return false;
    if (back) {
        // If any node under the root listens for keys, the back key is left to it.
        if (listensForKeys(root)) return false;
        for (auto* c : focusableControls(root)) {
            auto* item = dynamic_cast<MenuItem*>(c);
            if (item && item->getName() == kBackButtonName) {
                // Keeps the item alive while its call-back runs, as that may tear down the scene.
                RefPtr<Node> keep(item);
                item->activate();
                return true;
            }
        }
        return false;
    }
    auto controls = focusableControls(root);
    if (controls.empty()) {
        focused_.reset();
        return true;
    }
    Node* current = focused(root);
    // After a touch the ring is hidden: the first key shows it again and
    // does nothing else, so Enter never presses a control the player
    // cannot see.
    const uint64_t touches = Director::instance().touchesBegun();
    const bool wasHidden = touches != touchesAtLastKey_;
    // Stored before the return below, so that this key brings the ring back.
    touchesAtLastKey_ = touches;
    if (current && wasHidden) return true;

    if (press) {
        // With no focus yet, the first press only picks a control and activates nothing.
        if (!current) {
            focused_ = controls.front();
            return true;
        }
        if (auto* item = dynamic_cast<MenuItem*>(current)) {
            RefPtr<Node> keep(current);  // the callback may replace the scene
            item->activate();
        }
        return true;
    }

    if (auto* slider = dynamic_cast<Slider*>(current); slider && (keyCode == kKeyLeft || keyCode == kKeyRight)) {
        // A slider takes left/right as steps of one; up/down leave it.
        slider->setValue(slider->getValue() + (keyCode == kKeyRight ? 1.0f : -1.0f));
        return true;
    }

    if (!current) {
        // The first arrow lands on the control nearest the top-left corner,
        // of the board when the screen has one.
        std::vector<Node*> home;
        for (auto* c : controls)
            if (underFocusHome(c)) home.push_back(c);
        Node* best = nullptr;
        float bestScore = std::numeric_limits<float>::max();
        for (auto* c : home.empty() ? controls : home) {
            Vec2 p = center(worldBounds(c));
            // y grows upwards, so the lowest x - y is nearest the top-left: (10, 300) scores -290
            // and wins over (100, 320) with -220.
            float score = p.x - p.y;
            if (score < bestScore) bestScore = score, best = c;
        }
        focused_ = best;
        return true;
    }

    Vec2 from = center(worldBounds(current));
    Vec2 dir = keyCode == kKeyLeft ? Vec2(-1, 0) : keyCode == kKeyRight ? Vec2(1, 0)
             : keyCode == kKeyUp   ? Vec2(0, 1)  : Vec2(0, -1);
    Node* best = nullptr;
    float bestScore = std::numeric_limits<float>::max();
    for (auto* c : controls) {
        if (c == current) continue;
        Vec2 d = center(worldBounds(c)) - from;
        // The distance in the arrow's direction. Controls level with the current one or behind it
        // give about 0 or less and are skipped below.
        float along = d.x * dir.x + d.y * dir.y;
        if (along <= 0.5f) continue;
        float across = std::fabs(d.x * dir.y - d.y * dir.x);
        // Prefer controls straight ahead over closer ones off to the side.
        float score = along + 2.0f * across;
        if (score < bestScore) bestScore = score, best = c;
    }
    // With nothing in that direction the focus stays where it is.
    if (best) focused_ = best;
    return true;
}

void FocusNavigator::draw(Renderer& renderer, Node* root) const {
    if (!ringShown(root)) return;
    // ringShown is only true with a focused control, so node is not null here.
    Node* node = focused(root);
    Rect r = worldBounds(node);
    const float t = 4;  // ring thickness in points
    const Color4 c(255, 214, 92, 230);
    // The top and bottom bars run past the sides by t and fill the corners, while the side bars
    // stop at the box. No two bars overlap, which would show as denser spots because the colour is
    // not fully opaque.
    Rect edges[4] = {Rect(r.minX() - t, r.maxY(), r.size.width + 2 * t, t),
                     Rect(r.minX() - t, r.minY() - t, r.size.width + 2 * t, t),
                     Rect(r.minX() - t, r.minY(), t, r.size.height),
                     Rect(r.maxX(), r.minY(), t, r.size.height)};
    Vertex v[16];
    int idx[24];
    for (int i = 0; i < 4; ++i) {
        const Rect& e = edges[i];
        float xs[2] = {e.minX(), e.maxX()}, ys[2] = {e.minY(), e.maxY()};
        // The low bit of k picks x and the next bit picks y: k = 2 is the left x with the upper y.
        for (int k = 0; k < 4; ++k)
            v[i * 4 + k] = {xs[k & 1], ys[k >> 1], c.r, c.g, c.b, c.a, 0, 0};
        int base = i * 4;
        int quad[6] = {base, base + 1, base + 2, base + 1, base + 3, base + 2};
        for (int k = 0; k < 6; ++k) idx[i * 6 + k] = quad[k];
    }
    renderer.drawTriangles(nullptr, v, 16, idx, 24);
}

}  // namespace engine
