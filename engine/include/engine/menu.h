// Menus of sprite items and the slider widget: the only nodes that claim
// touches. An item shows its pressed image while a touch is on it and calls
// back when the touch ends on it.
#pragma once

#include <functional>

#include "engine/node.h"
#include "engine/sprite.h"

namespace engine {

class MenuItemSprite;
using MenuCallback = std::function<void(Node* sender)>;

// Items cascade their opacity to their images, so fading a menu fades them.
class MenuItem : public Node {
public:
    void setEnabled(bool e) { enabled_ = e; }
    bool isEnabled() const { return enabled_; }
    virtual void selected() { selected_ = true; }
    virtual void unselected() { selected_ = false; }
    bool isSelected() const { return selected_; }
    virtual void activate();
    void setCallback(MenuCallback cb) { callback_ = std::move(cb); }
    // Touch area in world coordinates.
    Rect worldRect() const;

protected:
    MenuItem();
    bool enabled_ = true, selected_ = false;
    MenuCallback callback_;
};

class MenuItemSprite : public MenuItem {
public:
    // The item takes the normal image's content size; both images become
    // children at the item's origin.
    static MenuItemSprite* create(Sprite* normal, Sprite* selected, MenuCallback callback);
    Sprite* normalImage() const { return normal_; }
    Sprite* selectedImage() const { return selectedImage_; }
    void selected() override;
    void unselected() override;

private:
    Sprite* normal_ = nullptr;
    Sprite* selectedImage_ = nullptr;
};

class Menu : public Node {
public:
    static Menu* create();
    static Menu* create(MenuItem* item);
    bool init() override;  // full-screen, at (0, 0), cascades opacity
    void setEnabled(bool e) { enabled_ = e; }
    bool isEnabled() const { return enabled_; }
    bool wantsTouches() const override { return true; }
    bool onTouchBegan(const Vec2& world) override;
    void onTouchMoved(const Vec2& world) override;
    void onTouchEnded(const Vec2& world) override;
    void onTouchCancelled() override;
    MenuItem* itemAt(const Vec2& world) const;

private:
    bool enabled_ = true;
    RefPtr<MenuItem> tracked_;  // the item under the current touch
};

// A horizontal slider: a bar, a progress bar filled from the left and a
// thumb. Value changes are reported while dragging; touch end separately.
class Slider : public Node {
public:
    static Slider* create(const std::string& barFile, const std::string& progressFile,
                          const std::string& thumbFile, const std::string& thumbPressedFile,
                          const std::string& thumbDisabledFile);
    void setMinimumValue(float v);
    void setMaximumValue(float v);
    float getMaximumValue() const { return max_; }
    // Clamped to [min, max]; reports a change when it differs.
    void setValue(float v);
    float getValue() const { return value_; }
    // A disabled slider shows its disabled thumb and claims no touch.
    void setEnabled(bool e);
    bool isEnabled() const { return enabled_; }
    void setValueChangedHandler(std::function<void(Slider*)> fn) { onChange_ = std::move(fn); }
    void setTouchEndedHandler(std::function<void(Slider*)> fn) { onTouchEnd_ = std::move(fn); }
    bool wantsTouches() const override { return true; }
    bool onTouchBegan(const Vec2& world) override;
    void onTouchMoved(const Vec2& world) override;
    void onTouchEnded(const Vec2& world) override;
    void onTouchCancelled() override;
    Sprite* thumb() const { return thumb_; }
    // The value a touch at this world point would set.
    float valueForWorldPoint(const Vec2& world) const;

private:
    void layoutParts();
    void showThumb(const std::string& file);
    float min_ = 0, max_ = 1, value_ = 0;
    bool enabled_ = true, tracking_ = false;
    Sprite *bar_ = nullptr, *progress_ = nullptr, *thumb_ = nullptr;
    Size progressImage_;  // the fill image's full size in points
    std::string thumbFile_, thumbPressedFile_, thumbDisabledFile_;
    std::function<void(Slider*)> onChange_, onTouchEnd_;
};

}  // namespace engine
