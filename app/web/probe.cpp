// What the browser tests read from the running game: the screen, its
// state, and where its buttons and cells are, in canvas points (origin
// bottom-left). Read only; the tests tap the canvas like a player.
#include <emscripten.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <set>
#include <string>

#include "app/GameApp.h"
#include "app/SceneQuery.h"
#include "engine/director.h"
#include "engine/focus.h"
#include "engine_backend/web.h"
#include "engine/label.h"
#include "engine/menu.h"
#include "engine/sprite.h"
#include "scenes/App2AppLayer.h"
#include "scenes/MainMenu.h"
#include "scenes/NotificationOption.h"
#include "scenes/ProgressScreen.h"
#include "scenes/GameScreen.h"

namespace {

std::string quoted(const std::string& s) {
    std::string out = "\"";
    for (unsigned char c : s) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += char(c);
        } else if (c < 0x20) {
            char esc[8];
            std::snprintf(esc, sizeof esc, "\\u%04x", c);
            out += esc;
        } else {
            out += char(c);
        }
    }
    return out + "\"";
}

std::string centre(const engine::Node* node) {
    if (!node) return "null";
    auto size = node->getContentSize();
    engine::Vec2 p = node->convertToWorldSpace({size.width / 2, size.height / 2});
    char text[64];
    std::snprintf(text, sizeof text, "[%.1f,%.1f]", p.x, p.y);
    return text;
}

template <class T>
std::string list(const std::vector<T>& values, std::string (*item)(const T&)) {
    std::string out = "[";
    for (size_t i = 0; i < values.size(); ++i) out += (i ? "," : "") + item(values[i]);
    return out + "]";
}

std::string number(const int& v) { return std::to_string(v); }

std::string screenName() {
    // A game reports its mode's screen, never a class it derives from.
    if (auto* game = sceneq::find<GameScreen>()) return game->mode().screenName;
    if (sceneq::find<NotificationOption>()) return "NotificationOption";
    if (sceneq::find<ProgressScreen>()) return "ProgressScreen";
    if (sceneq::find<MainMenu>()) return "MainMenu";
    return "";
}

std::string buttons() {
    std::string out = "[";
    bool first = true;
    for (auto* n : sceneq::findAll([](engine::Node* n) { return dynamic_cast<engine::MenuItemSprite*>(n) != nullptr; })) {
        auto* item = static_cast<engine::MenuItemSprite*>(n);
        if (!item->normalImage() || !item->isVisibleInTree() || !sceneq::isShown(item)) continue;
        int menuOpacity = item->getParent() ? item->getParent()->getOpacity() : 255;
        out += std::string(first ? "" : ",") + "{\"image\":" + quoted(item->normalImage()->textureFile()) +
               ",\"name\":" + quoted(item->getName()) + ",\"at\":" + centre(item) +
               ",\"opacity\":" + std::to_string(menuOpacity) + "}";
        first = false;
    }
    return out + "]";
}

// The picture files the running scene shows, each once. A sprite whose
// picture could not be made into a texture has none, and is not here.
std::string pictureFiles() {
    std::set<std::string> files;
    for (auto* n : sceneq::findAll([](engine::Node* n) { return dynamic_cast<engine::Sprite*>(n) != nullptr; })) {
        auto* sprite = static_cast<engine::Sprite*>(n);
        if (sceneq::isShown(sprite) && !sprite->textureFile().empty()) files.insert(sprite->textureFile());
    }
    std::string out = "[";
    for (const auto& f : files) out += (out.size() > 1 ? "," : "") + quoted(f);
    return out + "]";
}

std::string texts() {
    std::string out = "[";
    bool first = true;
    for (auto* n : sceneq::findAll([](engine::Node* n) { return dynamic_cast<engine::Label*>(n) != nullptr; })) {
        auto* label = static_cast<engine::Label*>(n);
        if (!sceneq::isShown(label)) continue;
        out += std::string(first ? "" : ",") + quoted(label->getString());
        first = false;
    }
    return out + "]";
}

