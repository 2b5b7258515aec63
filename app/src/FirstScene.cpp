// The launch's first scene.
#include "app/FirstScene.h"

#include "engine/director.h"
#include "util/UtilitiesView.h"

engine::Scene* createFirstScene() {
    auto* scene = engine::Scene::create();
    auto size = engine::Director::instance().getVisibleSize();
    scene->addChild(UtilitiesView::getBackgroundSprite(size.width, size.height));
    return scene;
}
