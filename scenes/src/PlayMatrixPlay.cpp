// The Matrix game's play: the stage cycle (announce, show the rabbits, hide
// them, accept taps), the taps and the end of a run.
#include <algorithm>

#include "engine/action.h"
#include "engine/services.h"
#include "scenes/PlayMatrix.h"
#include "util/LocalizedString.h"
#include "util/SaveData.h"
#include "util/UtilitiesFunc.h"
#include "util/UtilitiesView.h"

// Runs the Matrix stages in a circle: startNewStage resets the board and announces the stage,
// startNewMatrix draws the cells, and the showSpriteRabbit steps reveal them, hide them and open
// the board to taps. pushCard has each tap judged against gameState and the cells still in
// rabbitCells, then carries on, starts the next stage after a delay, or ends the run. rabbitCells
// shrinks with every hit, so endRun finds in it exactly the cells that were missed.
void PlayMatrix::setCellTexture(engine::Sprite* cell, engine::Texture* texture) {
    cell->setTexture(texture);
    // The cell keeps its size whatever the image's own size.
    cell->setContentSize(engine::Size(float(cardSize), float(cardSize)));
}

void PlayMatrix::startNewStage() {
    for (int i = 0; i < kCellCount; ++i) {
        // The score is 0 only in a run's first stage, since clearing one takes at least one hit.
        // From then on the cards are turned back with the flip.
        if (score == 0) setCellTexture(cardSprites[size_t(i)], noneTexture.get());
        else showRabbitMatrix(cardSprites[size_t(i)], false);
        okSprites[size_t(i)]->setVisible(false);
        ngSprites[size_t(i)]->setVisible(false);
    }
    hitCount = 0;
    showStartInfo();
}

void PlayMatrix::showStartInfo() {
    showInfo(LocalizedFormat("PlayMatrixInfoStart", "PlayMatrixInfoStart", "i", rabbitCount));
    UtilitiesView::fadeOutAnime(tipLabel, 1.2f);
}

void PlayMatrix::finishScheduleLight(float) { startNewMatrix(); }

void PlayMatrix::startNewMatrix() {
    // Set before the cells are shown, so a tap during the demonstration is judged as one made
    // while showing.
    gameState = GameState::kShowing;
    {
        // The block limits the stream object to the draw; it must be a named variable, as a
        // temporary would end before drawRabbitCells runs.
        engine::RandomStream stream(mode().stream.c_str());
        rabbitCells = drawRabbitCells(engine::random32, rabbitCount);
    }
    // Hits from the previous stage would otherwise be taken into account when judging this one.
    tappedCells.fill(false);
    showSpriteRabbit01(true);
}

void PlayMatrix::showSpriteRabbit01(bool show) {
    if (!show) return;
    UtilitiesFunc::playSe("se_kick.mp3", seEnabled);
    for (int cell : rabbitCells) showRabbitMatrix(cardSprites[size_t(cell)], true);
    // More rabbits stay in view longer: 3 are shown for 1.8 seconds, 10 for 2.5.
    const double shown = rabbitCount * 0.1 + 1.5;
    scheduleOnce([this](float) { showSpriteRabbit02(); }, float(shown), "showSpriteRabbit02");
}

void PlayMatrix::showSpriteRabbit02() {
    UtilitiesFunc::playSe("se_kick.mp3", seEnabled);
    for (int cell : rabbitCells) showRabbitMatrix(cardSprites[size_t(cell)], false);
    scheduleOnce([this](float) { showSpriteRabbit03(); }, hideWaitTime, "showSpriteRabbit03");
}

void PlayMatrix::showSpriteRabbit03() {
    gameState = GameState::kAcceptingTaps;
    showTip();
}

// Reads both counters when called, so pushCard calls it after raising hitCount but before
// rabbitCount moves on to the next stage.
void PlayMatrix::showTip() {
    tipLabel->setString(LocalizedFormat("PlayMatrixTipClick", "PlayMatrixTipClick", "ii", hitCount, rabbitCount));
    UtilitiesView::fadeInAnime(tipLabel, 1.1f);
}

