// The result screen: its hidden nodes, built with the game screen, and the
// timeline that plays it at the end of a run (title, panel, count-up,
// blossoms and stars, then the buttons with the share message).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <ctime>

#include "scenes/GameScreen.h"

#include "engine/action.h"
#include "engine/director.h"
#include "engine/services.h"
#include "scenes/App2AppLayer.h"
#include "scenes/PositionRules.h"
#include "util/LocalizedString.h"
#include "util/SaveData.h"
#include "util/UtilitiesFunc.h"
#include "util/UtilitiesView.h"

namespace {

// Builds the result screen hidden while the game screen is set up, then plays it as a chain of
// timed steps once a run is over. setResultView has to run before showResult, because the steps
// use the nodes it creates without checking most of them. showResult stores the run, keeps it in
// result_ and starts the cover; from there the end of one action sequence calls the next step. The
// count-up is the exception: a repeating timer drives it until the score is reached. The last
// steps fill shareText, which the share button later sends, and start the advert step.
const char* const kTimerScore = "runScheduleScore";

// The sprite comes back without a parent, so each caller has to add it to the node whose
// coordinates x and y are meant in.
engine::Sprite* hiddenSprite(const std::string& file, float w, float h, float x, float y) {
    auto* sprite = engine::Sprite::create(file);
    sprite->setTextureRect(engine::Rect(0, 0, w, h));
    sprite->setPosition(x, y);
    sprite->setVisible(false);
    return sprite;
}

engine::Label* resultLabel(const std::string& text, float fontSize, const engine::Size& box,
                           engine::TextHAlign align) {
    // The fixed box gives the alignment something to work against: row labels end at the box's
    // right edge, and the share message stays centred over its button however long the text is.
    auto* label = engine::Label::createWithTTF(text, UtilitiesView::getCustomFont(), fontSize, box, align,
                                               engine::TextVAlign::Center);
    label->setTextColor(engine::Color4(UtilitiesView::getTextColorB(), 255));
    return label;
}

// The item holds the position and the menu stays at its parent's origin, so x and y are in the
// parent's coordinates. Visibility belongs to the menu, which is the node later handed to
// fadeInFromZero.
engine::Menu* buttonMenu(engine::MenuItemSprite* item, float x, float y) {
    item->setPosition(x, y);
    auto* menu = engine::Menu::create(item);
    menu->setPosition(0, 0);
    menu->setVisible(false);
    return menu;
}

// Shows a hidden node transparent and fades it in.
void fadeInFromZero(engine::Node* node, float d) {
    // app2AppLayer can be null when its creation gave nothing; the step that shows it relies on
    // this test.
    if (!node) return;
    node->setVisible(true);
    // Opacity drops to zero before the fade starts, otherwise the node could show at full strength
    // for a frame.
    node->setOpacity(0);
    node->runAction(engine::FadeTo::create(d, 255));
}

// Place 0 is the rightmost; a number wider than the row keeps its last
// digits, so nothing is written past the row.
void writeDigits(const std::array<engine::Sprite*, 4>& row, int64_t n) {
    // Expects n to be zero or more. With 12345 the four places receive 5, 4, 3 and 2, and the
    // leading 1 is dropped. With 7 only place 0 is written, and the other places keep whatever
    // texture they had.
    size_t place = 0;
    row[place]->setTexture(UtilitiesView::getNumberM(int(n % 10)));
    while (n > 9 && place + 1 < row.size()) {
        n /= 10;
        row[++place]->setTexture(UtilitiesView::getNumberM(int(n % 10)));
    }
}

// Whole numbers, or seconds written as hundredths (a zero time still reads
// 0″00).
void writeResultValue(const std::array<engine::Sprite*, 4>& row, double value, bool isTime, bool isBest) {
    if (isTime && value == 0) {
        for (size_t place = 0; place < 3; ++place) row[place]->setTexture(UtilitiesView::getNumberM(0));
        return;
    }
    // The fraction is cut, not rounded: a count-up standing at 41.7 shows 41, so the row never
    // runs ahead of the count.
    if (!isTime) return writeDigits(row, int64_t(std::trunc(value)));
    // The score is cut as the clock cut it. The best is a stored whole number
    // of hundredths divided by 100, which times 100 can land a hair below it.
    writeDigits(row, isBest ? int64_t(std::llround(value * 100)) : PositionRules::timeHundredths(float(value)));
}
}  // namespace

