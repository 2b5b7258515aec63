// Keyboard focus over the running scene's controls.
#include "engine/focus.h"

#include <cmath>
#include <limits>

#include "engine/menu.h"

namespace engine {

namespace {

void collect(Node* node, std::vector<Node*>& out) {
    if (!node->isVisible()) return;
    if (auto* menu = dynamic_cast<Menu*>(node); menu && !menu->isEnabled()) return;
    if (auto* item = dynamic_cast<MenuItem*>(node)) {
        if (item->isEnabled() && item->getContentSize().width > 0) out.push_back(item);
        return;
    }
    if (auto* slider = dynamic_cast<Slider*>(node)) {
        if (slider->isEnabled()) out.push_back(slider);
        return;
    }
    for (auto* child : node->getChildren()) collect(child, out);
}

Rect worldBounds(Node* node) {
    if (auto* item = dynamic_cast<MenuItem*>(node)) return item->worldRect();
    auto size = node->getContentSize();
    Vec2 a = node->convertToWorldSpace({0, 0}), b = node->convertToWorldSpace({size.width, size.height});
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
    std::vector<Node*> out;
    if (root) collect(root, out);
    return out;
}

Node* FocusNavigator::focused(Node* root) const {
    if (!focused_ || !root) return nullptr;
    auto controls = focusableControls(root);
    return contains(controls, focused_.get()) ? focused_.get() : nullptr;
}

bool FocusNavigator::handleKey(Node* root, int keyCode) {
    bool arrow = keyCode == kKeyLeft || keyCode == kKeyRight || keyCode == kKeyUp || keyCode == kKeyDown;
    bool press = keyCode == kKeyEnter || keyCode == kKeySpace;
    if (!arrow && !press) return false;
    auto controls = focusableControls(root);
    if (controls.empty()) {
        focused_.reset();
        return true;
    }
    Node* current = focused(root);

    if (press) {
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
        // The first arrow lands on the control nearest the top-left corner.
        Node* best = nullptr;
        float bestScore = std::numeric_limits<float>::max();
        for (auto* c : controls) {
            Vec2 p = center(worldBounds(c));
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
        float along = d.x * dir.x + d.y * dir.y;
        if (along <= 0.5f) continue;
        float across = std::fabs(d.x * dir.y - d.y * dir.x);
        // Prefer controls straight ahead over closer ones off to the side.
        float score = along + 2.0f * across;
        if (score < bestScore) bestScore = score, best = c;
    }
    if (best) focused_ = best;
    return true;
}

void FocusNavigator::draw(Renderer& renderer, Node* root) const {
    Node* node = focused(root);
    if (!node) return;
    Rect r = worldBounds(node);
    const float t = 4;  // ring thickness in points
    const Color4 c(255, 214, 92, 230);
    Rect edges[4] = {Rect(r.minX() - t, r.maxY(), r.size.width + 2 * t, t),
                     Rect(r.minX() - t, r.minY() - t, r.size.width + 2 * t, t),
                     Rect(r.minX() - t, r.minY(), t, r.size.height),
                     Rect(r.maxX(), r.minY(), t, r.size.height)};
    Vertex v[16];
    int idx[24];
    for (int i = 0; i < 4; ++i) {
        const Rect& e = edges[i];
        float xs[2] = {e.minX(), e.maxX()}, ys[2] = {e.minY(), e.maxY()};
        for (int k = 0; k < 4; ++k)
            v[i * 4 + k] = {xs[k & 1], ys[k >> 1], c.r, c.g, c.b, c.a, 0, 0};
        int base = i * 4;
        int quad[6] = {base, base + 1, base + 2, base + 1, base + 3, base + 2};
        for (int k = 0; k < 6; ++k) idx[i * 6 + k] = quad[k];
    }
    renderer.drawTriangles(nullptr, v, 16, idx, 24);
}

}  // namespace engine