// The promotion button's pictures: the store-page art or a fetched icon.
std::string promotion() {
    auto* layer = sceneq::find<App2AppLayer>();
    if (!layer || !layer->hasButton()) return "";
    std::string out = ",\"promotion\":[";
    bool first = true;
    std::function<void(engine::Node*)> walk = [&](engine::Node* n) {
        if (auto* sprite = dynamic_cast<engine::Sprite*>(n); sprite && sceneq::isShown(sprite)) {
            out += std::string(first ? "" : ",") + quoted(sprite->textureFile());
            first = false;
        }
        for (auto* c : n->getChildren()) walk(c);
    };
    walk(layer);
    return out + "]";
}

// The control under the focus ring (keys, a gamepad), and whether the ring shows.
std::string focused() {
    auto* scene = engine::Director::instance().getRunningScene();
    engine::Node* node = keyboardFocus().focused(scene);
    if (!node) return "null";
    auto* item = dynamic_cast<engine::MenuItemSprite*>(node);
    const std::string image = item && item->normalImage() ? item->normalImage()->textureFile() : "slider";
    return "{\"image\":" + quoted(image) + ",\"name\":" + quoted(node->getName()) + ",\"at\":" + centre(node) +
           ",\"ring\":" + (keyboardFocus().ringShown(scene) ? "true" : "false") + "}";
}

// What the running game's mode reports of its state, and its cells' centres.
std::string gameDetails() {
    auto* game = sceneq::find<GameScreen>();
    if (!game || !game->mode().probe) return "";
    const ProbeState state = game->mode().probe(*game);
    std::string out;
    for (const auto& [name, value] : state.numbers) out += ",\"" + name + "\":" + std::to_string(value);
    for (const auto& [name, value] : state.flags) out += ",\"" + name + "\":" + (value ? "true" : "false");
    for (const auto& [name, values] : state.lists) out += ",\"" + name + "\":" + list(values, number);
    if (!state.cells.empty()) {
        std::string cells = "[";
        for (size_t c = 0; c < state.cells.size(); ++c) cells += (c ? "," : "") + centre(state.cells[c]);
        out += ",\"cells\":" + cells + "]";
    }
    return out;
}

// The reminder screen's time slider: its thumb's centre and its value.
std::string sliderDetails() {
    auto* option = sceneq::find<NotificationOption>();
    if (!option || !option->getTimeSlider()) return "";
    auto* slider = option->getTimeSlider();
    return ",\"slider\":{\"thumb\":" + centre(slider->thumb()) + ",\"value\":" +
           std::to_string(int(slider->getValue())) + "}";
}

}  // namespace

extern "C" const char* brindle_probe() {
    static std::string json;
    auto& director = engine::Director::instance();
    json = "{\"screen\":" + quoted(screenName()) +
           ",\"transitioning\":" + (director.isTransitioning() ? "true" : "false") +
           ",\"frames\":" + std::to_string(director.frameCount()) +
           ",\"drawn\":" + std::to_string(director.framesDrawn()) +
           ",\"pendingCommit\":" + (NotificationOption::getPendingChoice() ? "true" : "false") +
           ",\"focused\":" + focused() + ",\"buttons\":" + buttons() + ",\"texts\":" + texts() +
           ",\"shownPictures\":" + pictureFiles() + gameDetails() + promotion() + sliderDetails() + "}";
    return json.c_str();
}

// Milliseconds per whole frame of the running scene (bench/web_run).
extern "C" double brindle_time_whole_frames(int count) { return engine::backend::web::timeWholeFrames(count); }

// For the browser suite only (the page itself reads no pixels back): how
// many pixels of the canvas as the last frame left it differ from a whole
// redraw of the same state; -1 when the last frame was drawn whole, -2
// when the canvas cannot be read.
extern "C" EMSCRIPTEN_KEEPALIVE int brindle_partial_frame_difference() {
    auto& director = engine::Director::instance();
    auto* view = director.getView();
    if (!view) return -2;
    if (director.repaintedAreas().empty()) return -1;
    engine::Image partial, whole;
    if (!view->renderer().readPixels(partial)) return -2;
    director.drawFrame();
    if (!view->renderer().readPixels(whole) || whole.rgba.size() != partial.rgba.size()) return -2;
    int differing = 0;
    size_t compared = 0;
    for (size_t i = 0; i < whole.rgba.size(); i += 4, ++compared)
        if (std::memcmp(&whole.rgba[i], &partial.rgba[i], 3) != 0) ++differing;
    // A comparison that skipped pixels would pass for any picture.
    if (compared == 0 || compared != size_t(whole.width) * size_t(whole.height)) return -2;
    return differing;
}
