// Touch and key dispatch through menus, items and sliders.
#include "engine/menu.h"
#include "engine/sprite.h"
#include "engine_fixture.h"

using namespace engine;
using enginetest::EngineTest;

namespace {

// The texture rect alone gives the sprite its size, so no image has to be loaded. Each call makes
// a new node, which matters because a node can have only one parent.
Sprite* box(float w, float h) {
    Sprite* s = Sprite::create();
    s->setTextureRect({0, 0, w, h});
    return s;
}

class InputTest : public EngineTest {
protected:
    // A 100 x 100 button centred at (x, y) in its own menu at z, counting taps.
    MenuItemSprite* button(float x, float y, int z, int* taps) {
        // The callback keeps the bare pointer, so the counter must outlive the last touch that can
        // reach the item. The menu sits at the origin, so the item's position in it is also its
        // position in the scene.
        auto* item = MenuItemSprite::create(box(100, 100), box(100, 100), [taps](Node*) { ++*taps; });
        item->setPosition(x, y);
        scene()->addChild(Menu::create(item), z);
        return item;
    }
    // Press and release at one point with no time between them, so a test that needs a move or a
    // wait calls the director itself.
    void tap(const Vec2& p) {
        director().touchBegan(p);
        director().touchEnded(p);
    }
};

TEST_F(InputTest, TopmostOfTwoOverlappingButtonsGetsTheTap) {
    int below = 0, above = 0;
    button(200, 200, 1, &below);
    button(230, 200, 2, &above);
    // The lower button spans x 150 to 250 and the upper 180 to 280, so 215 lies in both and 160 in
    // the lower alone.
    tap({215, 200});
    EXPECT_EQ(above, 1);
    EXPECT_EQ(below, 0);
    tap({160, 200});  // only the lower one is there
    EXPECT_EQ(below, 1);
}

// Three ways to take the top button out of play, one at a time: item disabled, menu hidden, menu
// disabled. Each tap must fall through to the button below, so its count goes 1, 2, 3 while the
// upper stays at 0.
TEST_F(InputTest, DisabledOrHiddenItemsGetNothingAndDoNotBlock) {
    int below = 0, above = 0;
    button(200, 200, 1, &below);
    MenuItemSprite* top = button(200, 200, 2, &above);
    top->setEnabled(false);
    tap({200, 200});
    EXPECT_EQ(above, 0);
    EXPECT_EQ(below, 1);
    // The item is enabled again first, so that only the hidden menu can explain the next result.
    top->setEnabled(true);
    top->getParent()->setVisible(false);
    tap({200, 200});
    EXPECT_EQ(above, 0);
    EXPECT_EQ(below, 2);
    static_cast<Menu*>(top->getParent())->setEnabled(false);
    top->getParent()->setVisible(true);
    tap({200, 200});
    EXPECT_EQ(above, 0);
    EXPECT_EQ(below, 3);
}

TEST_F(InputTest, PressedImageShowsWhileTheTouchIsInside) {
    int taps = 0;
    MenuItemSprite* item = button(200, 200, 1, &taps);
    EXPECT_TRUE(item->normalImage()->isVisible());
    EXPECT_FALSE(item->selectedImage()->isVisible());
    director().touchBegan({200, 200});
    EXPECT_TRUE(item->isSelected());
    EXPECT_TRUE(item->selectedImage()->isVisible());
    EXPECT_FALSE(item->normalImage()->isVisible());
    // Leaving the item restores the normal image before the touch ends, so the player can see that
    // letting go here does nothing.
    director().touchMoved({400, 400});
    EXPECT_FALSE(item->isSelected());
    EXPECT_TRUE(item->normalImage()->isVisible());
    director().touchEnded({400, 400});
    EXPECT_EQ(taps, 0) << "a touch that ends outside activates nothing";
    director().touchBegan({200, 200});
    director().touchMoved({400, 400});
    // The touch still belongs to the item after sliding off: coming back inside selects it again,
    // and the release counts as one tap.
    director().touchMoved({210, 210});
    director().touchEnded({210, 210});
    EXPECT_EQ(taps, 1);
    EXPECT_FALSE(item->isSelected());
}

// Buttons rely on this layout: the item is as large as its normal image, whose corner anchor at
// (0, 0) makes it cover the item exactly. The menu fills the 400 x 800 view from the origin, so it
// shifts no item.
TEST_F(InputTest, ItemTakesItsNormalImageSizeWithImagesAtItsOrigin) {
    Sprite* normal = box(80, 40);
    auto* item = MenuItemSprite::create(normal, box(80, 40), nullptr);
    EXPECT_EQ(item->getContentSize(), Size(80, 40));
    EXPECT_EQ(normal->getPosition(), Vec2(0, 0));
    EXPECT_EQ(normal->getAnchorPoint(), Vec2(0, 0));
    Menu* menu = Menu::create();
    EXPECT_EQ(menu->getContentSize(), Size(400, 800));
    EXPECT_EQ(menu->getPosition(), Vec2(0, 0));
}

// Both buttons raise the same counter, so a zero shows that neither the old scene's nor the new
// one's was activated.
TEST_F(InputTest, TapsDuringAFadeDoNothing) {
    int taps = 0;
    button(200, 200, 1, &taps);
    director().replaceScene(Scene::create(), 0.5f, Color3::white());
    tap({200, 200});
    advance(0.1);
    tap({200, 200});
    EXPECT_EQ(taps, 0);
    // The new scene's button works once the fade is over, but a press made
    // during the fade is no tap when released after it.
    button(200, 200, 1, &taps);
    tap({200, 200});
    director().touchBegan({200, 200});
    // With the 0.1 s already run this makes 0.6 s, past the 0.5 s fade, so the release comes when
    // input is accepted again but has no press to complete.
    advance(0.5);
    director().touchEnded({200, 200});
    EXPECT_EQ(taps, 0);
    tap({200, 200});
    EXPECT_EQ(taps, 1);
}

TEST_F(InputTest, TouchInProgressIsCancelledWhenAFadeStarts) {
    int taps = 0;
    MenuItemSprite* item = button(200, 200, 1, &taps);
    director().touchBegan({200, 200});
    director().replaceScene(Scene::create(), 0.2f, Color3::white());
    // The selection is dropped by replaceScene itself, before any time passes. The item is not
    // read after the fade, when its scene may be gone; the counter is enough there.
    EXPECT_FALSE(item->isSelected());
    director().touchEnded({200, 200});
    advance(0.5);
    EXPECT_EQ(taps, 0);
}

TEST_F(InputTest, CallbackMayRemoveItsOwnMenu) {
    int taps = 0;
    MenuItemSprite* item = button(200, 200, 1, &taps);
    // This replaces the callback given by button(), so each tap is counted once.
    item->setCallback([&](Node* sender) {
        ++taps;
        // Removal drops the scene's hold on the menu while the callback of an item inside it is
        // still running. The dispatch has to survive that, and the frame run afterwards gives the
        // release of both a chance to go wrong.
        sender->getParent()->removeFromParent();
    });
    tap({200, 200});
    advance(1.0 / 60);
    EXPECT_EQ(taps, 1);
    EXPECT_TRUE(scene()->getChildren().empty());
}

// Unlike touches, keys are not stopped by the first taker and reach hidden nodes too, so "hidden"
// is heard between z 3 and z 1.
TEST_F(InputTest, KeysReachEveryHandlerTopmostFirstButNotDuringAFade) {
    std::vector<std::string> heard;
    Node* low = Node::create();
    Node* high = Node::create();
    Node* hidden = Node::create();
    hidden->setVisible(false);
    low->setKeyReleasedHandler([&](int code) { heard.push_back("low " + std::to_string(code)); });
    high->setKeyReleasedHandler([&](int code) { heard.push_back("high " + std::to_string(code)); });
    hidden->setKeyReleasedHandler([&](int) { heard.push_back("hidden"); });
    scene()->addChild(low, 1);
    scene()->addChild(hidden, 2);
    scene()->addChild(high, 3);
    director().keyReleased(kKeyBack);
    EXPECT_EQ(heard, (std::vector<std::string>{"high 6", "hidden", "low 6"}));

    // A handler that starts a fade ends the dispatch.
    heard.clear();
    high->setKeyReleasedHandler([&](int) {
        heard.push_back("high");
        director().replaceScene(Scene::create(), 0.25f, Color3::white());
    });
    // The first key starts the fade inside the top handler, so the two handlers below never hear
    // it. The second key arrives during the fade and reaches nobody, which leaves a single entry.
    director().keyReleased(kKeyBackspace);
    director().keyReleased(kKeyBack);
    EXPECT_EQ(heard, (std::vector<std::string>{"high"}));
}

TEST_F(InputTest, KeyFilterSeesKeysFirstButNotDuringAFade) {
    int nodeHeard = 0, filterHeard = 0;
    scene()->setKeyReleasedHandler([&](int) { ++nodeHeard; });
    // Returning true consumes the key. Left stops here, Back passes on to the node, and Enter,
    // sent during the fade, does not even reach the filter: two calls here, one at the node.
    director().setKeyFilter([&](int code) {
        ++filterHeard;
        return code == kKeyLeft;
    });
    director().keyReleased(kKeyLeft);
    director().keyReleased(kKeyBack);
    EXPECT_EQ(nodeHeard, 1);
    director().replaceScene(Scene::create(), 0.25f, Color3::white());
    director().keyReleased(kKeyEnter);
    EXPECT_EQ(filterHeard, 2);
}

// ---- slider ----

class SliderTest : public InputTest {
protected:
    void SetUp() override {
        InputTest::SetUp();
        // The slider's images come from the texture cache: give it 200 x 20 and 20 x 30 images.
        Image bar{200, 20, std::vector<uint8_t>(200 * 20 * 4, 255)};
        Image thumb{20, 30, std::vector<uint8_t>(20 * 30 * 4, 255)};
        // The images must be in the cache before Slider::create asks for them by name.
        TextureCache::instance().addImage(bar, "bar.png");
        TextureCache::instance().addImage(bar, "fill.png");
        TextureCache::instance().addImage(thumb, "thumb.png");
        slider = Slider::create("bar.png", "fill.png", "thumb.png", "", "");
        slider->setMaximumValue(100);
        slider->setPosition(200, 400);  // bar from x 100 to 300
        // The handlers are attached after the range is set, so nothing done in the set-up can
        // appear in the recorded changes.
        slider->setValueChangedHandler([this](Slider* s) { changes.push_back(s->getValue()); });
        slider->setTouchEndedHandler([this](Slider*) { ++ends; });
        scene()->addChild(slider);
    }
    Slider* slider = nullptr;
    std::vector<float> changes;
    int ends = 0;
};

// The value is the touch's share of the bar: x 150 is 50 of 200 along, so 25 of 100, and 250 gives
// 75. Once claimed, the drag goes on far outside the bar and is held at 100.
TEST_F(SliderTest, DragUpdatesTheValueAndReportsTheEnd) {
    director().touchBegan({150, 400});
    director().touchMoved({250, 405});
    director().touchMoved({900, 405});  // clamped at the end
    director().touchEnded({900, 405});
    EXPECT_EQ(changes, (std::vector<float>{25, 75, 100}));
    EXPECT_EQ(ends, 1);
    // The thumb is placed in the slider's own coordinates, so the right end is 200, the bar's
    // width, and not the scene's 300.
    EXPECT_FLOAT_EQ(slider->thumb()->getPositionX(), 200);
    slider->setValue(100);
    EXPECT_EQ(changes.size(), 3u) << "no change, no report";
}

// A fingertip is 48 CSS px on a 390-px-wide phone: the band that takes a
// touch is that share of the visible width (400 here: 49.2) tall around the
// bar, above the thumb's 30; the picture does not change.
TEST_F(SliderTest, TheTouchBandIsAsTallAsAFingertip) {
    const float half = 48.0f / 390.0f * 400 / 2;
    director().touchBegan({150, 400 + half - 0.5f});
    director().touchEnded({150, 400 + half - 0.5f});
    director().touchBegan({150, 400 - half + 0.5f});
    // The second press lands where the value is already 25 and reports nothing, so the move to 75
    // adds the only new change.
    director().touchMoved({250, 400 - half + 0.5f});
    director().touchEnded({250, 400 - half + 0.5f});
    EXPECT_EQ(changes, (std::vector<float>{25, 75}));
    EXPECT_EQ(ends, 2);
    // Just outside the band, above and below, the touch is not the slider's.
    for (float y : {400 + half + 0.5f, 400 - half - 0.5f}) {
        director().touchBegan({150, y});
        director().touchEnded({150, y});
    }
    EXPECT_EQ(ends, 2);
    EXPECT_FLOAT_EQ(slider->thumb()->getContentSize().height, 30);
    EXPECT_FLOAT_EQ(slider->getContentSize().height, 20);
}

// Scaled up, the fingertip is measured on the screen: the thumb, 60 tall
// there now, is the taller of the two and sets the band.
TEST_F(SliderTest, TheTouchBandIsMeasuredOnTheScreen) {
    // The fingertip band would reach 24.6 either side of the bar, the doubled thumb reaches 30.
    // Touches at 30.5 and 29.5 therefore fall just outside and just inside.
    slider->setScale(2);
    director().touchBegan({150, 400 + 30.5f});
    director().touchEnded({150, 400 + 30.5f});
    EXPECT_EQ(ends, 0);
    director().touchBegan({150, 400 + 29.5f});
    director().touchEnded({150, 400 + 29.5f});
    EXPECT_EQ(ends, 1);
}

// The first touch is 100 below the bar's centre, far outside the band. The second would set 25 on
// an enabled slider, so only the disabled state can keep it from being claimed.
TEST_F(SliderTest, TouchesOffTheBarOrOnADisabledSliderAreNotClaimed) {
    director().touchBegan({150, 300});
    director().touchEnded({150, 300});
    slider->setEnabled(false);
    director().touchBegan({150, 400});
    director().touchEnded({150, 400});
    EXPECT_TRUE(changes.empty());
    EXPECT_EQ(ends, 0);
}

}  // namespace
