// The Position game's play: the clock, taps, card flips, the found-pair
// pulse and the end of a run.
#include "engine/action.h"
#include "scenes/PlayPosition.h"
#include "util/SaveData.h"
#include "util/UtilitiesFunc.h"

void PlayPosition::update(float dt) {
    clockSeconds += dt;
    elapsedTime = float(clockSeconds);
    if (timerLabel) timerLabel->setString(getFormatTime(elapsedTime));
}

bool PlayPosition::canTurn(const std::vector<int>& cells) const {
    // A second flip on a turning card would fight the first over its
    // picture and its state.
    for (int cell : cells)
        if (turning[size_t(cell)]) return false;
    return true;
}

void PlayPosition::pushCard(engine::Node* sender) {
    if (finished) return;
    auto* menu = sender ? sender->getParent() : nullptr;
    if (!menu) return;
    const int cell = menu->getTag() - tagButton;
    if (cell < 0 || cell >= int(cardStates.size()) || cell >= kCardCount) return;

    const int state = cardStates[size_t(cell)];
    if (state == 2) {
        UtilitiesFunc::playSe("se_click.mp3", seEnabled);
        return;
    }
    if (!canTurn({cell})) return;
    if (state == 1) {
        UtilitiesFunc::playSe("se_click.mp3", seEnabled);
        turnCard(cell);
        return;
    }

    std::vector<int> up;
    int risingCount = 0;
    for (int i = 0; i < kCardCount; ++i) {
        if (cardStates[size_t(i)] == 1) up.push_back(i);
        if (rising[size_t(i)]) ++risingCount;
    }
    // A card turning up counts as up only at its middle. Two quick taps may
    // both turn up uncompared; anything more would leave three cards up,
    // except a tap that pairs with the one card already up.
    const bool pairsWithUp = up.size() == 1 && cardPictures[size_t(up[0])] == cardPictures[size_t(cell)];
    if (risingCount > 0 && int(up.size()) + risingCount >= 2 && !pairsWithUp) return;
    if (up.size() >= 2 && !canTurn(up)) return;

    UtilitiesFunc::playSe("se_click.mp3", seEnabled);
    if (up.empty()) {
        turnCard(cell);
    } else if (up.size() == 1) {
        const int u = up[0];
        if (cardPictures[size_t(u)] == cardPictures[size_t(cell)]) {
            cardStates[size_t(u)] = 2;
            cardStates[size_t(cell)] = 2;
            setCardImage(cardSprites[size_t(cell)], pictureFiles[size_t(cardPictures[size_t(cell)])]);
            pairCardAction01(cardSprites[size_t(u)]);
            pairCardAction01(cardSprites[size_t(cell)]);
        } else {
            turnCard(cell);
        }
    } else {
        turnCard(cell);
        for (int u : up) turnCard(u);
    }

    for (int s : cardStates)
        if (s != 2) return;
    endRun();
}

void PlayPosition::turnCard(int cell) { flipCardAction01(cardSprites[size_t(cell)]); }

void PlayPosition::setCardImage(engine::Sprite* card, const std::string& file) {
    card->setTexture(file);
    // The card keeps its cell's size whatever the picture's own size.
    card->setContentSize(engine::Size(float(cardSize), float(cardSize)));
}

void PlayPosition::flipCardAction01(engine::Node* card) {
    const int cell = card->getTag() - tagCard;
    if (cell < 0 || cell >= kCardCount) return;
    turning[size_t(cell)] = true;
    rising[size_t(cell)] = cardStates[size_t(cell)] == 0;
    const FlipAngles a = flipAngles(cell % 4);
    card->runAction(engine::Sequence::create({
        engine::OrbitFlip::create(flipTime, 0, a.firstDelta),
        engine::CallFunc::create([this](engine::Node* n) { flipCardAction02(n); }),
    }));
}

void PlayPosition::flipCardAction02(engine::Node* card) {
    const int cell = card->getTag() - tagCard;
    if (cell < 0 || cell >= kCardCount) return;
    auto* sprite = cardSprites[size_t(cell)];
    int& state = cardStates[size_t(cell)];
    if (state == 1) {
        state = 0;
        setCardImage(sprite, backFile);
    } else if (state == 0) {
        state = 1;
        setCardImage(sprite, pictureFiles[size_t(cardPictures[size_t(cell)])]);
    }
    rising[size_t(cell)] = false;
    const FlipAngles a = flipAngles(cell % 4);
    card->runAction(engine::Sequence::create({
        engine::OrbitFlip::create(flipTime, a.secondStart, a.secondDelta),
        engine::CallFunc::create([this](engine::Node* n) { flipDoneAction(n); }),
    }));
}

void PlayPosition::flipDoneAction(engine::Node* card) {
    const int cell = card->getTag() - tagCard;
    if (cell >= 0 && cell < kCardCount) turning[size_t(cell)] = false;
}

void PlayPosition::pairCardAction01(engine::Node* card) {
    card->runAction(engine::Sequence::create({
        engine::ScaleTo::create(pairTime, 1.2f),
        engine::CallFunc::create([this](engine::Node* n) { pairCardAction02(n); }),
    }));
}

void PlayPosition::pairCardAction02(engine::Node* card) { card->runAction(engine::ScaleTo::create(pairTime, 1.0f)); }

void PlayPosition::endRun() {
    UtilitiesFunc::playSe("se_ok.mp3", seEnabled);
    unscheduleUpdate();
    finished = 1;
    const RunResult r = finishRun(elapsedTime, SaveData::loadInt(kKeyPBestTime));
    if (r.newBest) SaveData::saveInt(kKeyPBestTime, r.storedBest);
    elapsedTime = r.score;
    bestSeconds = r.best;
    resultScore = r.score;
    resultBest = r.best;
    scoreStep = r.step;
    scoreCount = 0;
    sakuraLevel = r.sakura;
    showResultView();
}