void GameScreen::setResultView() {
    const float W = displaySize.width, H = displaySize.height;
    const float banner = UtilitiesView::bannerAdHeight(true);
    const float PW = fit(880), PH = fit(612), g = fit(48);
    const float digitW = fit(72), digitH = fit(108);

    centerPosition = engine::Vec2(W / 2, H * resultCenterYFactor());
    // Halfway between the panel's top edge and the top of the screen. With H 1000, a centre at 500
    // and PH 400, the panel ends at 700 and the title sits at 850.
    titlePosition = engine::Vec2(W / 2, (centerPosition.y + PH / 2 + H) / 2);
    // Halfway between the banner's top and the panel's lower edge. In the same example a banner of
    // 100 and a lower edge at 300 put the button row at 200.
    const float bottomY = banner + (centerPosition.y - PH / 2 - banner) / 2;

    // The cover is as large as the screen and centred on it, so nodes added to it can use screen
    // coordinates unchanged. Its children are hidden one by one as well, because showing the cover
    // must not bring them all in at once.
    resultCover = UtilitiesView::createResizeSprite(UtilitiesView::getBackgroundColor().rgb(), W, H);
    resultCover->setPosition(W / 2, H / 2);
    resultCover->setVisible(false);
    resultCover->setCoversBelow(true);
    addChild(resultCover, zOrderResult);

    resultTitle = UtilitiesView::createResizeSprite(LocalizedString("BmpPlayResultTitle", ""), fit(756),
                                                    fit(378), titlePosition.x, titlePosition.y);
    resultTitle->setVisible(false);
    resultCover->addChild(resultTitle);

    resultCenter = UtilitiesView::createResizeSprite("bg_result_center.png", PW, PH, centerPosition.x,
                                                     centerPosition.y);
    resultCenter->setColor(engine::Color3::white());
    resultCenter->setVisible(false);
    resultCover->addChild(resultCenter);

    // The two rows: a label over four digit places, the rightmost place first.
    auto addRow = [&](const char* key, float labelY, std::array<engine::Sprite*, 4>& digits,
                      engine::Sprite*& secMark) -> engine::Label* {
        auto* label = resultLabel(LocalizedString(key, key), fit(72), engine::Size(fit(324), digitH), engine::TextHAlign::Right);
        // Positions inside the panel count from its lower left corner, so this leaves a margin of
        // g between the label's box and the panel's right edge.
        label->setPosition(PW - g - fit(324) / 2, labelY);
        label->setVisible(false);
        resultCenter->addChild(label);
        const float rowY = labelY - digitH;
        for (size_t i = 0; i < digits.size(); ++i) {
            // The digits are not hidden themselves; they appear with the panel, carrying the
            // getNumberM(-1) texture until a value is written. Place i lies i digit widths to the
            // left of place 0, which is the order writeDigits expects.
            digits[i] = UtilitiesView::createResizeSprite(UtilitiesView::getNumberM(-1), digitW, digitH,
                                                          PW - 1.618f * g - float(i) * digitW, rowY);
            resultCenter->addChild(digits[i]);
        }
        // For modes that don't measure time secMark is left untouched, which is why
        // showResultCenter tests each mark before using it.
        if (resultIsTime()) {
            // Between places 1 and 2: seconds and hundredths.
            secMark = UtilitiesView::createResizeSprite("num_sec.png", digitW, digitW,
                                                        PW - 1.618f * g - 1.5f * digitW, rowY + 0.8f * digitW);
            secMark->setVisible(false);
            resultCenter->addChild(secMark);
        }
        return label;
    };
    // In design units, with PH 612 and g 48, the score label is at 540 and its digits at 432; the
    // best label is at 277.2 and its digits at 169.2.
    scoreLabel = addRow("PlayResultScore", PH - 1.5f * g, scoreDigits, secMarks[0]);
    bestLabel = addRow("PlayResultBest", PH / 2 - 0.6f * g, bestDigits, secMarks[1]);

    const float sakura = fit(420);
    const float sakuraY = (PH + sakura / 3) / 2;
    sakuraIcon = hiddenSprite("icon_center_mini_sakura01.png", sakura, sakura, g + sakura / 2, sakuraY);
    resultCenter->addChild(sakuraIcon);
    // The star row straddles the icon's lower edge. In design units the icon's centre is at 376
    // and its lower edge at 166, while the stars are centred at 149.2.
    const float starY = sakuraY - 0.54f * sakura;
    starBase = hiddenSprite("score_star_base.png", fit(384), fit(64), g + fit(384) / 2, starY);
    resultCenter->addChild(starBase);
    // Star centres are 64 design units apart, starting half a star in from the base's left edge.
    // Six of them span 384, exactly the width of the base, so changing a size or the number of
    // stars means changing the base too.
    for (size_t i = 0; i < starSprites.size(); ++i) {
        starSprites[i] = hiddenSprite("score_star_one.png", fit(64), fit(64),
                                      g + fit(64) / 2 + float(i) * fit(64), starY);
        resultCenter->addChild(starSprites[i]);
    }

    shareMenu = buttonMenu(UtilitiesView::createMenuItemSprite("bg_result_share.png", fit(648), fit(324),
                                                               [this](engine::Node* s) { pushShare(s); }),
                           W / 2, bottomY);
    resultCover->addChild(shareMenu);

    // Empty for now, since the message depends on the result; showResultButton fills it in. It has
    // the same box as the share button and is added after it.
    shareLabel = resultLabel("", fit(42), engine::Size(fit(648), fit(324)), engine::TextHAlign::Center);
    shareLabel->setPosition(W / 2, bottomY + fit(6));
    shareLabel->setVisible(false);
    resultCover->addChild(shareLabel);

    // Distance from the middle of the share button to the middle of a side button: 324 + 98.88 =
    // 422.88 design units. Half a side button is 80, so a gap of 18.88 remains.
    const float side = fit(648) / 2 + 0.618f * fit(160);
    playMenu = buttonMenu(UtilitiesView::createMenuItemSprite("btn_play.png", fit(160), fit(160),
                                                              [this](engine::Node* s) { pushPlay(s); }),
                          W / 2 - side, bottomY);
    resultCover->addChild(playMenu);
    rateMenu = buttonMenu(UtilitiesView::createMenuItemSprite("btn_rate.png", fit(160), fit(160),
                                                              [this](engine::Node* s) { pushOther(s); }),
                          W / 2 + side, bottomY);
    resultCover->addChild(rateMenu);

    // Created now so the feed has the whole run to arrive.
    app2AppLayer = App2AppLayer::create();
    // This layer takes the same place as the rate button. That works because showResultButton
    // brings in only one of the two.
    if (app2AppLayer) {
        app2AppLayer->setPosition(W / 2 + side, bottomY);
        app2AppLayer->setVisible(false);
        resultCover->addChild(app2AppLayer, zOrderApp2App);
    }
}

