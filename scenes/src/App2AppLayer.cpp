// The promotion layer's life: creation, the feed address, the cache rule and
// the two HTTP exchanges (feed, then icon).
#include "scenes/App2AppLayer.h"

#include <new>
#include <utility>

#include "engine/director.h"
#include "util/UtilitiesView.h"

namespace {
std::string& feedUrl() {
    static std::string url = BRINDLE_FEED_URL;
    return url;
}
}  // namespace

App2AppLayer::App2AppLayer() = default;
App2AppLayer::~App2AppLayer() = default;

App2AppLayer* App2AppLayer::create() {
    auto* layer = new (std::nothrow) App2AppLayer();
    if (!layer) return nullptr;
    if (!layer->init()) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

engine::Scene* App2AppLayer::createScene() {
    auto* scene = engine::Scene::create();
    if (auto* layer = create()) scene->addChild(layer);
    return scene;
}

void App2AppLayer::setFeedUrl(std::string url) { feedUrl() = std::move(url); }
const std::string& App2AppLayer::getFeedUrl() { return feedUrl(); }
void App2AppLayer::setTimeoutForTests(long) {}

bool App2AppLayer::init() {
    if (!engine::Layer::init()) return false;
    visibleWidth = engine::Director::instance().getVisibleSize().width;
    buttonSize = fit(144);
    baseSprite = engine::Sprite::create();
    baseSprite->setTextureRect(engine::Rect(0, 0, buttonSize, buttonSize));
    baseSprite->setColor(engine::Color3(255, 255, 255));
    baseSprite->setOpacity(0);
    baseSprite->setPosition(0, 0);
    addChild(baseSprite, zOrderBase);
    return true;
}

float App2AppLayer::fit(float designLength) const {
    return UtilitiesView::getFitDisplaySize(designLength, visibleWidth);
}
