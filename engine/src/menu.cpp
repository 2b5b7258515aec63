// Menus of sprite items: the touch claiming and the pressed state.
#include "engine/check.h"
#include "engine/menu.h"

#include <cassert>

#include "draw_util.h"
#include "engine/director.h"

namespace engine {

// ---- MenuItem ----

MenuItem::MenuItem() {
    setAnchorPoint({0.5f, 0.5f});
    setCascadeOpacityEnabled(true);
}

void MenuItem::activate() {
    if (!enabled_ || !callback_) return;
    // Holds a reference for the length of the call, since the call-back may remove this item from
    // its menu and so drop the last other one.
    RefPtr<Node> keep(this);
    // A copy: the call-back may replace itself or drop this item.
    MenuCallback callback = callback_;
    callback(this);
}

Rect MenuItem::worldRect() const { return detail::boundsOf(nodeToWorldTransform(), getContentSize()); }

// ---- MenuItemSprite ----

MenuItemSprite* MenuItemSprite::create(Sprite* normal, Sprite* selected, MenuCallback callback) {
    ENGINE_CHECK(normal, "MenuItemSprite::create: the normal image is null (did Sprite::create fail?)");
    ENGINE_CHECK(normal != selected, "MenuItemSprite::create: use two different sprites for the normal and pressed image");
    auto* item = new MenuItemSprite();
    item->init();
    item->callback_ = std::move(callback);
    item->normal_ = normal;
    item->selectedImage_ = selected;
    item->setContentSize(normal->getContentSize());
    for (Sprite* image : {normal, selected}) {
        if (!image) continue;
        // Both images share the item's lower-left corner. The item has the size of the normal
        // image, so a larger pressed image does not widen the touch area.
        image->setAnchorPoint({0, 0});
        image->setPosition(0, 0);
        item->addChild(image);
    }
    if (selected) selected->setVisible(false);
    item->autorelease();
    return item;
}

void MenuItemSprite::selected() {
    MenuItem::selected();
    if (!selectedImage_) return;
    normal_->setVisible(false);
    selectedImage_->setVisible(true);
}

void MenuItemSprite::unselected() {
    MenuItem::unselected();
    if (!selectedImage_) return;
    normal_->setVisible(true);
    selectedImage_->setVisible(false);
}

// ---- Menu ----

Menu* Menu::create() { return createAutoreleased<Menu>(); }

Menu* Menu::create(MenuItem* item) {
    Menu* menu = create();
    if (menu && item) menu->addChild(item);
    return menu;
}

bool Menu::init() {
    setAnchorPoint({0, 0});
    setPosition(0, 0);
    setContentSize(Director::instance().getWinSize());
    setCascadeOpacityEnabled(true);
    return true;
}

// Walks the children from last to first. getChildren() is in drawing order, so where two items
// overlap the upper one wins: z 1 is tried before z 0. Hidden and disabled items are passed over,
// which lets an item beneath them take the touch.
MenuItem* Menu::itemAt(const Vec2& world) const {
    const auto& children = getChildren();
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        auto* item = dynamic_cast<MenuItem*>(*it);
        if (item && item->isVisible() && item->isEnabled() && item->worldRect().contains(world)) return item;
    }
    return nullptr;
}

bool Menu::onTouchBegan(const Vec2& world) {
    if (!enabled_ || !isVisibleInTree()) return false;
    MenuItem* item = itemAt(world);
    if (!item) return false;
    // The reference in tracked_ keeps the item alive if it is removed in mid-touch, so the later
    // handlers can still ask for its parent.
    tracked_ = item;
    item->selected();
    return true;
}

void Menu::onTouchMoved(const Vec2& world) {
    if (!tracked_) return;
    // An item taken out of this menu counts as outside, so its pressed state is dropped even with
    // the finger over it.
    const bool inside = tracked_->getParent() == this && tracked_->worldRect().contains(world);
    if (inside && !tracked_->isSelected()) tracked_->selected();
    else if (!inside && tracked_->isSelected()) tracked_->unselected();
}

void Menu::onTouchEnded(const Vec2& world) {
    RefPtr<MenuItem> item;
    // Empties tracked_ before a hook or call-back runs, so a touch begun from within one does not
    // meet the old item.
    item.swap(tracked_);
    if (!item) return;
    item->unselected();
    const bool stillHere = item->getParent() == this && enabled_ && isVisibleInTree();
    // activate() comes last because its call-back may destroy this menu; the tests that read the
    // menu have to be done by then.
    if (stillHere && item->isVisible() && item->isEnabled() && item->worldRect().contains(world)) item->activate();
}

void Menu::onTouchCancelled() {
    RefPtr<MenuItem> item;
    item.swap(tracked_);
    if (item) item->unselected();
}

}  // namespace engine
