// Feeds arbitrary bytes to the JSON reader and, for every document it takes,
// runs the promotion feed choice the way the layer does: records, the two
// filters, the weighted pick and the icon address. Each step's promise is
// checked; a broken one aborts.
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/json.h"
#include "scenes/App2AppLayer.h"
#include "util/ShownText.h"

namespace {

void require(bool ok) {
    if (!ok) std::abort();
}

size_t codePoints(const std::string& s) {
    size_t n = 0;
    for (char c : s) n += (static_cast<unsigned char>(c) & 0xc0) != 0x80;
    return n;
}

bool isWebAddress(const std::string& url) {
    std::string head;
    for (char c : url.substr(0, 8)) head += char(std::tolower(static_cast<unsigned char>(c)));
    return head.rfind("http://", 0) == 0 || head.rfind("https://", 0) == 0;
}

// Every typed read on a value of any kind must give a value or the default.
void readEverything(const engine::JsonValue& v, int depth) {
    if (depth > 8) return;
    (void)v.getString("k", "d");
    (void)v.getInt("k", 7);
    require(v.isArray() || v.size() == 0);
    require(v.at(v.size()).isMissing());
    for (size_t i = 0; i < v.size() && i < 16; ++i) readEverything(v.at(i), depth + 1);
    readEverything(v.child("app_info"), depth + 1);
}

}  // namespace

// Only the pure rules of the layer's feed file are exercised; the members
// that build buttons or start requests live in the node-bound part of the
// same file and must never run here.
void App2AppLayer::addApp2DevloperMenu() { std::abort(); }
void App2AppLayer::requestIcon(const std::string&) { std::abort(); }
std::string SaveData::loadString(const char*) { std::abort(); }
namespace engine {
uint32_t random32() { std::abort(); }
}  // namespace engine

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4) return 0;
    // The first four bytes are the random draw, the rest is the feed text.
    const uint32_t draw = uint32_t(data[0]) | uint32_t(data[1]) << 8 | uint32_t(data[2]) << 16 |
                          uint32_t(data[3]) << 24;
    const std::string text(reinterpret_cast<const char*>(data) + 4, size - 4);

    auto doc = engine::JsonDocument::parse(text);
    if (!doc) return 0;
    const engine::JsonValue root = doc->root();
    readEverything(root, 0);
    if (root.getInt("enable") == 0) return 0;

    auto items = App2AppLayer::readItems(root);
    require(items.size() == root.child("app_info").size());
    // What may be shown is cut to what a screen holds.
    for (const auto& item : items)
        for (const std::string* text : {&item.appTitle, &item.appDesc, &item.badgeTitle})
            require(codePoints(*text) <= kMaxShownCodePoints);
    size_t before = items.size();
    bool removed = App2AppLayer::removeFirst(items, &App2AppLayer::App2AppItems::googlePlay,
                                             App2AppLayer::kOwnPackage);
    require(items.size() == before - (removed ? 1 : 0));
    // The last shown icon: use the first record's, as a stored one would match.
    if (!items.empty()) {
        std::string last = items.front().iconImage;
        require(App2AppLayer::removeFirst(items, &App2AppLayer::App2AppItems::iconImage, last));
    }
    if (items.empty()) return 0;

    size_t chosen = App2AppLayer::chooseWeighted(items, draw);
    require(chosen < items.size());
    auto url = App2AppLayer::iconUrl(root.getString("app_icon_domain"), items[chosen].iconImage,
                                     root.getString("app_icon_ext"));
    if (url) require(isWebAddress(*url));
    return 0;
}
