// The Order game: cells of a 4 x 4 board light up along a path of touching
// cells and the player taps them back in the same order; every cleared
// level draws a longer path, the first wrong tap ends the run.
#pragma once

#include <array>
#include <vector>

#include "engine/label.h"
#include "engine/sprite.h"
#include "scenes/GameScreen.h"
#include "scenes/OrderRules.h"

// The rules (OrderRules) are plain functions; this class presents them.
class PlayOrder : public GameScreen, public OrderRules {
public:
    static PlayOrder* create();
    static engine::Scene* createScene();
    PlayOrder() : GameScreen("order") {}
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

    // --- what tests read ---
    int getLevel() const { return level; }
    const std::vector<int>& getOrderList() const { return orderList; }
    // Correct taps so far in this level.
    int getTapsSoFar() const { return touchIndex; }
    engine::Sprite* getMoonSprite(int cell) const { return moonSprites.at(size_t(cell)); }

    static constexpr int cardCount = kCellCount;

protected:
    void preloadTextures() override;
    void setPlayView() override;
    void startGame() override;
    std::vector<engine::Sprite*> boardCards() const override;
    float getResultScorePercent(float score) const override;
    std::array<std::string, 4> shareLines(const RunResult& result, float percent) const override;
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
