// The Matrix game's screen: the matrix with its marks and labels, and what
// the shared frame and result screen ask of this game.
#include "scenes/PlayMatrix.h"

#include "util/LocalizedString.h"
#include "util/UtilitiesView.h"

// Builds the five by five board of the Matrix game and answers what the shared game frame asks of
// it. For each cell setPlayView creates a card, a right and a wrong mark and a transparent button,
// all filed under the index 5 * row + col that the rules and the tap handling use as well.
// preloadTextures must have run before startGame, because the first stage puts those textures on
// the cards. startGame then resets the run's counters and enters the stage cycle.
engine::Scene* PlayMatrix::createScene() { return createGameScene<PlayMatrix>(); }

PlayMatrix* PlayMatrix::create() { return createGameScreen<PlayMatrix>(); }

PlayMatrix::PlayMatrix() : GameScreen("matrix") {}

PlayMatrix::~PlayMatrix() = default;

namespace {
// Turns a cell number into a pointer without reading outside the array: with N = 25, both -1 and
// 25 give null, so callers have to check the result.
template <class T, size_t N>
T* cellOf(const std::array<T*, N>& list, int cell) {
    return cell >= 0 && cell < int(N) ? list[size_t(cell)] : nullptr;
}
}  // namespace

engine::Sprite* PlayMatrix::getCellSprite(int cell) const { return cellOf(cardSprites, cell); }
engine::Sprite* PlayMatrix::getOkSprite(int cell) const { return cellOf(okSprites, cell); }
engine::Sprite* PlayMatrix::getNgSprite(int cell) const { return cellOf(ngSprites, cell); }
engine::MenuItemSprite* PlayMatrix::getCellButton(int cell) const { return cellOf(cellButtons, cell); }

void PlayMatrix::preloadTextures() {
    noneTexture = engine::TextureCache::instance().addImage("btn_matrix5_none.png");
    rabbitTexture = engine::TextureCache::instance().addImage("btn_matrix5_rabbit.png");
}

void PlayMatrix::setPlayView() {
    const float W = displaySize.width, H = displaySize.height;
    const float ox = displayOrigin.x, oy = displayOrigin.y;
    const float banner = UtilitiesView::bannerAdHeight(true);
    const int c = int(fit(210));
    // A tenth of the spare width becomes the gap, and the margins share what four gaps leave. With
    // W = 1080 and c = 210, 30 are spare: g is 3, m is 9, and 9 + 1050 + 12 + 9 is 1080 again.
    const int g = int((W - 5 * c) / 10);
    const int m = int((W - 5 * c - 4 * g) * 0.5f);
    // setCellTexture restores this size after every image change, so it must be set before the
    // first stage.
    cardSize = c;

    for (int row = 0; row < 5; ++row) {
        for (int col = 0; col < 5; ++col) {
            const int cell = 5 * row + col;
            const float x = ox + m + col * (c + g) + c / 2;
            // Row 0 lies just above the banner and higher rows go up the screen.
            const float y = oy + banner + m + row * (c + g) + c / 2;

            auto* sprite = UtilitiesView::createResizeSprite("btn_matrix5_none.png", c, c, x, y);
            sprite->setOpacity(0);
            addChild(sprite, zOrderCard, tagCard + cell);
            cardSprites[size_t(cell)] = sprite;

            auto* ok = UtilitiesView::createResizeSprite("bg_matrix5_ok.png", c, c, x, y);
            // Hidden rather than transparent, because endRun uses visibility to decide which marks
            // to fade in.
            ok->setVisible(false);
            addChild(ok, zOrderMark);
            okSprites[size_t(cell)] = ok;
            auto* ng = UtilitiesView::createResizeSprite("bg_matrix5_ng.png", c, c, x, y);
            ng->setVisible(false);
            addChild(ng, zOrderMark);
            ngSprites[size_t(cell)] = ng;

            auto* item = engine::MenuItemSprite::create(
                UtilitiesView::createResizeSprite("btn_alpha.png", c, c),
                UtilitiesView::createResizeSprite("btn_alpha.png", c, c),
                [this](engine::Node* sender) { pushCard(sender); });
            // pushCard reads the cell number from the item's own tag; the menu around it carries a
            // different one, tagButton + cell.
            item->setTag(cell);
            item->setPosition(x, y);
            auto* menu = engine::Menu::create(item);
            menu->setPosition(0, 0);
            menu->setFocusHome(true);
            addChild(menu, zOrderButton, tagButton + cell);
            cellButtons[size_t(cell)] = item;
        }
    }

    // The board takes a square of side W above the banner, so this is halfway between its top and
    // the screen's top: 1550 for W = 1080, H = 1920 and a banner of 100.
    const float middle = (banner + W + H) / 2;
    const engine::Color4 white(255, 255, 255, 255);
    infoScoreLabel = engine::Label::createWithTTF(
        LocalizedFormat("PlayMatrixInfoScore", "PlayMatrixInfoScore", "i", 0), UtilitiesView::getCustomFont(),
        fit(108), engine::Size(), engine::TextHAlign::Center, engine::TextVAlign::Center);
    infoScoreLabel->setTextColor(white);
    infoScoreLabel->setPosition(W / 2, middle + fit(24) * H / W);
    addChild(infoScoreLabel, 0);

    tipLabel = engine::Label::createWithTTF("", UtilitiesView::getCustomFont(), fit(81), engine::Size(),
                                            engine::TextHAlign::Center, engine::TextVAlign::Center);
    tipLabel->setTextColor(white);
    tipLabel->setPosition(W / 2, middle - fit(54) * H / W);
    addChild(tipLabel, 0);

    buildInfoBand(engine::Color3(73, 52, 146));
}

void PlayMatrix::startGame() {
    intoCardView();
    // Must be 0 before startNewStage, which then lays the cards out plain instead of turning them
    // over.
    score = 0;
    rabbitCount = kFirstRabbits;
    clearedCount = 0;
    startNewStage();
}

std::vector<engine::Sprite*> PlayMatrix::boardCards() const {
    return std::vector<engine::Sprite*>(cardSprites.begin(), cardSprites.end());
}

float PlayMatrix::getResultScorePercent(float score) const { return scorePercentForScore(score); }

// percent arrives in tenths: a score of 75 rates 501 and is passed on as 50.1. result.length holds
// the rabbit count of the last cleared stage, as set by endRun.
std::array<std::string, 4> PlayMatrix::shareLines(const RunResult& result, float percent) const {
    return {
        LocalizedFormat("PlayMatrixShareText01", "PlayMatrixShareText01", "i", int(result.score)),
        LocalizedFormat("PlayMatrixShareText02", "PlayMatrixShareText02", "i", result.length),
        LocalizedFormat("PlayMatrixShareText03", "PlayMatrixShareText03", "d", double(percent) / 10.0),
        LocalizedString("PlayMatrixShareText04", "PlayMatrixShareText04"),
    };
}