engine::RunRecord GameScreen::historyRecord(const RunResult& result) const {
    engine::RunRecord run;
    run.mode = mode_->id;
    run.value = result.score;
    if (resultIsTime()) {
        const int hundredths = PositionRules::timeHundredths(float(result.score));
        char shown[32];
        // 507 hundredths become "5.07"; the two-digit padding keeps that from reading as "5.7".
        std::snprintf(shown, sizeof shown, "%d.%02d", hundredths / 100, hundredths % 100);
        run.shown = shown;
    } else {
        // Cut the same way as the score row, so the history and the result panel show the same
        // number.
        run.shown = std::to_string(int64_t(std::trunc(result.score)));
    }
    run.endedAt = engine::wallClock().nowMicroseconds() / 1000000;
    // The offset the local calendar had at that moment.
    std::tm local = engine::wallClock().localTime(run.endedAt);
    // timegm reads the local calendar fields as if they were UTC, so the difference is the zone's
    // offset in seconds: one hour ahead of UTC gives 3600.
    run.utcOffset = int32_t(timegm(&local) - run.endedAt);
    const double now = engine::Director::instance().elapsedTime();
    // A negative startedAt_, or a clock that has not moved past the start, gives a duration of 0
    // instead of a meaningless or negative one.
    run.duration = startedAt_ >= 0 && now > startedAt_ ? now - startedAt_ : 0;
    return run;
}

