// The Order game's screen: factories, the board of moon cells with their
// marks and invisible buttons, the level and tip labels, the start hook.
#include "scenes/PlayOrder.h"

#include "util/LocalizedString.h"
#include "util/UtilitiesView.h"

// Lays out the four by four board of the Order game and connects it to the shared game frame.
// setPlayView gives each cell a moon, a right and a wrong mark and a transparent button that calls
// pushCard; the index 4 * row + column ties them together. startGame relies on both the sprites
// and the preloaded textures, since resetSelected puts the moon on the cells and writes to the
// level label before the first level is announced.
PlayOrder* PlayOrder::create() { return createGameScreen<PlayOrder>(); }

engine::Scene* PlayOrder::createScene() { return createGameScene<PlayOrder>(); }

void PlayOrder::preloadTextures() {
    auto& cache = engine::TextureCache::instance();
    moonTexture = cache.addImage("bg_order_moon.png");
    sunTexture = cache.addImage("bg_order_sun.png");
}

void PlayOrder::setPlayView() {
    const float W = displaySize.width, H = displaySize.height;
    const float ox = displayOrigin.x, oy = displayOrigin.y;
    const float banner = UtilitiesView::bannerAdHeight(true);

    // Outer margins equal up to rounding, three equal gaps; the bottom row
    // starts one margin above the banner.
    cardSize = int(fit(250));
    // An eighth of the spare width becomes the gap, and half of what three gaps leave becomes the
    // margin. With W = 1080 and cells of 250, 80 are spare: gap 10, margin 25, and 25 + 1000 + 30
    // + 25 is 1080.
    const int rest = int(W) - 4 * cardSize;
    const int gap = int(float(rest) * 0.125f);
    // Rounds down, so an odd remainder shows up as one extra unit at the right: 81 spare still
    // gives a margin of 25.
    const int margin = int(float(rest - 3 * gap) * 0.5f);
    const float side = float(cardSize);

    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 4; ++column) {
            const int i = 4 * row + column;
            // Yields the cell's centre. With the numbers above, column 0 is at 150 and column 3 at
            // 930, both 150 from their edge.
            const float x = float(cardSize / 2 + column * gap + margin + column * cardSize) + ox;
            // Rows count upwards from the banner, so cell 0 is at the bottom left and cell 15 at
            // the top right.
            const float y = float(cardSize / 2 + row * gap + margin + row * cardSize) + banner + oy;

            moonSprites[size_t(i)] = UtilitiesView::createResizeSprite("bg_order_moon.png", side, side, x, y);
            moonSprites[size_t(i)]->setOpacity(0);
            addChild(moonSprites[size_t(i)], zOrderCard);

            okSprites[size_t(i)] = UtilitiesView::createResizeSprite("bg_order_ok.png", side, side, x, y);
            okSprites[size_t(i)]->setVisible(false);
            addChild(okSprites[size_t(i)], zOrderMark);
            ngSprites[size_t(i)] = UtilitiesView::createResizeSprite("bg_order_ng.png", side, side, x, y);
            ngSprites[size_t(i)]->setVisible(false);
            addChild(ngSprites[size_t(i)], zOrderMark);

            auto* item = UtilitiesView::createMenuItemSprite("btn_alpha.png", side, side,
                                                             [this](engine::Node* s) { pushCard(s); });
            item->setPosition(x, y);
            auto* menu = engine::Menu::create(item);
            menu->setPosition(0, 0);
            menu->setFocusHome(true);
            // The cell number is stored in the menu's tag, not the item's; pushCard gets it back
            // by subtracting tagCard from the tag of the sender's parent.
            addChild(menu, zOrderButton, tagCard + i);
        }
    }

    const engine::Color4 white(255, 255, 255, 255);
    // Halfway between the top of the board's square and the top of the screen; the two labels sit
    // just above and below this height.
    const float labelsY = (banner + W + H) / 2;
    levelLabel = engine::Label::createWithTTF(
        LocalizedFormat("PlayOrderInfoLevel", "PlayOrderInfoLevel", "i", 1), UtilitiesView::getCustomFont(),
        fit(108), engine::Size(), engine::TextHAlign::Center, engine::TextVAlign::Center);
    levelLabel->setTextColor(white);
    levelLabel->setPosition(W / 2, labelsY + fit(24) * H / W);
    addChild(levelLabel);

    tipLabel = engine::Label::createWithTTF("", UtilitiesView::getCustomFont(), fit(81), engine::Size(),
                                            engine::TextHAlign::Center, engine::TextVAlign::Center);
    tipLabel->setTextColor(white);
    tipLabel->setPosition(W / 2, labelsY - fit(54) * H / W);
    addChild(tipLabel);

    buildInfoBand(engine::Color3::white());
}

std::vector<engine::Sprite*> PlayOrder::boardCards() const {
    // Copies the pointers, not the sprites, so the frame works on the very cells shown on the
    // board.
    return std::vector<engine::Sprite*>(moonSprites.begin(), moonSprites.end());
}

void PlayOrder::startGame() {
    intoCardView();
    // resetSelected adds one, so the run opens at level 1. It also sets orderLength, which
    // showStartInfo reads, so the two calls can't be swapped.
    level = 0;
    resetSelected();
    showStartInfo();
}

float PlayOrder::getResultScorePercent(float score) const { return scorePercentForLevel(score); }

// percent is in tenths, so 655 is passed to the text as 65.5.
std::array<std::string, 4> PlayOrder::shareLines(const RunResult& result, float percent) const {
    return {
        LocalizedFormat("PlayOrderShareText01", "PlayOrderShareText01", "i", int(result.score)),
        LocalizedFormat("PlayOrderShareText02", "PlayOrderShareText02", "i", result.length),
        LocalizedFormat("PlayOrderShareText03", "PlayOrderShareText03", "d", double(percent) / 10.0),
        LocalizedString("PlayOrderShareText04", "PlayOrderShareText04"),
    };
}