void PlayMatrix::showRabbitMatrix(engine::Sprite* cell, bool rabbit) {
    // Imitates turning a card: it narrows to zero width, changes its image while nothing can be
    // seen, and widens again. The whole turn takes twice turnTime.
    cell->runAction(engine::Sequence::create({
        engine::ScaleTo::create(turnTime, 0.0f, 1.0f),
        engine::CallFunc::create([this, rabbit](engine::Node* n) {
            auto* sprite = static_cast<engine::Sprite*>(n);
            if (rabbit) setSpriteRabbit(sprite);
            else setSpriteNone(sprite);
        }),
        engine::ScaleTo::create(turnTime, 1.0f, 1.0f),
    }));
}

void PlayMatrix::setSpriteRabbit(engine::Sprite* cell) { setCellTexture(cell, rabbitTexture.get()); }

void PlayMatrix::setSpriteNone(engine::Sprite* cell) { setCellTexture(cell, noneTexture.get()); }

void PlayMatrix::pushCard(engine::Node* sender) {
    if (!sender) return;
    const int cell = sender->getTag();
    const Tap tap = judgeMatrixTap(gameState, rabbitCells, tappedCells, cell);
    if (tap == Tap::Ignored) return;
    if (tap == Tap::Miss) {
        endRun(cell);
        return;
    }

    // The cell must still be in the list, because erasing end() is undefined. The verdict was
    // taken before this line, so Cleared refers to the list that still held the last rabbit.
    rabbitCells.erase(std::find(rabbitCells.begin(), rabbitCells.end(), cell));
    tappedCells[size_t(cell)] = true;
    UtilitiesFunc::playSe("se_click.mp3", seEnabled);
    ++hitCount;
    showTip();
    ++score;
    infoScoreLabel->setString(LocalizedFormat("PlayMatrixInfoScore", "PlayMatrixInfoScore", "i", score));
    okSprites[size_t(cell)]->setVisible(true);
    // Visible but fully transparent: the player sees no mark yet, while endRun can tell from it
    // that the cell was hit.
    okSprites[size_t(cell)]->setOpacity(0);
    showRabbitMatrix(cardSprites[size_t(cell)], true);

    if (tap == Tap::Cleared) {
        UtilitiesFunc::playSe("se_ok.mp3", seEnabled);
        gameState = GameState::kCleared;
        // Keep this before the next line, which overwrites the size just cleared: after a stage of
        // 5, clearedCount is 5 and rabbitCount is 6, unless the maximum is reached.
        clearedCount = rabbitCount;
        rabbitCount = nextRabbitCount(rabbitCount);
        runAction(engine::Sequence::create({
            engine::Delay::create(clearWaitTime),
            engine::CallFunc::create([this](engine::Node*) { startNewStage(); }),
        }));
    }
}

void PlayMatrix::endRun(int wrongCell) {
    UtilitiesFunc::playSe("se_cancel.mp3", seEnabled);
    engine::Sprite* ng = ngSprites[size_t(wrongCell)];
    ng->setVisible(true);
    UtilitiesView::fadeInAnime(ng, 1.0f);
    // Turns over the rabbits not found and prepares their marks. With 2 of 5 found, 3 cells turn
    // here, and the loop below fades in 5 marks.
    for (int cell : rabbitCells) {
        okSprites[size_t(cell)]->setVisible(true);
        okSprites[size_t(cell)]->setOpacity(0);
        showRabbitMatrix(cardSprites[size_t(cell)], true);
    }
    for (auto* ok : okSprites)
        if (ok->isVisible()) UtilitiesView::fadeInAnime(ok, 1.0f);
    gameState = GameState::kOver;

    RunResult r = finishRun(score, SaveData::loadInt(mode().recordKey.c_str()));
    // Filled in before showResult receives the copy; it stays 0 when the first stage was lost.
    r.length = clearedCount;
    showResult(r);
}