void GameScreen::showResult(const RunResult& result) {
    // The record and the history entry are written before the first animation step, so leaving the
    // screen during the timeline loses neither.
    if (result.newBest) SaveData::saveInt(mode_->recordKey.c_str(), result.storedBest);
    engine::runHistory().append(historyRecord(result));
    // The later steps run from actions and a timer after this call has returned, so they read the
    // result from the member.
    result_ = result;
    scoreCount = 0;
    showResultView();
}

void GameScreen::showResultView() {
    const float d = resultStepTime;
    resultCover->setVisible(true);
    resultCover->setOpacity(0);
    // 240: the board stays faintly visible under the cover.
    resultCover->runAction(engine::Sequence::create(
        {engine::FadeTo::create(d, 240), engine::Delay::create(d),
         engine::CallFunc::create([this](engine::Node*) { showResultTitle01(); })}));
}

void GameScreen::showResultTitle01() {
    const float d = resultStepTime;
    const float lift = resultTitle->getContentSize().height / resultTitleLiftDivisor();
    resultTitle->setVisible(true);
    resultTitle->setOpacity(0);
    // The title rises from its resting place while fading in. Both title steps aim at positions
    // worked out from titlePosition, so no offset is left over at the end.
    resultTitle->runAction(engine::Sequence::create(
        {engine::Spawn::create({engine::MoveTo::create(d, titlePosition + engine::Vec2(0, lift)),
                                engine::FadeTo::create(d, 255)}),
         engine::CallFunc::create([this](engine::Node*) { showResultTitle02(); })}));
}

void GameScreen::showResultTitle02() {
    const float d = resultStepTime;
    resultTitle->runAction(engine::Sequence::create(
        {engine::MoveTo::create(d, titlePosition), engine::Delay::create(d),
         engine::CallFunc::create([this](engine::Node*) { showResultCenter(); })}));
}

void GameScreen::showResultCenter() {
    const float d = resultStepTime;
    resultCenter->setVisible(true);
    resultCenter->setOpacity(0);
    // The count-up starts after d, when the panel and labels are fully in, while the seconds marks
    // below take 4 * d and are still fading in as the digits run.
    resultCenter->runAction(engine::Sequence::create(
        {engine::FadeTo::create(d, 255), engine::CallFunc::create([this](engine::Node*) { showResultScore(); })}));
    fadeInFromZero(scoreLabel, d);
    fadeInFromZero(bestLabel, d);
    for (auto* mark : secMarks) {
        if (!mark) continue;
        mark->setVisible(true);
        mark->setOpacity(0);
        mark->runAction(engine::FadeTo::create(4 * d, 255));
    }
}

void GameScreen::showResultScore() {
    // The best is written at once; only the score row counts up.
    setResultBest(result_.best);
    schedule([this](float dt) { runScheduleScore(dt); }, scoreInterval, kTimerScore);
}

bool GameScreen::countUpTick(float& count, float step, double target) {
    // With step 3 and target 10 the count goes 3, 6, 9 and then from 12 back to 10, where it
    // returns true. The step must be above zero unless the target is already reached, or the count
    // would never finish.
    count += step;
    if (count < target) return false;
    count = float(target);
    return true;
}

// The elapsed time is ignored: each tick adds one step, so the length of the count-up depends on
// result_.step and scoreInterval.
void GameScreen::runScheduleScore(float) {
    if (countUpTick(scoreCount, result_.step, result_.score)) {
        // The timer is stopped on the tick that reaches the score, so the blossom step is started
        // only once.
        unschedule(kTimerScore);
        showResultSakura01();
    }
    // Also runs on the last tick, after the count was set to the target, so the row ends on the
    // real score and not on an overshoot.
    setResultScore(scoreCount);
}

