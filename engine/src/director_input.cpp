// Touch and key dispatch: one touch at a time, topmost claiming node first.
#include <algorithm>

#include "engine/director.h"

namespace engine {
namespace {
// The wanted nodes in drawing order (children below z 0 before their
// parent), optionally leaving out hidden subtrees.
void inDrawingOrder(Node* node, std::vector<RefPtr<Node>>& out, bool (*wanted)(const Node*), bool skipHidden) {
    if (skipHidden && !node->isVisible()) return;
    const auto& children = node->getChildren();
    size_t i = 0;
    for (; i < children.size() && children[i]->getLocalZOrder() < 0; ++i)
        inDrawingOrder(children[i], out, wanted, skipHidden);
    if (wanted(node)) out.emplace_back(node);
    for (; i < children.size(); ++i) inDrawingOrder(children[i], out, wanted, skipHidden);
}
}  // namespace

void Director::cancelTouch() {
    RefPtr<Node> target;
    target.swap(touchTarget_);
    if (target) target->onTouchCancelled();
}

void Director::touchBegan(const Vec2& p) {
    inputSinceStep_ = true;
    cancelTouch();  // one touch at a time
    ++touchesBegun_;
    if (transition_ || !running_) return;
    std::vector<RefPtr<Node>> candidates;
    inDrawingOrder(running_.get(), candidates, [](const Node* n) { return n->wantsTouches(); }, true);
    for (auto it = candidates.rbegin(); it != candidates.rend(); ++it) {
        Node* node = it->get();
        if (!node->isRunning() || !node->isVisibleInTree()) continue;
        if (node->onTouchBegan(p)) {
            touchTarget_ = node;
            return;
        }
    }
}

void Director::touchMoved(const Vec2& p) {
    inputSinceStep_ = true;
    if (transition_ || !touchTarget_) return;
    if (!touchTarget_->isRunning()) {
        cancelTouch();
        return;
    }
    RefPtr<Node> target = touchTarget_;
    target->onTouchMoved(p);
}

void Director::touchEnded(const Vec2& p) {
    inputSinceStep_ = true;
    if (transition_ || !touchTarget_) return;
    RefPtr<Node> target;
    target.swap(touchTarget_);
    // A node that has left the scene meanwhile hears of no tap.
    if (target->isRunning()) target->onTouchEnded(p);
    else target->onTouchCancelled();
}

void Director::keyReleased(int keyCode) {
    inputSinceStep_ = true;
    if (transition_ || !running_) return;
    if (keyFilter_ && keyFilter_(keyCode)) return;
    std::vector<RefPtr<Node>> listeners;
    // Hidden nodes hear keys too: only the handler and the running state count.
    inDrawingOrder(running_.get(), listeners, [](const Node* n) { return bool(n->keyReleasedHandler()); }, false);
    for (auto it = listeners.rbegin(); it != listeners.rend(); ++it) {
        // A handler that starts a transition ends the dispatch: input is ignored from then on.
        if (transition_) return;
        Node* node = it->get();
        if (!node->isRunning()) continue;
        auto handler = node->keyReleasedHandler();
        if (handler) handler(keyCode);
    }
}

}  // namespace engine
