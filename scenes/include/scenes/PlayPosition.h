// The Position game: sixteen face-down cards hide eight pairs of pictures;
// the player turns two at a time while a clock runs, and the time is the score.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "scenes/GameScreen.h"
#include "scenes/PositionRules.h"

// The rules (PositionRules) are plain functions; this class presents them.
class PlayPosition : public GameScreen, public PositionRules {
public:
    static engine::Scene* createScene();
    static PlayPosition* create();
    ~PlayPosition() override;

    // The clock.
    void update(float dt) override;
    // Deals the cards and resets the clock.
    void resetNumbers();
    void pushCard(engine::Node* sender);
    void flipCardAction01(engine::Node* card);
    void flipCardAction02(engine::Node* card);
    void flipDoneAction(engine::Node* card);
    void pairCardAction01(engine::Node* card);
    void pairCardAction02(engine::Node* card);

    // --- what tests read ---
    const std::vector<int>& getCardPictures() const { return cardPictures; }
    const std::vector<int>& getCardStates() const { return cardStates; }
    float getElapsedTime() const { return elapsedTime; }
    bool isFinished() const { return finished != 0; }
    engine::Sprite* getCardSprite(int cell) const;
    engine::MenuItemSprite* getCardButton(int cell) const;
    engine::Label* getTimerLabel() const { return timerLabel; }

protected:
    PlayPosition();
    template <class T>
    friend T* createGameScreen();

    void setPlayView() override;
    void startGame() override;
    std::vector<engine::Sprite*> boardCards() const override;
    engine::Scene* createSameScene() const override;
    int getResultSakuraLevel(double score) const override;
    float getResultScorePercent(float score) const override;
    bool isNewRecord() const override;
    std::array<std::string, 4> shareLines(float percent) const override;
    bool wantsInterstitial(int counter) const override { return interstitialDue(counter); }
    float resultCenterYFactor() const override { return 23.0f / 40.0f; }
    float resultTitleLiftDivisor() const override { return 10.0f; }
    bool resultIsTime() const override { return true; }

private:
    void turnCard(int cell);
    void setCardImage(engine::Sprite* card, const std::string& file);
    void endRun();

    const int tagCard = 1000;
    const int tagButton = 2000;
    const float flipTime = 0.15f;
    const float pairTime = 0.15f;
    const int zOrderCard = 1;
    const int zOrderButton = 3;
    const std::string backFile = "bg_position_back.png";

    int cardSize = 0;
    std::array<engine::Sprite*, kCardCount> cardSprites{};
    std::array<engine::MenuItemSprite*, kCardCount> cardButtons{};
    std::vector<std::string> pictureFiles;
    std::vector<int> cardPictures;
    std::vector<int> cardStates;
    // Per cell: a flip is running, and it is still in its first half
    // turning the card face up (its state changes only at the middle).
    std::array<bool, kCardCount> turning{};
    std::array<bool, kCardCount> rising{};
    engine::Label* timerLabel = nullptr;
    // Summed in double so that thousands of frame steps keep the hundredths.
    double clockSeconds = 0;
    float elapsedTime = 0;
    int finished = 0;
    float bestSeconds = 0;
    bool runIsRecord = false;  // the rules' judgement at the end of the run
};
