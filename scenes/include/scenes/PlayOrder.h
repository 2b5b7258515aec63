// The Order game: cells of a 4 x 4 board light up along a path of touching
// cells and the player taps them back in the same order; every cleared
// level draws a longer path, the first wrong tap ends the run.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/label.h"
#include "engine/sprite.h"
#include "scenes/GameScreen.h"

class PlayOrder : public GameScreen {
public:
    static PlayOrder* create();
    static engine::Scene* createScene();
    PlayOrder() = default;
    ~PlayOrder() override = default;

    void resetSelected();
    void showStartInfo();
    void finishScheduleStart(float dt) override;
    void finishScheduleLight(float dt) override;
    void startNewOrder();
    void showSpriteSun01(bool show);
    void showSpriteSun02();
    void showSpriteSun03();
    void pushCard(engine::Node* sender);

    // --- the rules, as plain functions ---
    // Cells of a level's path: floor(sqrt(level)) + 2, at most 16 (level >= 1).
    static int orderLengthForLevel(int level);
    // The cells touching `cell` (diagonals included), in ascending order.
    static std::vector<int> neighbourCells(int cell);
    // A level's path: the first cell draw() mod 16, each next one a
    // neighbour of the one before, picked by draw() mod their count.
    static std::vector<int> drawOrderPath(int level, const std::function<uint32_t()>& draw);
    // Blossoms for the level reached: 1 to 6.
    static int sakuraLevelForLevel(int level);
    // Share percentile in tenths of a percent, 1 to 999.
    static float scorePercentForLevel(float level);
    // Every second result screen (odd counter values) shows an advert.
    static bool interstitialDue(int counter);

    // --- what tests read ---
    int getLevel() const { return level; }
    int getOrderLength() const { return orderLength; }
    const std::vector<int>& getOrderList() const { return orderList; }
    engine::Sprite* getMoonSprite(int cell) const { return moonSprites.at(size_t(cell)); }

    static constexpr int cardCount = 16;

protected:
    void preloadTextures() override;
    void setPlayView() override;
    void startGame() override;
    std::vector<engine::Sprite*> boardCards() const override;
    engine::Scene* createSameScene() const override;
    int getResultSakuraLevel(double score) const override;
    float getResultScorePercent(float score) const override;
    bool isNewRecord() const override { return resultScore > resultBest; }
    std::array<std::string, 4> shareLines(float percent) const override;
    bool wantsInterstitial(int counter) const override { return interstitialDue(counter); }
    int infoZOrder() const override { return zOrderInfo; }

private:
    void showCellSettle(int cell, engine::Texture* texture, float fromScale);
    void endRun(int tapped);
    float demoTime() const { return level % 10 == 0 ? demoStepFast : demoStep; }

    const int tagCard = 1000;
    const int zOrderCard = 100;
    const int zOrderMark = 101;
    const int zOrderButton = 103;
    const int zOrderInfo = 104;
    const float demoStep = 0.1f;
    const float demoStepFast = 0.05f;
    const float sunScaleFirst = 0.85f;
    const float sunScaleSecond = 0.8f;
    const float clearWaitTime = 0.5f;
    const float settleTime = 0.125f;

    int cardSize = 0;
    std::array<engine::Sprite*, cardCount> moonSprites{};
    std::array<engine::Sprite*, cardCount> okSprites{};
    std::array<engine::Sprite*, cardCount> ngSprites{};
    engine::RefPtr<engine::Texture> moonTexture, sunTexture;
    engine::Label* levelLabel = nullptr;
    engine::Label* tipLabel = nullptr;

    int level = 0;
    int orderLength = 0;
    std::vector<int> orderList;
    int showIndex = 0;
    int touchIndex = 0;
};
