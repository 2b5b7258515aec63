// The scene-graph node: geometry, opacity and tint, visibility, ordered
// children, lifecycle hooks, and the actions and timers it owns.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/ref.h"
#include "engine/types.h"

namespace engine {

class Action;
class Renderer;

// Key codes the key-released handlers receive.
enum KeyCode : int {
    kKeyBack = 6,       // Escape on a keyboard, the back key on a phone
    kKeyBackspace = 7,
    kKeyLeft = 20,
    kKeyRight = 21,
    kKeyUp = 22,
    kKeyDown = 23,
    kKeyEnter = 24,
    kKeySpace = 25,
    kKeyOther = 99,
};

class Node : public Ref {
public:
    static Node* create();
    virtual bool init();
    ~Node() override;

    // --- geometry (points, origin bottom-left) ---
    void setPosition(const Vec2& p) { position_ = p; }
    void setPosition(float x, float y) { position_ = {x, y}; }
    const Vec2& getPosition() const { return position_; }
    float getPositionX() const { return position_.x; }
    float getPositionY() const { return position_.y; }
    void setAnchorPoint(const Vec2& a) { anchor_ = a; }
    const Vec2& getAnchorPoint() const { return anchor_; }
    virtual void setContentSize(const Size& s) { contentSize_ = s; }
    const Size& getContentSize() const { return contentSize_; }
    void setScale(float s) { scaleX_ = scaleY_ = s; }
    void setScale(float sx, float sy) { scaleX_ = sx; scaleY_ = sy; }
    void setScaleX(float s) { scaleX_ = s; }
    void setScaleY(float s) { scaleY_ = s; }
    // Uniform scale; meaningful when both factors agree (returns x).
    float getScale() const { return scaleX_; }
    float getScaleX() const { return scaleX_; }
    float getScaleY() const { return scaleY_; }
    // Degrees, clockwise positive.
    void setRotation(float degrees) { rotation_ = degrees; }
    float getRotation() const { return rotation_; }
    // Horizontal projection factor of an orbit flip (cos of its Z angle);
    // 1 when the node is not flipped. Multiplies the x scale when drawing.
    void setFlipProjection(float f) { flipProjection_ = f; }
    float getFlipProjection() const { return flipProjection_; }

    // Parent-space transform and its compositions.
    Affine nodeToParentTransform() const;
    Affine nodeToWorldTransform() const;
    Vec2 convertToNodeSpace(const Vec2& world) const;
    Vec2 convertToWorldSpace(const Vec2& local) const;
    // Content rectangle in parent space (axis-aligned bound of the transform).
    Rect getBoundingBox() const;

    // --- appearance ---
    void setVisible(bool v) { visible_ = v; }
    bool isVisible() const { return visible_; }
    virtual void setOpacity(uint8_t o) { opacity_ = o; }
    uint8_t getOpacity() const { return opacity_; }
    // When set, children are drawn with this node's opacity multiplied in.
    void setCascadeOpacityEnabled(bool on) { cascadeOpacity_ = on; }
    bool isCascadeOpacityEnabled() const { return cascadeOpacity_; }
    virtual void setColor(const Color3& c) { color_ = c; }
    const Color3& getColor() const { return color_; }

    // --- tree ---
    void addChild(Node* child);
    void addChild(Node* child, int localZOrder);
    void addChild(Node* child, int localZOrder, int tag);
    // cleanup stops the child's actions and timers (recursively).
    void removeChild(Node* child, bool cleanup = true);
    void removeFromParent();
    void removeFromParentAndCleanup(bool cleanup);
    void removeAllChildren();
    Node* getParent() const { return parent_; }
    // Children sorted by (local z, arrival order): the drawing order.
    const std::vector<Node*>& getChildren() const;
    Node* getChildByTag(int tag) const;
    void setLocalZOrder(int z);
    int getLocalZOrder() const { return localZ_; }
    void setTag(int tag) { tag_ = tag; }
    int getTag() const { return tag_; }
    void setName(const std::string& n) { name_ = n; }
    const std::string& getName() const { return name_; }

    // --- lifecycle ---
    // Called when the node (or an ancestor) joins the running scene.
    // Overrides must call the base version first.
    virtual void onEnter();
    // Called when the scene's entering transition has finished.
    virtual void onEnterTransitionDidFinish();
    virtual void onExit();
    bool isRunning() const { return running_; }
    // Stops actions and timers of this node and all descendants.
    virtual void cleanup();

