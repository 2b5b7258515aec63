// The Position game: sixteen face-down cards hide eight pairs of pictures;
// the player turns two at a time while a clock runs, and the time is the score.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "engine/services.h"
#include "scenes/GameScreen.h"

class PlayPosition : public GameScreen {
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

    // --- rules as plain functions ---
    static constexpr int kCardCount = 16;
    static constexpr int kPictureCount = 12;
    // "12.03" for 12.034 s; "0.00" for zero, negative or not-a-number.
    static std::string getFormatTime(float seconds);
    // The whole hundredths of a time, cut: what the clock, the share text,
    // the stored record and the result's score row all show.
    static int timeHundredths(float seconds);
    // Picture index per cell: eight of the twelve pictures, each twice.
    static std::vector<int> dealPictures(engine::RandomSource& random);
    // Orbit-flip angles of a card in this column (0 to 3).
    struct FlipAngles {
        float firstDelta, secondStart, secondDelta;
    };
    static FlipAngles flipAngles(int column);
    // Blossoms for a time in seconds (shorter is better).
    static int sakuraLevelForTime(float seconds);
    // Share percentile in tenths of a percent, 1 to 999.
    static float scorePercentForTime(float seconds);
    // What the end of a run hands to the result screen and the store.
    struct RunResult {
        float score;     // the time, capped at 99.99 s
        float best;      // the stored record before this run, in seconds
        float step;      // count-up increment
        int sakura;
        bool newBest;    // store storedBest below
        int storedBest;  // hundredths of a second
    };
    static RunResult finishRun(float elapsed, int storedHundredths);
    // Every fifth result screen of the shared counter.
    static bool interstitialDue(int counter);

    // --- what tests read ---
    const std::vector<int>& getCardPictures() const { return cardPictures; }
    const std::vector<int>& getCardStates() const { return cardStates; }
    float getElapsedTime() const { return elapsedTime; }
    bool isFinished() const { return finished != 0; }
    engine::Sprite* getCardSprite(int cell) const;
    engine::MenuItemSprite* getCardButton(int cell) const;
    engine::Label* getTimerLabel() const { return timerLabel; }
    static std::string pictureFile(int picture);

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
    bool canTurn(const std::vector<int>& cells) const;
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
};
