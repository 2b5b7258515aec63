// The Position game's screen: the board and the clock, the deal, and what
// the shared frame and result screen ask of this game.
#include "scenes/PlayPosition.h"

#include "engine/director.h"
#include "engine/services.h"
#include "scenes/RandomStreams.h"
#include "util/LocalizedString.h"
#include "util/UtilitiesFunc.h"
#include "util/UtilitiesView.h"

// Puts the sixteen cards, their tap targets and the clock on the screen, and sets up each run. One
// cell number, 4 * row + column, ties everything together: it indexes the sprite, button, picture,
// state and flag containers and is the offset in both node tags. startGame resets the numbers and
// deals before it starts the per-frame clock and the entry of the cards. The remaining methods
// hand the shared frame the board, a fresh scene, the rating, the percentile, the record flag and
// the share text.
engine::Scene* PlayPosition::createScene() { return createGameScene<PlayPosition>(); }

PlayPosition* PlayPosition::create() { return createGameScreen<PlayPosition>(); }

PlayPosition::PlayPosition() = default;

PlayPosition::~PlayPosition() = default;

engine::Sprite* PlayPosition::getCardSprite(int cell) const {
    return cell >= 0 && cell < kCardCount ? cardSprites[size_t(cell)] : nullptr;
}

engine::MenuItemSprite* PlayPosition::getCardButton(int cell) const {
    return cell >= 0 && cell < kCardCount ? cardButtons[size_t(cell)] : nullptr;
}

void PlayPosition::setPlayView() {
    const float W = displaySize.width, H = displaySize.height;
    const float ox = displayOrigin.x, oy = displayOrigin.y;
    const float banner = UtilitiesView::bannerAdHeight(true);
    const int c = int(fit(250));
    // A gap is an eighth of the width the cards leave, and each side margin half of what then
    // remains. With W = 1080 and c = 250, 80 is left, so g = 10 and m = 25.
    const int g = int((W - 4 * c) * 0.125f);
    const int m = int((W - 4 * c - 3 * g) * 0.5f);
    cardSize = c;

    for (int row = 0; row < 4; ++row) {
        for (int col = 0; col < 4; ++col) {
            const int cell = 4 * row + col;
            const float x = ox + m + col * (c + g) + c / 2;
            // Row 0 is the lowest row, just above the banner's height, and later rows go upwards.
            const float y = oy + banner + m + row * (c + g) + c / 2;

            auto* card = UtilitiesView::createResizeSprite(backFile, c, c, x, y);
            card->setOpacity(0);
            addChild(card, zOrderCard, tagCard + cell);
            cardSprites[size_t(cell)] = card;

            auto* item = engine::MenuItemSprite::create(
                UtilitiesView::createResizeSprite("btn_alpha.png", c, c),
                UtilitiesView::createResizeSprite("btn_alpha.png", c, c),
                [this](engine::Node* sender) { pushCard(sender); });
            item->setPosition(x, y);
            // Each button has a menu of its own because pushCard reads the cell from the tag of
            // the sender's parent, not from the item.
            auto* menu = engine::Menu::create(item);
            menu->setPosition(0, 0);
            menu->setFocusHome(true);
            addChild(menu, zOrderButton, tagButton + cell);
            cardButtons[size_t(cell)] = item;
        }
    }

    timerLabel = engine::Label::createWithTTF("", UtilitiesView::getCustomFont(), fit(120), engine::Size(),
                                              engine::TextHAlign::Center, engine::TextVAlign::Center);
    timerLabel->setTextColor(engine::Color4(255, 255, 255, 255));
    // The board is about as tall as the display is wide, so this is the middle of the space
    // between its top and the screen's, lowered a little.
    timerLabel->setPosition(W / 2, (banner + W + H) / 2 - fit(12));
    addChild(timerLabel, 0);
}

void PlayPosition::startGame() {
    resetNumbers();
    scheduleUpdate();
    intoCardView();
}

void PlayPosition::resetNumbers() {
    finished = 0;
    runIsRecord = false;
    clockSeconds = 0;
    elapsedTime = 0;
    if (timerLabel) timerLabel->setString(getFormatTime(0));

    // Position in this list is the picture number, which is what cardPictures holds for each cell.
    pictureFiles.clear();
    for (int i = 0; i < kPictureCount; ++i) pictureFiles.push_back(pictureFile(i));
    {
        engine::RandomStream stream(kPositionStream);
        cardPictures = dealPictures(engine::random32);
    }
    cardStates.assign(kCardCount, kFaceDown);
    turning.fill(false);
    rising.fill(false);
}

std::vector<engine::Sprite*> PlayPosition::boardCards() const {
    return std::vector<engine::Sprite*>(cardSprites.begin(), cardSprites.end());
}

engine::Scene* PlayPosition::createSameScene() const { return createScene(); }

int PlayPosition::getResultSakuraLevel(double score) const { return sakuraLevelForTime(float(score)); }

float PlayPosition::getResultScorePercent(float score) const { return scorePercentForTime(score); }

// The judgement that stored the record, not a second one on other numbers.
bool PlayPosition::isNewRecord() const { return runIsRecord; }

std::array<std::string, 4> PlayPosition::shareLines(float percent) const {
    // "12.34" becomes "12" and "34", two separate arguments, so the translation chooses what
    // stands between them. After a finished run elapsedTime is the capped score.
    std::vector<std::string> parts = UtilitiesFunc::split(getFormatTime(elapsedTime), ".");
    parts.resize(2);  // the text always holds one "."; keep two arguments whatever happens
    return {
        LocalizedString("PlayPositionShareText01", "PlayPositionShareText01"),
        LocalizedFormat("PlayPositionShareText02", "PlayPositionShareText02", "ss", parts[0].c_str(),
                        parts[1].c_str()),
        LocalizedFormat("PlayPositionShareText03", "PlayPositionShareText03", "d", double(percent) / 10.0),
        LocalizedString("PlayPositionShareText04", "PlayPositionShareText04"),
    };
}