    // --- actions ---
    // Starts the action at once (it captures the node's current state); it
    // advances while the node is in the running scene. An action runs on
    // one node at a time: clone() it to run it elsewhere.
    Action* runAction(Action* action);
    void stopAllActions();
    void stopAction(Action* action);
    size_t getNumberOfRunningActions() const;

    // --- timers (owned by the node; they die with it) ---
    using TimerFn = std::function<void(float dt)>;
    // Runs fn once after delay seconds. Same key replaces.
    void scheduleOnce(TimerFn fn, float delay, const std::string& key);
    // Runs fn every interval seconds (0: every frame) until unscheduled.
    void schedule(TimerFn fn, float interval, const std::string& key);
    void unschedule(const std::string& key);
    bool isScheduled(const std::string& key) const;
    void unscheduleAllTimers();
    // Calls update(dt) every frame.
    void scheduleUpdate();
    void unscheduleUpdate();
    virtual void update(float dt) { (void)dt; }

    // --- input ---
    // Touch-claiming nodes (menus, sliders) override these; world coordinates.
    virtual bool wantsTouches() const { return coversBelow_; }
    virtual bool onTouchBegan(const Vec2& world);
    virtual void onTouchMoved(const Vec2& world) { (void)world; }
    virtual void onTouchEnded(const Vec2& world) { (void)world; }
    virtual void onTouchCancelled() {}
    // A key-released handler registered on this node; it lives with the node.
    void setKeyReleasedHandler(std::function<void(int keyCode)> handler);
    const std::function<void(int)>& keyReleasedHandler() const { return keyHandler_; }
    // True when this node and all its ancestors are visible.
    bool isVisibleInTree() const;
    // A panel over the rest of the screen: while it is visible, touches on
    // it stop there, and controls drawn under it cannot take the keyboard
    // focus.
    void setCoversBelow(bool on) { coversBelow_ = on; }
    bool coversBelow() const { return coversBelow_; }
    // Where the first arrow key lands: among the controls under this node
    // (a game's board) rather than anywhere on the screen.
    void setFocusHome(bool on) { focusHome_ = on; }
    bool isFocusHome() const { return focusHome_; }

    // --- drawing ---
    // Visits this subtree in drawing order; parentOpacity is the cascaded
    // opacity factor (0..1) from above.
    virtual void visit(Renderer& renderer, const Affine& parentTransform, float parentOpacity);
    // Draws this node alone with the given world transform and opacity (0..1).
    virtual void draw(Renderer& renderer, const Affine& world, float opacity);

    // Engine internals: advances actions and timers by dt.
    // Both may be re-entered from the callbacks they run: removals during a
    // step only mark entries, which are swept when the step ends.
    void stepActions(float dt);
    void stepTimers(float dt);
    // Seconds until this node's own actions or timers next do anything: 0
    // while an action runs or something is called every frame, infinity
    // when nothing is scheduled.
    double secondsUntilDue() const;

protected:
    Node();

private:
    struct Timer;
    struct RunningAction {
        RefPtr<Action> action;
        uint64_t startedInStep;  // director step it was started in (0: outside a step)
        float credit;            // time between its start and the end of that step
    };
    void sortChildren() const;
    void insertChild(Node* child, int z, int tag);
    void sweepActions();
    void sweepTimers();

    Vec2 position_;
    Vec2 anchor_{0, 0};
    Size contentSize_;
    float scaleX_ = 1, scaleY_ = 1, rotation_ = 0, flipProjection_ = 1;
    bool visible_ = true, cascadeOpacity_ = false, running_ = false, coversBelow_ = false, focusHome_ = false;
    uint8_t opacity_ = 255;
    Color3 color_;
    int localZ_ = 0, tag_ = -1;
    uint64_t arrival_ = 0;
    std::string name_;
    Node* parent_ = nullptr;
    mutable std::vector<Node*> children_;
    mutable bool childrenDirty_ = false;
    bool transitionFinished_ = false;
    std::vector<RunningAction> actions_;
    std::vector<std::unique_ptr<Timer>> timers_;
    int actionDepth_ = 0, timerDepth_ = 0;  // > 0 while stepping
    bool updateScheduled_ = false;
    uint64_t updateStartedInStep_ = 0;
    std::function<void(int)> keyHandler_;
};

}  // namespace engine
