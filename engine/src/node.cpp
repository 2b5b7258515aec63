// Node geometry, the child list and its drawing order, lifecycle and visiting.
#include "engine/check.h"
#include "engine/node.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "engine/action.h"
#include "engine/renderer.h"
#include "draw_util.h"
#include "node_timer.h"

namespace engine {
namespace {
// One counter for the children of every parent; insertChild() raises it, and sortChildren() uses
// it to break ties in z.
uint64_t nextArrival = 0;

// A retained copy of a child list, so lifecycle hooks may add or remove
// siblings while the list is walked.
std::vector<RefPtr<Node>> snapshot(const std::vector<Node*>& children) {
    return {children.begin(), children.end()};
}
}  // namespace

Node::Node() = default;

Node* Node::create() {
    auto* node = new Node();
    node->init();
    node->autorelease();
    return node;
}

bool Node::init() { return true; }

// Children lose their parent pointer and this node's reference, but onExit() and cleanup() are not
// called on them. A child that is retained elsewhere lives on without a parent.
Node::~Node() {
    // An action someone else still holds may run on another node later.
    for (auto& entry : actions_) entry.action->attached_ = false;
    for (Node* child : children_) {
        child->parent_ = nullptr;
        child->release();
    }
}

// ---- geometry ----

Affine Node::nodeToParentTransform() const {
    const float radians = rotation_ * float(M_PI) / 180.0f;
    const float cosR = std::cos(radians), sinR = std::sin(radians);
    const float sx = scaleX_ * flipProjection_, sy = scaleY_;
    // Clockwise rotation in a y-up space.
    Affine t;
    // At 90 degrees and scale 1 this gives a = 0, b = -1, c = 1, d = 0, so the local x axis points
    // down.
    t.a = cosR * sx;
    t.b = -sinR * sx;
    t.c = sinR * sy;
    t.d = cosR * sy;
    const float ax = anchor_.x * contentSize_.width, ay = anchor_.y * contentSize_.height;
    // The shift puts the anchor on position_. Unrotated at scale 1, a 100 by 50 node with anchor
    // (0.5, 0.5) at (200, 100) gets tx = 150 and ty = 75.
    t.tx = position_.x - (t.a * ax + t.c * ay);
    t.ty = position_.y - (t.b * ax + t.d * ay);
    return t;
}

Affine Node::nodeToWorldTransform() const {
    Affine t = nodeToParentTransform();
    // Each ancestor goes on the left, as its transform applies after those below it. The product
    // is worked out anew on each call.
    for (const Node* p = parent_; p; p = p->parent_) t = p->nodeToParentTransform() * t;
    return t;
}

Vec2 Node::convertToNodeSpace(const Vec2& world) const {
    return nodeToWorldTransform().inverted().apply(world);
}

Vec2 Node::convertToWorldSpace(const Vec2& local) const { return nodeToWorldTransform().apply(local); }

// All four corners are needed, since rotation can make any of them the extreme one. A 100 by 100
// square turned by 45 degrees yields a box about 141 wide.
Rect detail::boundsOf(const Affine& t, const Size& size) {
    const Vec2 corners[4] = {t.apply({0, 0}), t.apply({size.width, 0}), t.apply({0, size.height}),
                             t.apply({size.width, size.height})};
    float minX = corners[0].x, maxX = minX, minY = corners[0].y, maxY = minY;
    for (const Vec2& c : corners) {
        minX = std::min(minX, c.x);
        maxX = std::max(maxX, c.x);
        minY = std::min(minY, c.y);
        maxY = std::max(maxY, c.y);
    }
    return {minX, minY, maxX - minX, maxY - minY};
}

Rect Node::getBoundingBox() const { return detail::boundsOf(nodeToParentTransform(), contentSize_); }

// ---- tree ----

void Node::addChild(Node* child) { addChild(child, child ? child->localZ_ : 0); }

void Node::addChild(Node* child, int localZOrder) { addChild(child, localZOrder, child ? child->tag_ : -1); }

void Node::addChild(Node* child, int localZOrder, int tag) {
    ENGINE_CHECK(child, "Node::addChild: the child is null (did its create() fail?)");
    ENGINE_CHECK(child != this, "Node::addChild: a node cannot be its own child");
    ENGINE_CHECK(!child->parent_, "Node::addChild: the child already has a parent; call removeFromParent() on it first");
    insertChild(child, localZOrder, tag);
    // Under a parent that is not running, the child waits for the parent's onEnter() to start it.
    if (running_) {
        child->onEnter();
        if (transitionFinished_) child->onEnterTransitionDidFinish();
    }
}

void Node::insertChild(Node* child, int z, int tag) {
    child->retain();
    child->parent_ = this;
    child->localZ_ = z;
    child->tag_ = tag;
    child->arrival_ = ++nextArrival;
    children_.push_back(child);
    childrenDirty_ = true;
}

// The hooks run while the child is still linked to its parent. Passing false for cleanupChild
// leaves actions and timers in place, so the node can be added again with them. The extra
// reference keeps the child alive until the function ends.
void Node::removeChild(Node* child, bool cleanupChild) {
    if (!child || child->parent_ != this) return;
    RefPtr<Node> keep(child);
    if (child->running_) child->onExit();
    if (cleanupChild) child->cleanup();
    auto it = std::find(children_.begin(), children_.end(), child);
    if (it != children_.end()) children_.erase(it);
    child->parent_ = nullptr;
    child->release();
}

void Node::removeFromParent() { removeFromParentAndCleanup(true); }

void Node::removeFromParentAndCleanup(bool cleanupSelf) {
    if (parent_) parent_->removeChild(this, cleanupSelf);
}

void Node::removeAllChildren() {
    for (auto& child : snapshot(children_)) removeChild(child.get(), true);
}

void Node::sortChildren() const {
    // arrival_ differs between siblings, so the order is total and std::sort, which is not stable,
    // still keeps equal z in the order added.
    std::sort(children_.begin(), children_.end(), [](const Node* l, const Node* r) {
        return l->localZ_ != r->localZ_ ? l->localZ_ < r->localZ_ : l->arrival_ < r->arrival_;
    });
    childrenDirty_ = false;
}

// The reference is to the live list: adding or removing a child can invalidate iterators into it,
// which is why the lifecycle methods walk a snapshot.
const std::vector<Node*>& Node::getChildren() const {
    if (childrenDirty_) sortChildren();
    return children_;
}

Node* Node::getChildByTag(int tag) const {
    for (Node* child : getChildren())
        if (child->tag_ == tag) return child;
    return nullptr;
}

void Node::setLocalZOrder(int z) {
    localZ_ = z;
    if (parent_) parent_->childrenDirty_ = true;
}

// ---- lifecycle ----

void Node::onEnter() {
    // The flags are set before the children are walked: a child added by a hook is entered by
    // addChild() at once, and the running_ test below keeps a child from entering twice.
    running_ = true;
    transitionFinished_ = false;
    for (auto& child : snapshot(getChildren()))
        if (child->parent_ == this && !child->running_) child->onEnter();
}

void Node::onEnterTransitionDidFinish() {
    transitionFinished_ = true;
    for (auto& child : snapshot(getChildren()))
        if (child->parent_ == this && child->running_) child->onEnterTransitionDidFinish();
}

void Node::onExit() {
    running_ = false;
    transitionFinished_ = false;
    for (auto& child : snapshot(getChildren()))
        if (child->parent_ == this && child->running_) child->onExit();
}

void Node::cleanup() {
    stopAllActions();
    unscheduleAllTimers();
    unscheduleUpdate();
    for (auto& child : snapshot(children_))
        if (child->parent_ == this) child->cleanup();
}

// ---- input ----

void Node::setKeyReleasedHandler(std::function<void(int keyCode)> handler) { keyHandler_ = std::move(handler); }

bool Node::onTouchBegan(const Vec2& world) {
    if (!coversBelow_) return false;
    // Claimed and dropped: a tap on the panel reaches nothing beneath it.
    Vec2 a = convertToWorldSpace({0, 0}), b = convertToWorldSpace({contentSize_.width, contentSize_.height});
    // min and max are needed because a negative scale swaps the corners.
    return world.x >= std::min(a.x, b.x) && world.x <= std::max(a.x, b.x) && world.y >= std::min(a.y, b.y) &&
           world.y <= std::max(a.y, b.y);
}

bool Node::isVisibleInTree() const {
    for (const Node* n = this; n; n = n->parent_)
        if (!n->visible_) return false;
    return true;
}

// ---- drawing ----

void Node::visit(Renderer& renderer, const Affine& parentTransform, float parentOpacity) {
    if (!visible_) return;
    const Affine world = parentTransform * nodeToParentTransform();
    const float opacity = parentOpacity * (float(opacity_) / 255.0f);
    // Without cascading, children start again from 1, free of this node's opacity and its
    // ancestors' too. With it, opacity_ 51 under a parent at 0.5 gives 0.2 * 0.5 = 0.1.
    const float childOpacity = cascadeOpacity_ ? opacity : 1.0f;
    const auto& children = getChildren();
    size_t i = 0;
    // Children below z 0 are drawn under their parent.
    for (; i < children.size() && children[i]->localZ_ < 0; ++i) children[i]->visit(renderer, world, childOpacity);
    draw(renderer, world, opacity);
    // Goes on from the first child with z 0 or more; the split is a single index only because the
    // list is sorted.
    for (; i < children.size(); ++i) children[i]->visit(renderer, world, childOpacity);
}

void Node::draw(Renderer& renderer, const Affine& world, float opacity) {
    (void)renderer;
    (void)world;
    (void)opacity;
}

}  // namespace engine
