// The promotion layer's life: creation, the feed address, the cache rule and
// the two HTTP exchanges (feed, then icon).
#include "scenes/App2AppLayer.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <utility>

#include "engine/director.h"
#include "util/SaveData.h"
#include "util/UtilitiesFunc.h"
#include "util/UtilitiesView.h"

namespace {

// The address sits in a function-local static, built on first use, so it is ready even when
// another file's static initialiser calls setFeedUrl. That setter assigns through the returned
// reference, and the change takes effect at the next feed request.
std::string& feedUrl() {
    static std::string url = BRINDLE_FEED_URL;
    return url;
}

// A stalled server must not hold the layer (and its screen) for long.
constexpr long kConnectTimeoutMs = 4000;
constexpr long kFeedTimeoutMs = 8000;
constexpr long kIconTimeoutMs = 10000;
long testTimeoutMs = 0;

// The total is settled first because the connect limit is capped by it. A feed request gets 8000
// ms in total and 4000 ms to connect; with a test value of 500 both become 500.
engine::HttpLimits limits(long totalMs, size_t maxBytes) {
    engine::HttpLimits l;
    l.totalTimeoutMs = testTimeoutMs > 0 ? testTimeoutMs : totalMs;
    l.connectTimeoutMs = std::min(kConnectTimeoutMs, l.totalTimeoutMs);
    l.maxBodyBytes = maxBytes;
    l.maxRedirects = 5;
    return l;
}

}  // namespace

App2AppLayer::App2AppLayer() = default;
App2AppLayer::~App2AppLayer() = default;

App2AppLayer* App2AppLayer::create() {
    return engine::initAutoreleased(new (std::nothrow) App2AppLayer());
}

engine::Scene* App2AppLayer::createScene() {
    auto* scene = engine::Scene::create();
    if (auto* layer = create()) scene->addChild(layer);
    return scene;
}

void App2AppLayer::setFeedUrl(std::string url) { feedUrl() = std::move(url); }
const std::string& App2AppLayer::getFeedUrl() { return feedUrl(); }
void App2AppLayer::setTimeoutForTests(long totalMs) { testTimeoutMs = totalMs > 0 ? totalMs : 0; }

// The order matters: fit() reads visibleWidth, and baseSprite must exist before
// httpRequestApp2App(), because with a fresh cache that call can add the store-page button to
// baseSprite before init returns.
bool App2AppLayer::init() {
    if (!engine::Layer::init()) return false;
    visibleWidth = engine::Director::instance().getVisibleSize().width;
    buttonSize = fit(144);
    baseSprite = engine::Sprite::create();
    baseSprite->setTextureRect(engine::Rect(0, 0, buttonSize, buttonSize));
    baseSprite->setColor(engine::Color3::white());
    baseSprite->setOpacity(0);
    baseSprite->setPosition(0, 0);
    addChild(baseSprite, zOrderBase);
    httpRequestApp2App();
    return true;
}

float App2AppLayer::fit(float designLength) const {
    return UtilitiesView::getFitDisplaySize(designLength, visibleWidth);
}

// The stored time is a float with 24 significant bits, so a value between 2^30 and 2^31 seconds is
// rounded to a multiple of 128. It can therefore lie slightly after nowSecond; the negative age
// that results still counts as fresh.
bool App2AppLayer::isCacheFresh(float storedTime, int64_t nowSecond) {
    // A damaged value (not a number) reads as never stored; huge ones are
    // clamped so the subtraction below cannot overflow.
    if (std::isnan(storedTime)) storedTime = 0;
    const double limit = 1e15;
    const double t = std::trunc(std::clamp(double(storedTime), -limit, limit));
    return nowSecond - int64_t(t) < kCacheSeconds;
}

// A stale cache leads to a request and the button is built later by a callback. A fresh one is
// used on the spot, without asking the server for the feed; the icon is still requested.
void App2AppLayer::httpRequestApp2App() {
    if (!isCacheFresh(SaveData::loadFloat(keyTime), UtilitiesFunc::getNowSecond())) {
        httpRequestUrl();
        return;
    }
    std::string cached = SaveData::loadString(keyJson);
    if (UtilitiesFunc::compareString(cached, "")) addApp2DevloperMenu();
    else parseJson(std::move(cached));
}

void App2AppLayer::httpRequestUrl() {
    engine::HttpRequest request;
    request.url = getFeedUrl();
    request.limits = limits(kFeedTimeoutMs, kFeedMaxBytes);
    request.target = this;
    // The request holds this layer until the handler has run.
    request.handler = [this](const engine::HttpResponse& response) {
        httpApp2AppCallback(&engine::HttpClient::instance(), response);
    };
    engine::HttpClient::instance().send(std::move(request));
}

void App2AppLayer::httpApp2AppCallback(engine::HttpClient*, const engine::HttpResponse& response) {
    std::string body(response.body.begin(), response.body.end());
    // Text and time are stored before the text is examined, so an empty or unreadable answer also
    // holds for kCacheSeconds and leads to the store-page button until then.
    SaveData::saveString(keyJson, body);
    SaveData::saveFloat(keyTime, float(UtilitiesFunc::getNowSecond()));
    if (body.empty()) addApp2DevloperMenu();
    else parseJson(std::move(body));
}

void App2AppLayer::requestIcon(const std::string& url) {
    engine::HttpRequest request;
    request.url = url;
    request.limits = limits(kIconTimeoutMs, kIconMaxBytes);
    request.target = this;
    request.handler = [this](const engine::HttpResponse& response) {
        httpAppIconCallback(&engine::HttpClient::instance(), response);
    };
    engine::HttpClient::instance().send(std::move(request));
}

// A successful exchange is not yet a usable icon: addApp2AppMenu decodes the bytes and can still
// fall back to the store-page button.
void App2AppLayer::httpAppIconCallback(engine::HttpClient*, const engine::HttpResponse& response) {
    if (response.succeeded) addApp2AppMenu(response);
    else addApp2DevloperMenu();
}
