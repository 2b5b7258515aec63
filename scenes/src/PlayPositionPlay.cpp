// The Position game's play: the clock, taps, card flips, the found-pair
// pulse and the end of a run.
#include "engine/action.h"
#include "scenes/PlayPosition.h"
#include "util/SaveData.h"
#include "util/UtilitiesFunc.h"

// Runs a game from tap to result. Each frame adds to the clock; a tap goes to judgePositionTap,
// whose answer says which cards turn, which card is matched and whether the board is cleared. A
// flip is a chain of two half turns, with the card's state and picture changing between them,
// while turning and rising tell the judgement what is still moving. The tap that clears the board
// calls endRun, which stops the clock, settles the record and opens the result.
void PlayPosition::update(float dt) {
    clockSeconds += dt;
    elapsedTime = float(clockSeconds);
    if (timerLabel) timerLabel->setString(getFormatTime(elapsedTime));
}

void PlayPosition::pushCard(engine::Node* sender) {
    auto* menu = sender ? sender->getParent() : nullptr;
    if (!menu) return;
    const int cell = menu->getTag() - tagButton;
    const Tap tap = judgePositionTap(Cards{cardPictures, cardStates, turning, rising, finished != 0}, cell);
    if (!tap.click) return;

    UtilitiesFunc::playSe("se_click.mp3", seEnabled);
    for (int c : tap.flips) turnCard(c);
    // A negative pairedWith means no match; a board can only be cleared by a tap that also makes a
    // pair.
    if (tap.pairedWith < 0) return;
    // Matched at once: the tapped card shows its picture without a flip.
    cardStates[size_t(tap.pairedWith)] = kMatched;
    cardStates[size_t(cell)] = kMatched;
    setCardImage(cardSprites[size_t(cell)], pictureFiles[size_t(cardPictures[size_t(cell)])]);
    pairCardAction01(cardSprites[size_t(tap.pairedWith)]);
    pairCardAction01(cardSprites[size_t(cell)]);
    if (tap.cleared) endRun();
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
    // The state changes only at the half turn, so a card still face down here is on its way up.
    rising[size_t(cell)] = cardStates[size_t(cell)] == kFaceDown;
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
    const int before = state;
    state = stateAfterFlip(before);
    // The swap falls between the two half turns. A flip that leaves the state as it was keeps the
    // current picture.
    if (state != before) setCardImage(sprite, state == kFaceUp ? pictureFiles[size_t(cardPictures[size_t(cell)])] : backFile);
    // The card now counts as risen, but turning stays set until flipDoneAction ends the second
    // half.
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
    // No further frame may add to the clock once the time is being judged.
    unscheduleUpdate();
    finished = 1;
    // The stored best is in whole hundredths. With 2000 stored, a run of 15.347 s is a record and
    // 1534 is saved, while r.best stays 20.00, the best before this run.
    const RunResult r = finishRun(elapsedTime, SaveData::loadInt(kKeyPBestTime));
    if (r.newBest) SaveData::saveInt(kKeyPBestTime, r.storedBest);
    runIsRecord = r.newBest;
    // The score is capped at 99.99, so the shared text shows the same time as the result. This
    // must come after finishRun, which compares the uncapped time.
    elapsedTime = r.score;
    bestSeconds = r.best;
    resultScore = r.score;
    resultBest = r.best;
    scoreStep = r.step;
    scoreCount = 0;
    sakuraLevel = r.sakura;
    showResultView();
}
