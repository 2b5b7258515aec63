// The Matrix game: rabbits show for a moment on a 5 x 5 matrix, the player
// taps every cell that held one; the first empty cell tapped ends the run.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "scenes/GameScreen.h"
#include "scenes/MatrixRules.h"

// The rules (MatrixRules) are plain functions; this class presents them.
class PlayMatrix : public GameScreen, public MatrixRules {
public:
    // Scene entry point. createSameScene() below is the override that supplies another scene of
    // this game through the base class.
    static engine::Scene* createScene();
    static PlayMatrix* create();
    ~PlayMatrix() override;

    // Stage steps, each calling the next.
    void startNewStage();
    void showStartInfo();
    void finishScheduleLight(float dt) override;
    void startNewMatrix();
    void showSpriteRabbit01(bool show);
    void showSpriteRabbit02();
    void showSpriteRabbit03();
    // Turns one cell to the rabbit or to the empty image.
    void showRabbitMatrix(engine::Sprite* cell, bool rabbit);
    void setSpriteRabbit(engine::Sprite* cell);
    void setSpriteNone(engine::Sprite* cell);
    // A tap has to be judged before the run's state changes: judgeMatrixTap() reads the unfound
    // rabbits and the tapped cells as they stood before this tap.
    void pushCard(engine::Node* sender);

    // --- what tests read ---
    int getScore() const { return score; }
    int getRabbitCount() const { return rabbitCount; }
    int getClearedCount() const { return clearedCount; }
    const std::vector<int>& getRabbitCells() const { return rabbitCells; }
    engine::Sprite* getCellSprite(int cell) const;
    engine::Sprite* getOkSprite(int cell) const;
    engine::Sprite* getNgSprite(int cell) const;
    engine::MenuItemSprite* getCellButton(int cell) const;
    engine::Label* getInfoScoreLabel() const { return infoScoreLabel; }
    engine::Label* getTipLabel() const { return tipLabel; }

protected:
    // Protected, so outside code cannot construct a bare screen. The friend declaration below lets
    // createGameScreen reach this constructor.
    PlayMatrix();
    template <class T>
    friend T* createGameScreen();

    void preloadTextures() override;
    void setPlayView() override;
    void startGame() override;
    std::vector<engine::Sprite*> boardCards() const override;
    float getResultScorePercent(float score) const override;
    std::array<std::string, 4> shareLines(const RunResult& result, float percent) const override;
    bool wantsInterstitial(int counter) const override { return interstitialDue(counter); }
    float resultCenterYFactor() const override { return 23.0f / 40.0f; }
    float resultTitleLiftDivisor() const override { return 40.0f; }
    int infoZOrder() const override { return zOrderInfo; }

private:
    void setCellTexture(engine::Sprite* cell, engine::Texture* texture);
    void showTip();
    void endRun(int wrongCell);

    const int tagCard = 1000;
    const int tagButton = 2000;
    // The z-orders rise from card to mark to button to info, and infoZOrder() passes the highest
    // to the base class.
    const int zOrderCard = 1;
    const int zOrderMark = 2;
    const int zOrderButton = 3;
    const int zOrderInfo = 4;
    const float clearWaitTime = 1.25f;
    const float turnTime = 0.1f;
    const float hideWaitTime = 0.25f;

    int cardSize = 0;
    // Counted references keep both textures alive while cells switch between them, even when no
    // sprite is showing one of them.
    engine::RefPtr<engine::Texture> noneTexture, rabbitTexture;
    // Plain pointers, null until the view is built. One cell number from 0 to 24 indexes all of
    // these arrays.
    std::array<engine::Sprite*, kCellCount> cardSprites{}, okSprites{}, ngSprites{};
    std::array<engine::MenuItemSprite*, kCellCount> cellButtons{};
    engine::Label* infoScoreLabel = nullptr;
    engine::Label* tipLabel = nullptr;

    int score = 0;
    // Starts at 3. Following nextRabbitCount(), it grows by one per cleared stage up to 12 and
    // then stays there.
    int rabbitCount = kFirstRabbits;
    int hitCount = 0;
    int clearedCount = 0;
    // Rabbits not found yet in this stage. A found one must leave the list, because
    // judgeMatrixTap() reports Cleared only when a single entry is left.
    std::vector<int> rabbitCells;
    // All false at first. A found rabbit must be marked here as well, or a second tap on its cell
    // would no longer be in rabbitCells and would count as a miss.
    std::array<bool, kCellCount> tappedCells{};
};
