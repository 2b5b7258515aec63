// The scene graph: lifetimes, lifecycle hooks, drawing order, transforms
// and cascaded opacity, read from what the recording renderer received.
#include "engine/label.h"
#include "engine/menu.h"
#include "engine/sprite.h"
#include "engine_fixture.h"

using namespace engine;
using enginetest::EngineTest;

namespace {

// Counts its own destruction in an int owned by the test, which must outlive the node.
class Counted : public Node {
public:
    static Counted* create(int* deaths) {
        auto* n = new Counted();
        n->deaths_ = deaths;
        // Hands the creator's reference to the pool: unless something such as a parent takes hold
        // of the node before the frame ends, it is freed then.
        n->autorelease();
        return n;
    }
    ~Counted() override { ++*deaths_; }

private:
    int* deaths_ = nullptr;
};

TEST_F(EngineTest, AutoreleaseFreesOnlyWhatNothingHolds) {
    int deaths = 0;
    Counted::create(&deaths);
    Node* kept = Counted::create(&deaths);
    scene()->addChild(kept);
    advance(1.0 / 60);
    EXPECT_EQ(deaths, 1) << "the unattached node is freed at the end of the frame";
    // The pool let go when the frame ended, so removal frees the node on the spot, with no further
    // frame.
    kept->removeFromParent();
    EXPECT_EQ(deaths, 2) << "the parent held the last reference";
}

// Writes its lifecycle calls to the test's log. Leaving the tree writes too, so the log must last
// until the node has been removed.
class Hooks : public Node {
public:
    static Hooks* create(std::vector<std::string>* log, std::string name) {
        auto* n = new Hooks();
        n->log_ = log;
        n->setName(std::move(name));
        n->autorelease();
        return n;
    }
    void onEnter() override {
        // The base call comes first because it is what reaches the children; logging before it
        // would put parents ahead of their children.
        Node::onEnter();
        log_->push_back("enter " + getName());
    }
    void onEnterTransitionDidFinish() override {
        Node::onEnterTransitionDidFinish();
        log_->push_back("ready " + getName());
    }
    void onExit() override {
        Node::onExit();
        log_->push_back("exit " + getName());
    }

private:
    std::vector<std::string>* log_ = nullptr;
};

TEST_F(EngineTest, LifecycleHooksRecurseAndLateChildrenEnterAtOnce) {
    std::vector<std::string> log;
    Hooks* parent = Hooks::create(&log, "parent");
    // The parent is not running yet, so this logs nothing; the child enters together with it when
    // the scene takes the parent.
    parent->addChild(Hooks::create(&log, "child"));
    scene()->addChild(parent);
    // Each hook logs after the base call, which has reached the children.
    EXPECT_EQ(log, (std::vector<std::string>{"enter child", "enter parent", "ready child", "ready parent"}));
    log.clear();
    parent->addChild(Hooks::create(&log, "late"));
    EXPECT_EQ(log, (std::vector<std::string>{"enter late", "ready late"}));
    log.clear();
    parent->removeFromParent();
    // One exit each for the parent, "child" and "late"; their order is not checked.
    EXPECT_EQ(log.size(), 3u);
    // The parent can still be read after its removal because no frame has ended since it was
    // created, so the pool still holds a reference.
    EXPECT_FALSE(parent->isRunning());
}

TEST_F(EngineTest, ChildrenDrawBySortedZThenArrival) {
    // Pairs of z and a red value that serves as the sprite's name in the recorded vertices. Sorted
    // by z they give 3, then 2 and 4, then 1 and 5, equal z keeping the order of arrival.
    const std::pair<int, uint8_t> order[] = {{2, 1}, {0, 2}, {-1, 3}, {0, 4}, {2, 5}};
    for (auto [z, red] : order) {
        Sprite* s = Sprite::create();
        s->setTextureRect({0, 0, 10, 10});
        s->setColor({red, 0, 0});
        scene()->addChild(s, z);
    }
    advance(1.0 / 60);
    std::vector<int> drawn;
    for (const auto& call : renderer().lastFrame()) drawn.push_back(call.vertices[0].r);
    EXPECT_EQ(drawn, (std::vector<int>{3, 2, 4, 1, 5}));

    // The child list is itself in drawing order: index 0 is red 3, although red 1 was added first.
    scene()->getChildren()[0]->setLocalZOrder(3);  // the z -1 sprite goes on top
    advance(1.0 / 60);
    EXPECT_EQ(renderer().lastFrame().back().vertices[0].r, 3);
}

TEST_F(EngineTest, HiddenSubtreesAreNotDrawn) {
    Node* group = Node::create();
    Sprite* s = Sprite::create();
    s->setTextureRect({0, 0, 10, 10});
    group->addChild(s);
    scene()->addChild(group);
    group->setVisible(false);
    advance(1.0 / 60);
    EXPECT_TRUE(renderer().lastFrame().empty());
    // The sprite's own flag was never changed; the answer comes from its hidden ancestor.
    EXPECT_FALSE(s->isVisibleInTree());
}

TEST_F(EngineTest, TransformComposesPositionAnchorRotationScaleAndFlip) {
    Node* parent = Node::create();
    parent->setPosition(100, 100);
    parent->setScale(2);
    Sprite* s = Sprite::create();
    s->setTextureRect({0, 0, 20, 10});
    s->setPosition(10, 0);
    s->setRotation(90);  // clockwise
    parent->addChild(s);
    scene()->addChild(parent);
    advance(1.0 / 60);
    ASSERT_EQ(renderer().lastFrame().size(), 1u);
    const auto& v = renderer().lastFrame()[0].vertices;
    // Centre anchor at parent (10, 0) -> world (120, 100); local x runs downwards after the turn.
    EXPECT_NEAR(v[0].x, 120 - 10, 1e-3);  // bottom-left corner (-10, -5) from the centre, turned, doubled
    EXPECT_NEAR(v[0].y, 100 + 20, 1e-3);
    EXPECT_NEAR(v[3].x, 120 + 10, 1e-3);
    EXPECT_NEAR(v[3].y, 100 - 20, 1e-3);
    // The point is measured from the sprite's bottom-left corner, so (10, 5) is the centre of its
    // 20 x 10 and lands on world x 120.
    EXPECT_NEAR(s->convertToWorldSpace({10, 5}).x, 120, 1e-3);

    // With the turn undone the width lies along x again, so the narrowing by the flip can be read
    // from two bottom corners: 20 doubled, then halved, is 20. The vertices are fetched anew
    // because they belong to a new frame.
    s->setRotation(0);
    s->setFlipProjection(0.5f);
    advance(1.0 / 60);
    const auto& w = renderer().lastFrame()[0].vertices;
    EXPECT_NEAR(w[1].x - w[0].x, 20 * 2 * 0.5f, 1e-3);
}

TEST_F(EngineTest, OpacityCascadesOnlyWhereEnabled) {
    Menu* menu = Menu::create();
    Sprite* normal = Sprite::create();
    normal->setTextureRect({0, 0, 10, 10});
    // With no selected image the item draws one sprite, which makes three draw calls in all: that
    // image, the parent sprite, then its child.
    MenuItemSprite* item = MenuItemSprite::create(normal, nullptr, nullptr);
    menu->addChild(item);
    Sprite* parentSprite = Sprite::create();
    parentSprite->setTextureRect({0, 0, 10, 10});
    Sprite* childSprite = Sprite::create();
    childSprite->setTextureRect({0, 0, 10, 10});
    parentSprite->addChild(childSprite);
    scene()->addChild(menu);
    scene()->addChild(parentSprite);
    menu->setOpacity(128);
    parentSprite->setOpacity(128);
    advance(1.0 / 60);
    const auto& frame = renderer().lastFrame();
    ASSERT_EQ(frame.size(), 3u);
    EXPECT_EQ(frame[0].vertices[0].a, 128) << "menu fades its item's image";
    EXPECT_EQ(frame[1].vertices[0].a, 128) << "the sprite itself";
    EXPECT_EQ(frame[2].vertices[0].a, 255) << "a sprite does not pass opacity on";
    EXPECT_TRUE(Label::createWithTTF("x", "f.ttf", 10)->isCascadeOpacityEnabled());
}

#if GTEST_HAS_DEATH_TEST  // not in the browser build, which cannot fork
// The failing call runs in a forked process, so the abort ends that copy and not the test run. The
// child already belongs to the scene, which is what the second addChild must refuse.
TEST_F(EngineTest, AddingAChildTwiceIsAProgrammerError) {
    Node* child = Node::create();
    scene()->addChild(child);
    EXPECT_DEATH(Node::create()->addChild(child), "already has a parent");
}
#endif

}  // namespace
