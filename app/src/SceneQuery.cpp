// Scene queries shared by the demo and the tests.
#include "app/SceneQuery.h"

namespace sceneq {

// Walks the running scene's tree, parents before children, and collects the nodes a predicate
// accepts; without a running scene the result is empty. The button lookup filters this walk, while
// the visibility test climbs the parent links instead.
std::vector<engine::Node*> findAll(const std::function<bool(engine::Node*)>& pred) {
    std::vector<engine::Node*> out;
    std::function<void(engine::Node*)> walk = [&](engine::Node* n) {
        if (pred(n)) out.push_back(n);
        for (auto* c : n->getChildren()) walk(c);
    };
    if (auto* s = engine::Director::instance().getRunningScene()) walk(s);
    return out;
}

bool isShown(const engine::Node* node) {
    if (!node) return false;
    for (auto* n = node; n; n = n->getParent())
        if (!n->isVisible()) return false;
    // A node's own zero opacity hides it in any case; an ancestor's counts only if that ancestor
    // passes opacity down.
    if (node->getOpacity() == 0) return false;
    for (auto* n = node->getParent(); n; n = n->getParent())
        if (n->isCascadeOpacityEnabled() && n->getOpacity() == 0) return false;
    return true;
}

engine::MenuItemSprite* button(const std::string& imageFile) {
    for (auto* n : findAll([](engine::Node* n) { return dynamic_cast<engine::MenuItemSprite*>(n) != nullptr; })) {
        auto* item = static_cast<engine::MenuItemSprite*>(n);
        // Hidden buttons with the same picture are skipped, and the first visible one in tree
        // order wins.
        if (item->normalImage() && item->normalImage()->textureFile() == imageFile && item->isVisibleInTree())
            return item;
    }
    return nullptr;
}

}  // namespace sceneq
