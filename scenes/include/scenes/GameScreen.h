// The frame every game mode shares: background, back button and back key,
// the announcement band with its two-step start timer, and the result
// screen with its buttons and advert step. Each game derives from it,
// supplies its board and its rules, and ends a run with one showResult call.
#pragma once

#include <array>
#include <new>
#include <string>
#include <vector>

#include "engine/label.h"
#include "engine/run_history.h"
#include "engine/menu.h"
#include "engine/sprite.h"
#include "scenes/GameMode.h"
#include "scenes/GameRules.h"

class App2AppLayer;

class GameScreen : public engine::Layer {
public:
    // The creation sequence; false only when the layer cannot initialise.
    bool init() override;
    void onEnterTransitionDidFinish() override;

    // --- frame ---
    void setBackView();
    void setCloseView();
    void pushClose(engine::Node* sender);
    void onKeyReleased(int keyCode);
    // Announcement (Order and Matrix).
    void showInfo(const std::string& text);
    void showInfoAnime(bool show);
    void startScheduleOnce(float delay, int kind);
    virtual void finishScheduleStart(float dt);
    virtual void finishScheduleLight(float dt);
    // Pops the board's cards in at scattered moments.
    void intoCardView();

    // --- result screen ---
    void setResultView();
    // Ends the run: stores a new record under the mode's key, keeps the run
    // in the history, then plays the result screen for this result.
    void showResult(const RunResult& result);
    // The run as the history keeps it: the result as shown, when it ended
    // (with the local offset of that moment) and how long it took.
    engine::RunRecord historyRecord(const RunResult& result) const;
    void showResultView();
    void showResultTitle01();
    void showResultTitle02();
    void showResultCenter();
    void showResultScore();
    void runScheduleScore(float dt);
    // One tick of the count-up: true once count has reached target (which
    // it then holds).
    static bool countUpTick(float& count, float step, double target);
    void showResultSakura01();
    void showResultSakura02();
    void showResultSakura03();
    void showResultButton();
    void setResultScore(double value);
    void setResultBest(double value);

    // --- result actions ---
    void pushPlay(engine::Node* sender);
    void pushShare(engine::Node* sender);
    void pushOther(engine::Node* sender);
    void showGameInterstitial();

    // --- what tests and the demo read ---
    const GameMode& mode() const { return *mode_; }
    // The run's result, once showResult has taken it.
    const RunResult& getResult() const { return result_; }
    int getGameState() const { return gameState; }
    const std::string& getShareText() const { return shareText; }
    bool isResultShown() const { return resultCover && resultCover->isVisible(); }
    // True once the back button, back key or replay has started leaving.
    bool isLeaving() const { return leaving; }

protected:
    // The registered mode this screen plays; an id no mode has stops the
    // program with the reason.
    explicit GameScreen(const std::string& modeId);

    // Per-game hooks, and where each comes in a level's timeline (s after
    // the step before; d = 0.25 s):
    //
    //   startGame (entering transition finished)
    //     Order, Matrix: announcement   showInfo: band and text fade in (d)
    //       +1.0 infoShowTime           finishScheduleStart: they fade out (d)
    //       +1.0 lightWaitTime          finishScheduleLight: the demonstration
    //                                   (startNewOrder / startNewMatrix), kShowing
    //       demonstration over          kAcceptingTaps
    //     Position: the deal, the clock starts, cards pop in; taps count at once
    //   input                           pushCard asks the game's rules to judge
    //                                   (judgeOrderTap, judgePositionTap, judgeMatrixTap)
    //   judgement  cleared              kCleared, wait (Order 0.5, Matrix 1.25),
    //                                   then the next announcement
    //              run over             kOver (Position: last pair, clock stops)
    //   result     showResult           the record stored, then
    //              showResultView       cover (0), title (0.5), panel (1.25), then
    //                                   the count-up every 0.05 s, blossoms and
    //                                   stars, the buttons, and d later the advert
    //                                   step (at once if the player leaves first)
    virtual void preloadTextures() {}
    virtual void setPlayView() = 0;
    // Runs on entering-transition finished (the game's start hook).
    virtual void startGame() = 0;
    // The cards intoCardView pops in.
    virtual std::vector<engine::Sprite*> boardCards() const = 0;
    // Share percentile of a score, in tenths of a percent.
    virtual float getResultScorePercent(float score) const = 0;
    // The four share lines of a result, already formatted.
    virtual std::array<std::string, 4> shareLines(const RunResult& result, float percent) const = 0;
    // Advert rule for the counter value read before this result.
    virtual bool wantsInterstitial(int counter) const = 0;
    // Layout differences of the result screen.
    virtual float resultCenterYFactor() const { return 22.0f / 40.0f; }
    virtual float resultTitleLiftDivisor() const { return 40.0f; }
    // Announcement z-order (Order 104, Matrix 4); 0 = no announcement.
    virtual int infoZOrder() const { return 0; }

    float fit(float designLength) const;
    void buildInfoBand(const engine::Color3& color);
    // Stops everything the screen runs and fades through white to next;
    // a second request while leaving is ignored.
    void leaveTo(engine::Scene* next);

    // Shared members.
    engine::Size displaySize;
    engine::Vec2 displayOrigin;
    bool seEnabled = false;
    std::string shareText;
    int gameState = GameState::kShowing;
    bool leaving = false;
    // The advert step runs once per result screen.
    bool interstitialDone = false;

    const int zOrderBack = 0;
    const int zOrderResult = 200;
    const int zOrderClose = 300;
    const int zOrderApp2App = 400;
    const float infoAnimeTime = 0.25f;
    const float infoShowTime = 1.0f;
    const float lightWaitTime = 1.0f;
    const float resultStepTime = 0.25f;
    const float scoreInterval = 0.05f;
    const float fadeTime = 0.25f;

    engine::Vec2 screenCenter;
    engine::Sprite* infoBand = nullptr;
    engine::Label* infoLabel = nullptr;

    // Result nodes.
    engine::Vec2 centerPosition, titlePosition;
    engine::Sprite* resultCover = nullptr;
    engine::Sprite* resultTitle = nullptr;
    engine::Sprite* resultCenter = nullptr;
    engine::Label* scoreLabel = nullptr;
    engine::Label* bestLabel = nullptr;
    std::array<engine::Sprite*, 4> scoreDigits{};
    std::array<engine::Sprite*, 4> bestDigits{};
    std::array<engine::Sprite*, 2> secMarks{};
    engine::Sprite* sakuraIcon = nullptr;
    engine::Sprite* starBase = nullptr;
    std::array<engine::Sprite*, 6> starSprites{};
    engine::Menu* shareMenu = nullptr;
    engine::Label* shareLabel = nullptr;
    engine::Menu* playMenu = nullptr;
    engine::Menu* rateMenu = nullptr;
    App2AppLayer* app2AppLayer = nullptr;

private:
    // A time reads as seconds and hundredths; a count as a whole number.
    bool resultIsTime() const { return mode_->result == ResultKind::Time; }

    const GameMode* mode_;
    RunResult result_;
    // Game time at the run's start: a run's length leaves out pauses.
    double startedAt_ = -1;
    // The count-up runs in single precision: its number of ticks sets when
    // the stars, buttons and advert come.
    float scoreCount = 0;
};

// createScene()/create() of a game class T deriving from GameScreen.
template <class T>
T* createGameScreen() {
    return engine::initAutoreleased(new (std::nothrow) T());
}

template <class T>
engine::Scene* createGameScene() {
    auto* scene = engine::Scene::create();
    if (auto* layer = createGameScreen<T>()) scene->addChild(layer);
    return scene;
}
