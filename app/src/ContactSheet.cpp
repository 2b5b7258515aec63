// Renders the contact sheet offscreen through the real engine and factories.
#include "app/ContactSheet.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <vector>

#include "engine/label.h"
#include "engine_backend/backend.h"
#include "util/UtilitiesView.h"

namespace {

constexpr int kCell = 200;     // points per cell, square
constexpr int kColumns = 10;
constexpr int kCaption = 28;   // caption strip under each picture

// One cell of the sheet. The picture is held as a function, so listing the entries creates no
// nodes; runContactSheet calls it only after the offscreen view is in place.
struct Entry {
    std::string caption;
    std::function<engine::Node*(float size)> make;  // a node that fits size x size, centred at its position
};

// Scales a node evenly until its longer side equals size, and returns the same node. A 400x200
// picture at scale 1 with size 160 has extent 400 and k 0.4, so it becomes 160x80. Taking the
// absolute scale for measuring lets a mirrored node keep its negative sign. A node with no extent
// is left as it is, which avoids dividing by zero.
engine::Node* fitted(engine::Node* node, float size) {
    auto s = node->getContentSize();
    float extent = std::max(s.width * std::fabs(node->getScaleX()), s.height * std::fabs(node->getScaleY()));
    if (extent > 0) {
        float k = size / extent;
        node->setScale(node->getScaleX() * k, node->getScaleY() * k);
    }
    return node;
}

// Lists the manifest's images in file order, then the factory products. If the manifest cannot be
// opened, the loop does not run and only the factory entries remain.
std::vector<Entry> entries(const std::string& assetsDir) {
    std::vector<Entry> out;
    std::ifstream manifest(assetsDir + "/MANIFEST");
    std::string name;
    while (std::getline(manifest, name)) {
        // Lines that do not end in .png get no cell. The length test comes first to keep size() -
        // 4 from wrapping around on short or blank lines.
        if (name.size() < 4 || name.compare(name.size() - 4, 4, ".png") != 0) continue;
        // name is captured by value because the next getline overwrites it before the function
        // runs.
        out.push_back({name, [name](float size) { return fitted(engine::Sprite::create(name), size); }});
    }
    const engine::Color3 panel(220, 233, 236);
    out.push_back({"factory: rounded panel", [panel](float size) {
                       return UtilitiesView::createRoundSprite(panel, size, size * 0.4f, size * 0.08f);
                   }});
    out.push_back({"factory: pressed button", [](float size) {
                       auto* s = UtilitiesView::createResizeSprite("btn_play.png", size * 0.8f, size * 0.8f);
                       UtilitiesView::setButtonPress(s);
                       return s;
                   }});
    out.push_back({"factory: solid sprite", [](float size) {
                       return UtilitiesView::createResizeSprite(UtilitiesView::getTextColorB(), size * 0.8f, size * 0.5f);
                   }});
    // The offset goes on the background inside a holder, because runContactSheet sets the position
    // of the node it receives and would overwrite an offset made there.
    out.push_back({"factory: background", [](float size) {
                       auto* g = UtilitiesView::getBackgroundSprite(size, size);
                       g->setPosition(-size / 2, -size / 2);
                       auto* holder = engine::Node::create();
                       holder->addChild(g);
                       return holder;
                   }});
    out.push_back({"factory: digits 2026", [](float size) {
                       auto* row = engine::Node::create();
                       const int digits[4] = {2, 0, 2, 6};
                       // Four equal columns around the centre: at size 160, w is 40 and the digits
                       // sit at x -60, -20, 20 and 60, each 60 high.
                       float w = size / 4;
                       for (int i = 0; i < 4; ++i) {
                           auto* d = UtilitiesView::createResizeSprite(UtilitiesView::getNumberM(digits[i]), w, w * 1.5f);
                           d->setPosition(-size / 2 + w * (i + 0.5f), 0);
                           row->addChild(d);
                       }
                       return row;
                   }});
    for (int level = 1; level <= 6; ++level)
        out.push_back({"factory: blossom " + std::to_string(level), [level](float size) {
                           return fitted(engine::Sprite::create(UtilitiesView::getSakuraM(level)), size);
                       }});
    return out;
}

}  // namespace

// Works on a copy of the configuration, so forcing headless does not reach the caller. Video
// starts before the services and stops after them. Returns 0 only when the picture was written,
// otherwise 1.
int runContactSheet(const std::string& outFile, const RuntimeConfig& baseConfig) {
    RuntimeConfig config = baseConfig;
    config.headless = true;
    if (!engine::backend::initVideo(true)) {
        std::fprintf(stderr, "brindlecap: cannot start the offscreen renderer\n");
        return 1;
    }
    // A service that could not be had is reported, and the sheet is still drawn without it.
    for (const auto& problem : installDesktopServices(config)) std::fprintf(stderr, "brindlecap: %s\n", problem.c_str());
    auto list = entries(config.assetsDir);
    // Rounds up so that a partly filled last row gets its full height: 23 entries make 3 rows, and
    // the sheet is then 2000 wide and 684 high.
    int rows = int((list.size() + kColumns - 1) / kColumns);
    int width = kColumns * kCell, height = rows * (kCell + kCaption);
    auto& director = engine::Director::instance();
    director.setView(engine::backend::makeOffscreenView(width, height));
    director.setContentScaleFactor(1.0f);

    auto* scene = engine::Scene::create();
    auto* back = engine::LayerGradient::create(engine::Color4(84, 105, 173, 255), engine::Color4(96, 118, 183, 255), {0, -1});
    scene->addChild(back);
    for (size_t i = 0; i < list.size(); ++i) {
        int col = int(i) % kColumns, row = int(i) / kColumns;
        float cx = col * kCell + kCell / 2.0f;
        // y grows upwards, so rows are counted down from the sheet's top edge to put the first
        // entry at the top left.
        float top = height - row * (kCell + kCaption);
        // Pictures get 80 percent of the cell, 160 points, which leaves a margin of 20 on each
        // side. A null node leaves the cell blank, but its caption is still added.
        if (auto* node = list[i].make(kCell * 0.8f)) {
            node->setPosition(cx, top - kCell / 2.0f);
            scene->addChild(node);
        }
        auto* caption = engine::Label::createWithTTF(list[i].caption, UtilitiesView::getCustomFont(), 15,
                                                     engine::Size(kCell - 8, kCaption), engine::TextHAlign::Center,
                                                     engine::TextVAlign::Center);
        // The strip's middle is 214 points below the row's top; the extra 4 lifts the text to 210,
        // a little nearer its picture.
        caption->setPosition(cx, top - kCell - kCaption / 2.0f + 4);
        scene->addChild(caption);
    }
    director.runWithScene(scene);
    // No main loop runs here, so this single frame has to be drawn by hand before the pixels are
    // read back.
    director.drawFrame();
    engine::Image image;
    // The file is written only if the read-back succeeded; either failure leads to the same
    // message and exit status 1.
    bool ok = director.getView()->renderer().readPixels(image) && engine::writeImageFile(image, outFile);
    if (ok) std::printf("contact sheet: %zu pictures in %s\n", list.size(), outFile.c_str());
    else std::fprintf(stderr, "brindlecap: could not write %s\n", outFile.c_str());
    // The scenes go while the renderer still exists, so this call has to stay ahead of
    // shutdownVideo.
    shutdownDesktopServices();
    engine::backend::shutdownVideo();
    return ok ? 0 : 1;
}