void GameScreen::showResultSakura01() {
    const float d = resultStepTime;
    // The picture is chosen here because the rating is unknown when the nodes are built. The lift
    // is taken from the icon's size after the change.
    sakuraIcon->setTexture(UtilitiesView::getSakuraM(result_.sakura));
    const float lift = sakuraIcon->getContentSize().height / 40;
    sakuraIcon->setVisible(true);
    sakuraIcon->setOpacity(0);
    sakuraIcon->runAction(engine::Sequence::create(
        {engine::Delay::create(d),
         engine::Spawn::create({engine::FadeTo::create(d, 127), engine::MoveBy::create(d, engine::Vec2(0, lift))}),
         engine::CallFunc::create([this](engine::Node*) { showResultSakura02(); })}));
}

void GameScreen::showResultSakura02() {
    const float d = resultStepTime;
    // Must equal the lift in showResultSakura01: both moves are relative, and only equal amounts
    // bring the icon back to its place.
    const float lift = sakuraIcon->getContentSize().height / 40;
    sakuraIcon->runAction(
        engine::Spawn::create({engine::FadeTo::create(d, 255), engine::MoveBy::create(d, engine::Vec2(0, -lift))}));
    fadeInFromZero(starBase, d);

    // The stars arrays hold six places, the most a rating can give.
    const int stars = std::clamp(result_.sakura, 1, int(starSprites.size()));
    for (int i = 0; i < stars; ++i) {
        engine::Sprite* star = starSprites[size_t(i)];
        star->setVisible(true);
        star->setOpacity(0);
        star->setScale(2.0f);
        // Star i waits (i + 2) * d, fades in at double size for d, then shrinks for d and makes
        // its sound on landing. Three stars land at 4d, 5d and 6d.
        star->runAction(engine::Sequence::create(
            {engine::Delay::create(float(i + 2) * d), engine::FadeTo::create(d, 255), engine::ScaleTo::create(d, 1.0f),
             engine::CallFunc::create([this](engine::Node*) { showResultSakura03(); })}));
    }
    // Both sequences on the cover run side by side and are timed from the number of stars. With
    // three stars the buttons come at 7d, one step after the last landing, and the advert step at
    // 8d.
    resultCover->runAction(engine::Sequence::create(
        {engine::Delay::create(float(stars + 4) * d),
         engine::CallFunc::create([this](engine::Node*) { showResultButton(); })}));
    resultCover->runAction(engine::Sequence::create(
        {engine::Delay::create(float(stars + 5) * d),
         engine::CallFunc::create([this](engine::Node*) { showGameInterstitial(); })}));
}

void GameScreen::showResultSakura03() { UtilitiesFunc::playSe("se_kick.mp3", seEnabled); }

void GameScreen::showResultButton() {
    const float d = resultStepTime;
    const auto lines = shareLines(result_, getResultScorePercent(float(result_.score)));
    // Set before the share button is shown, because pushShare sends this same string along with
    // the screenshot.
    shareText = lines[0] + "\n" + lines[1] + "\n" + lines[2] + "\n" + lines[3];
    shareLabel->setString(shareText);
    fadeInFromZero(shareLabel, d);
    fadeInFromZero(shareMenu, d);
    fadeInFromZero(playMenu, d);
    // The rate button needs both a new best and a false answer from checkSaveRate; in every other
    // case the app layer takes the place, or nothing does if it is null.
    if (!UtilitiesFunc::checkSaveRate() && result_.newBest)
        fadeInFromZero(rateMenu, d);
    else
        fadeInFromZero(app2AppLayer, d);
}

void GameScreen::setResultScore(double value) { writeResultValue(scoreDigits, value, resultIsTime(), false); }

void GameScreen::setResultBest(double value) { writeResultValue(bestDigits, value, resultIsTime(), true); }
