// The Position screen played through the headless harness: the board, a
// player who remembers every card, a forgetful one, taps that must change
// nothing, the clock, and the hand-over to the result screen.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <cstdio>
#include <map>
#include <memory>

#include "../util/small_disk.h"
#include "engine/director.h"
#include "engine/notice.h"
#include "engine_backend/backend.h"
#include "harness.h"
#include "scenes/PlayPosition.h"
#include "util/LocalizedString.h"
#include "util/SaveData.h"

namespace {

constexpr double kFrame = 1.0 / 60.0;
constexpr double kFlipDone = 0.35;  // both halves of a flip (0.3 s) are over
const std::string kBack = "bg_position_back.png";

class PositionScreen : public ::testing::Test {
protected:
    static harness::HarnessOptions small(engine::Language language = engine::Language::English) {
        return harness::smallScreen(language);
    }
    void start(harness::HarnessOptions options) {
        game = nullptr;
        h.reset();  // one harness at a time: its teardown resets the engine
        resetLocalizedStringsForTests();  // the text table follows this run's language
        h = std::make_unique<harness::Harness>(options);
        harness::freshInstall();
        startGame();
    }
    void startGame() {
        auto& director = engine::Director::instance();
        director.replaceScene(PlayPosition::createScene());
        startedAt = director.elapsedTime();
        game = h->find<PlayPosition>();
        ASSERT_NE(game, nullptr);
        h->clearSounds();
    }
    void SetUp() override { start(small()); }
    void TearDown() override {
        game = nullptr;
        h.reset();
        resetLocalizedStringsForTests();
    }

    double played() const { return engine::Director::instance().elapsedTime() - startedAt; }
    // The clock text for a virtual time of whole frames, which often lands
    // exactly on a hundredth: cut in double with a little slack.
    static std::string clockText(double seconds) {
        const long long n = (long long)(seconds * 100 + 1e-6);
        char text[32];
        std::snprintf(text, sizeof text, "%lld.%02lld", n / 100, n % 100);
        return text;
    }
    // Waits for the cards' entrance to end.
    void settle() { h->advance(0.6); }
    void tap(int cell) { ASSERT_TRUE(h->tap(game->getCardButton(cell))); }
    std::string shown(int cell) const { return game->getCardSprite(cell)->textureFile(); }
    int state(int cell) const { return game->getCardStates()[size_t(cell)]; }
    int picture(int cell) const { return game->getCardPictures()[size_t(cell)]; }
    int countEffect(const std::string& file) const {
        int n = 0;
        for (auto& e : h->effects()) n += e == file;
        return n;
    }
    // Two cells holding the same picture, and a third cell with another.
    void findPair(int& a, int& b, int& other) const {
        a = 0;
        for (b = 1; picture(b) != picture(a); ++b) {
        }
        for (other = 1; picture(other) == picture(a); ++other) {
        }
    }

    // Plays like someone who remembers every picture seen, using only what
    // the cards show. Returns the number of taps.
    int playRemembering() {
        std::map<int, std::string> known;
        auto matched = [&](int cell) { return state(cell) == PlayPosition::kMatched; };
        auto faceDown = [&](int cell) { return shown(cell) == kBack; };
        auto partnerOf = [&](int cell) {
            for (auto& [k, file] : known)
                if (k != cell && file == known[cell] && !matched(k)) return k;
            return -1;
        };
        auto unseen = [&] {
            for (int c = 0; c < 16; ++c)
                if (!known.count(c) && faceDown(c)) return c;
            return -1;
        };
        int taps = 0;
        while (!game->isFinished() && taps < 64) {
            std::vector<int> up;
            for (int c = 0; c < 16; ++c)
                if (!matched(c) && !faceDown(c)) up.push_back(c);
            int next = -1;
            if (up.size() == 1) {
                next = partnerOf(up[0]);
            } else {
                for (auto& [c, file] : known)
                    if (!matched(c) && faceDown(c) && partnerOf(c) >= 0) {
                        next = c;
                        break;
                    }
            }
            if (next < 0) next = unseen();
            if (next < 0) break;
            tap(next);
            ++taps;
            if (game->isFinished()) break;
            h->advance(kFlipDone);
            for (int c = 0; c < 16; ++c)
                if (!faceDown(c)) known[c] = shown(c);
        }
        return taps;
    }
    void waitForShareText() {
        ASSERT_TRUE(h->advanceUntil([&] { return !game->getShareText().empty(); }, 20));
        h->advance(1.0);  // the advert step follows the buttons
    }

    std::unique_ptr<harness::Harness> h;
    PlayPosition* game = nullptr;
    double startedAt = 0;
};

TEST_F(PositionScreen, BoardAndClockSitOnTheCanvas) {
    struct Layout {
        int width, height;
        float card, xs[4], ys[4], clockY;
    };
    const Layout layouts[] = {
        // Banner 150, card 250, gap 10, margin 25.
        {1080, 1920, 250, {150, 410, 670, 930}, {300, 560, 820, 1080}, 1563},
        // Banner 50, card 83, gap 3, margin 9.
        {360, 640, 83, {50, 136, 222, 308}, {100, 186, 272, 358}, 521},
    };
    for (const Layout& l : layouts) {
        harness::HarnessOptions options = small();
        options.width = l.width;
        options.height = l.height;
        start(options);
        for (int cell = 0; cell < 16; ++cell) {
            auto* card = game->getCardSprite(cell);
            EXPECT_FLOAT_EQ(card->getPositionX(), l.xs[cell % 4]) << l.width << " cell " << cell;
            EXPECT_FLOAT_EQ(card->getPositionY(), l.ys[cell / 4]) << l.width << " cell " << cell;
            EXPECT_EQ(card->getContentSize(), engine::Size(l.card, l.card));
            EXPECT_EQ(card->textureFile(), kBack);
            EXPECT_EQ(game->getCardButton(cell)->getPosition(), card->getPosition());
        }
        EXPECT_FLOAT_EQ(game->getTimerLabel()->getPositionX(), l.width / 2.0f);
        EXPECT_NEAR(game->getTimerLabel()->getPositionY(), l.clockY, 0.01f) << l.width;
        EXPECT_EQ(game->getTimerLabel()->getString(), "0.00");
    }
}

// A record made while the data directory's disk is full to the last byte:
// the game keeps it (it shows as the best), says so once on stderr and on
// screen in the game's language, and writes it once there is room, at quit.
TEST_F(PositionScreen, ARecordTheFullDiskRefusesIsKeptSaidOnceAndWrittenAtQuit) {
    for (engine::Language language : {engine::Language::English, engine::Language::Japanese}) {
        SCOPED_TRACE(int(language));
        SmallDisk disk("1m");  // room for the store and its log until it is filled
        if (!disk.whyNot().empty()) GTEST_SKIP() << disk.whyNot();
        harness::HarnessOptions options = small(language);
        options.dataDir = disk.path();
        start(options);
        SaveData::saveInt(kKeyPBestTime, 2000);
        settle();
        // Every pair but the last found, then the disk filled: the record is
        // the save that meets it.
        std::vector<int> order;
        std::vector<bool> used(16, false);
        for (int a = 0; a < 16; ++a)
            for (int b = a + 1; b < 16 && !used[size_t(a)]; ++b)
                if (!used[size_t(b)] && picture(b) == picture(a)) {
                    order.insert(order.end(), {a, b});
                    used[size_t(a)] = used[size_t(b)] = true;
                }
        ASSERT_EQ(order.size(), 16u);
        for (size_t i = 0; i + 1 < order.size(); ++i) {
            tap(order[i]);
            h->advance(kFlipDone);
        }
        disk.fill();
        testing::internal::CaptureStderr();
        tap(order.back());
        ASSERT_TRUE(game->isFinished());
        const int shown = int(game->getElapsedTime() * 100.0f);
        ASSERT_LT(shown, 2000);
        h->advance(1.0);
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(said.find("cannot save in"), said.rfind("cannot save in")) << said;
        EXPECT_NE(said.find("cannot save in " + disk.file("settings.db")), std::string::npos) << said;
        const std::string notice = LocalizedString("NoticeSaveFailed", "");
        EXPECT_FALSE(notice.empty());
        EXPECT_EQ(engine::Notice::instance().text(), notice);
        EXPECT_EQ(SaveData::loadInt(kKeyPBestTime), shown) << "the record was dropped";
        // On screen: the rows just above the bottom of the band change when
        // the notice goes.
        disk.makeRoom();
        const std::string withNotice = disk.file("with.png"), without = disk.file("without.png");
        ASSERT_TRUE(h->renderPng(withNotice));
        h->advance(engine::Notice::kDefaultSeconds);
        EXPECT_EQ(engine::Notice::instance().text(), "") << "the notice stays up for good";
        ASSERT_TRUE(h->renderPng(without));
        auto decode = [](const std::string& path) {
            std::ifstream in(path, std::ios::binary);
            const std::string bytes((std::istreambuf_iterator<char>(in)), {});
            return engine::decodeImage(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
        };
        const auto a = decode(withNotice), b = decode(without);
        ASSERT_TRUE(a && b);
        const int row = a->height - 1 - int(a->height * 0.08f) - 4;
        const size_t from = size_t(row) * size_t(a->width) * 4, length = size_t(a->width) * 4;
        EXPECT_NE(std::memcmp(a->rgba.data() + from, b->rgba.data() + from, length), 0)
            << "the notice was never drawn";
        disk.fill();

        disk.makeRoom();
        game = nullptr;
        h.reset();
        EXPECT_EQ(engine::backend::openSqliteStore(disk.file("settings.db"))->getInt(kKeyPBestTime), shown);
        if (language == engine::Language::English) {
            EXPECT_NE(notice.find("saved"), std::string::npos);
        } else {
            EXPECT_EQ(notice.find("saved"), std::string::npos) << "the Japanese game spoke English";
        }
    }
}

// The rate button offers itself for a record exactly when the store takes
// one. The last pair is found at a float time just under a shown hundredth
// (18.05 s is 18.049999 in single precision): the clock shows 18.04, which
// beats a stored 18.05 but not a stored 18.04.
TEST_F(PositionScreen, TheRateOfferAndTheStoreJudgeTheRecordAlike) {
    constexpr double kStep = 1.0 / 64;  // binary fractions: the clock sums them exactly
    const float finish = 18.05f;
    ASSERT_EQ(PlayPosition::timeHundredths(finish), 1804);
    struct Case {
        int stored;
        bool record;
    };
    for (const Case c : {Case{1805, true}, Case{1804, false}, Case{1900, true}, Case{1700, false}}) {
        SCOPED_TRACE(c.stored);
        start(small());
        SaveData::saveInt(kKeyPBestTime, c.stored);
        h->advance(0.625, kStep);
        std::map<int, std::string> known;
        for (int c1 = 0; c1 < 16; ++c1) known[c1] = PlayPosition::pictureFile(picture(c1));
        // Tap pairs straight from the deal, the last tap held back.
        std::vector<int> order;
        std::vector<bool> used(16, false);
        for (int a = 0; a < 16; ++a) {
            if (used[size_t(a)]) continue;
            for (int b = a + 1; b < 16; ++b)
                if (!used[size_t(b)] && picture(b) == picture(a)) {
                    order.insert(order.end(), {a, b});
                    used[size_t(a)] = used[size_t(b)] = true;
                    break;
                }
        }
        ASSERT_EQ(order.size(), 16u);
        for (size_t i = 0; i + 1 < order.size(); ++i) {
            tap(order[i]);
            h->advance(0.375, kStep);
        }
        const double now = double(game->getElapsedTime());
        ASSERT_LT(now, double(finish));
        h->advance(double(finish) - now, 1.0);  // one step to the very float
        ASSERT_EQ(game->getElapsedTime(), finish);
        tap(order.back());
        ASSERT_TRUE(game->isFinished());
        waitForShareText();
        const int stored = SaveData::loadInt(kKeyPBestTime);
        EXPECT_EQ(stored, c.record ? 1804 : c.stored);
        EXPECT_EQ(h->button("btn_rate.png") != nullptr, c.record) << "the offer and the store disagree";
    }
}

TEST_F(PositionScreen, RememberingPlayerFinishesAndItsTimeIsTheVirtualClock) {
    settle();
    const int taps = playRemembering();
    ASSERT_TRUE(game->isFinished()) << "after " << taps << " taps";
    EXPECT_GE(taps, 16);
    const double t = played();
    EXPECT_NEAR(game->getElapsedTime(), t, 0.005);
    EXPECT_EQ(PlayPosition::getFormatTime(game->getElapsedTime()), clockText(t));
    EXPECT_EQ(game->getTimerLabel()->getString(), clockText(t));
    for (int c = 0; c < 16; ++c) {
        EXPECT_EQ(state(c), PlayPosition::kMatched);
        EXPECT_EQ(shown(c), PlayPosition::pictureFile(picture(c)));
    }
    EXPECT_EQ(countEffect("se_ok.mp3"), 1);
    EXPECT_EQ(countEffect("se_click.mp3"), taps);
    EXPECT_EQ(SaveData::loadInt(kKeyPBestTime), int(game->getElapsedTime() * 100.0f));

    // The clock has stopped, and no tap does anything, not even the click.
    const float final = game->getElapsedTime();
    h->advance(2.0);
    EXPECT_EQ(game->getElapsedTime(), final);
    tap(3);
    h->advance(0.5);
    EXPECT_EQ(countEffect("se_click.mp3"), taps);
    EXPECT_EQ(state(3), PlayPosition::kMatched);

    waitForShareText();
    const auto dot = PlayPosition::getFormatTime(final);
    const auto parts = dot.find('.');
    char line3[64];
    std::snprintf(line3, sizeof line3, "Faster than %.1f%% of players",
                  double(PlayPosition::scorePercentForTime(final)) / 10.0);
    EXPECT_EQ(game->getShareText(), "I matched every pair!\nCleared in " + dot.substr(0, parts) + "." +
                                        dot.substr(parts + 1) + " seconds\n" + line3 + "\nCan you beat my time?");
    EXPECT_TRUE(game->isResultShown());
    // A new record on a version never rated: the rate button is offered.
    EXPECT_NE(h->button("btn_rate.png"), nullptr);
    // The first result screen of a fresh install shows no advert.
    EXPECT_EQ(h->java().count("displayInterstitial"), 0u);
    EXPECT_EQ(SaveData::loadInt(kKeyGameInterstitial), 1);
}

TEST_F(PositionScreen, ForgetfulPlayersMismatchStaysUpUntilTheNextTap) {
    settle();
    int a, b, other;
    findPair(a, b, other);
    tap(a);
    h->advance(kFlipDone);
    tap(other);
    h->advance(5.0);
    EXPECT_EQ(state(a), PlayPosition::kFaceUp);
    EXPECT_EQ(state(other), PlayPosition::kFaceUp);
    EXPECT_EQ(shown(a), PlayPosition::pictureFile(picture(a)));
    EXPECT_EQ(shown(other), PlayPosition::pictureFile(picture(other)));

    // The next tap turns both back; their states change at the middle of the flip.
    tap(b);
    EXPECT_EQ(state(a), PlayPosition::kFaceUp);
    EXPECT_EQ(state(b), PlayPosition::kFaceDown);
    h->advance(0.1);
    EXPECT_EQ(state(a), PlayPosition::kFaceUp);
    h->advance(0.06);
    EXPECT_EQ(state(a), PlayPosition::kFaceDown);
    EXPECT_EQ(state(other), PlayPosition::kFaceDown);
    EXPECT_EQ(state(b), PlayPosition::kFaceUp);
    EXPECT_EQ(shown(a), kBack);
    EXPECT_EQ(shown(other), kBack);
    EXPECT_EQ(shown(b), PlayPosition::pictureFile(picture(b)));
    EXPECT_EQ(countEffect("se_click.mp3"), 3);
    EXPECT_FALSE(game->isFinished());
}

// The clock starts with the entrance, and so do the taps: a card tapped
// while the board still pops in turns up, and the time it took counts.
TEST_F(PositionScreen, TapsDuringTheEntranceCountAsTheClockDoes) {
    h->advance(0.1);
    EXPECT_GT(game->getElapsedTime(), 0.0f);
    tap(5);
    EXPECT_EQ(countEffect("se_click.mp3"), 1);
    h->advance(kFlipDone);
    EXPECT_EQ(state(5), PlayPosition::kFaceUp);
    EXPECT_EQ(shown(5), PlayPosition::pictureFile(picture(5)));
}

// With one card up, a mismatched card still turning up does not stop the
// up card's partner from pairing with it; the mismatched card ends up as the
// one card face up, and the next tap is compared with it.
TEST_F(PositionScreen, PartnerTappedWhileAMismatchTurnsUpFindsThePair) {
    settle();
    int a, partner, other;
    findPair(a, partner, other);
    tap(a);
    h->advance(kFlipDone);
    tap(other);
    h->advance(0.05);
    tap(partner);
    EXPECT_EQ(countEffect("se_click.mp3"), 3);
    EXPECT_EQ(state(a), PlayPosition::kMatched);
    EXPECT_EQ(state(partner), PlayPosition::kMatched);
    EXPECT_EQ(shown(partner), PlayPosition::pictureFile(picture(partner)));
    h->advance(kFlipDone);
    EXPECT_EQ(state(other), PlayPosition::kFaceUp);
    EXPECT_EQ(state(a), PlayPosition::kMatched);
    EXPECT_EQ(state(partner), PlayPosition::kMatched);

    int otherPartner = 0;
    while (otherPartner == other || picture(otherPartner) != picture(other)) ++otherPartner;
    tap(otherPartner);
    EXPECT_EQ(state(other), PlayPosition::kMatched);
    EXPECT_EQ(state(otherPartner), 2);
}

TEST_F(PositionScreen, MatchedPairPulsesAndThenOnlyClicks) {
    settle();
    int a, b, other;
    findPair(a, b, other);
    tap(a);
    h->advance(kFlipDone);
    tap(b);
    // Matched at once, the second card shown without a flip.
    EXPECT_EQ(state(a), PlayPosition::kMatched);
    EXPECT_EQ(state(b), PlayPosition::kMatched);
    EXPECT_EQ(shown(b), PlayPosition::pictureFile(picture(b)));
    h->advance(0.15);
    EXPECT_NEAR(game->getCardSprite(a)->getScale(), 1.2f, 1e-4);
    EXPECT_NEAR(game->getCardSprite(b)->getScale(), 1.2f, 1e-4);
    h->advance(0.2);
    EXPECT_FLOAT_EQ(game->getCardSprite(b)->getScale(), 1.0f);

    tap(a);
    h->advance(kFlipDone);
    EXPECT_EQ(state(a), PlayPosition::kMatched);
    EXPECT_EQ(shown(a), PlayPosition::pictureFile(picture(a)));
    EXPECT_EQ(countEffect("se_click.mp3"), 3);
}

// A flip narrows the card to a sliver at its middle, where the picture
// changes, and ends at full width, in the outer columns as in the inner.
TEST_F(PositionScreen, FlipNarrowsTheCardAndEndsAtFullWidth) {
    settle();
    for (int pair : {0, 1}) {
        const int left = 4 * pair, right = 4 * pair + 3 - pair;  // columns 0 and 3, then 0 and 2
        tap(left);
        tap(right);
        h->advance(0.15);
        for (int cell : {left, right}) {
            EXPECT_LT(std::fabs(game->getCardSprite(cell)->getFlipProjection()), 0.3f) << cell;
            EXPECT_EQ(shown(cell), PlayPosition::pictureFile(picture(cell))) << cell;
        }
        h->advance(kFlipDone);
        for (int cell : {left, right})
            EXPECT_NEAR(game->getCardSprite(cell)->getFlipProjection(), 1.0f, 1e-3f) << cell;
        // Turn both back down before the next pair.
        tap(left);
        tap(right);
        h->advance(kFlipDone);
    }
}

TEST_F(PositionScreen, TappingAFaceUpCardTurnsItBackDown) {
    settle();
    tap(6);
    h->advance(kFlipDone);
    ASSERT_EQ(state(6), PlayPosition::kFaceUp);
    tap(6);
    h->advance(kFlipDone);
    EXPECT_EQ(state(6), PlayPosition::kFaceDown);
    EXPECT_EQ(shown(6), kBack);
}

TEST_F(PositionScreen, TwoQuickTapsTurnUpUncomparedAndTheNextTapTurnsThemBack) {
    settle();
    int a, b, other;
    findPair(a, b, other);
    tap(a);
    h->advance(0.05);
    tap(b);
    h->advance(kFlipDone);
    EXPECT_EQ(state(a), PlayPosition::kFaceUp);
    EXPECT_EQ(state(b), PlayPosition::kFaceUp);
    tap(other);
    h->advance(kFlipDone);
    EXPECT_EQ(state(a), PlayPosition::kFaceDown);
    EXPECT_EQ(state(b), PlayPosition::kFaceDown);
    EXPECT_EQ(state(other), PlayPosition::kFaceUp);
}

TEST_F(PositionScreen, ThirdCardWhileTwoAreTurningChangesNothing) {
    settle();
    tap(0);
    h->advance(0.05);
    tap(1);
    h->advance(0.05);
    tap(2);
    h->advance(kFlipDone);
    EXPECT_EQ(state(0), PlayPosition::kFaceUp);
    EXPECT_EQ(state(1), PlayPosition::kFaceUp);
    EXPECT_EQ(state(2), PlayPosition::kFaceDown);
    EXPECT_EQ(shown(2), kBack);
    EXPECT_EQ(countEffect("se_click.mp3"), 2);
}

TEST_F(PositionScreen, TapsOnATurningCardChangeNothing) {
    settle();
    tap(9);
    h->advance(0.05);
    tap(9);  // first half
    h->advance(0.15);
    tap(9);  // second half
    h->advance(kFlipDone);
    EXPECT_EQ(state(9), PlayPosition::kFaceUp);
    EXPECT_EQ(shown(9), PlayPosition::pictureFile(picture(9)));
    EXPECT_EQ(countEffect("se_click.mp3"), 1);

    // While the two face-up cards turn back, no fourth card joins in.
    auto pick = [&](std::vector<int> avoid) {
        for (int c = 0; c < 16; ++c) {
            bool ok = true;
            for (int x : avoid) ok = ok && c != x && picture(c) != picture(x);
            if (ok) return c;
        }
        return -1;
    };
    const int first = pick({9});
    const int second = pick({9, first});
    const int fourth = pick({9, first, second});
    tap(first);
    h->advance(kFlipDone);
    ASSERT_EQ(state(first), PlayPosition::kFaceUp);
    ASSERT_EQ(state(9), PlayPosition::kFaceUp);
    tap(second);
    h->advance(0.05);
    tap(fourth);
    h->advance(kFlipDone);
    EXPECT_EQ(state(9), PlayPosition::kFaceDown);
    EXPECT_EQ(state(first), PlayPosition::kFaceDown);
    EXPECT_EQ(state(second), PlayPosition::kFaceUp);
    EXPECT_EQ(state(fourth), PlayPosition::kFaceDown);
    EXPECT_EQ(countEffect("se_click.mp3"), 3);
}

TEST_F(PositionScreen, ClockKeepsExactTimeAcrossFrameSteps) {
    h->advance(3.5, kFrame);
    EXPECT_NEAR(game->getElapsedTime(), 3.5, 1e-4);
    EXPECT_EQ(game->getTimerLabel()->getString(), "3.50");
    h->advance(2.0, 1.0 / 7.0);
    EXPECT_NEAR(game->getElapsedTime(), 5.5, 1e-4);
    EXPECT_EQ(game->getTimerLabel()->getString(), "5.50");
}

// A hundred seconds of 1/60 s frames, fed to the per-frame step as the director
// would: summing them in single precision would lose the hundredths.
TEST_F(PositionScreen, ClockKeepsTheHundredthsOverLongRuns) {
    for (int frame = 0; frame < 6000; ++frame) game->update(float(kFrame));
    EXPECT_NEAR(game->getElapsedTime(), 100.0, 1e-4);
    EXPECT_EQ(game->getTimerLabel()->getString(), "100.00");
    for (int step = 0; step < 700; ++step) game->update(float(1.0 / 7.0));
    EXPECT_NEAR(game->getElapsedTime(), 200.0, 1e-4);
    EXPECT_EQ(game->getTimerLabel()->getString(), "200.00");
}

TEST_F(PositionScreen, ClockStandsStillInTheBackground) {
    h->advance(1.0);
    h->background();
    h->advance(30.0);
    EXPECT_NEAR(game->getElapsedTime(), 1.0, 1e-4);
    h->foreground();
    h->advance(1.0);
    EXPECT_NEAR(game->getElapsedTime(), 2.0, 1e-4);
    EXPECT_EQ(game->getTimerLabel()->getString(), "2.00");
}

// Slower than 99.99 s: the clock showed the real time, the result shows
// 99.99 and the stored best (the default 99.99 s) stays.
TEST_F(PositionScreen, SlowRunShowsTheCappedTimeAndStoresNothing) {
    settle();
    h->advance(123.0, 0.5);
    EXPECT_EQ(game->getTimerLabel()->getString().substr(0, 4), "123.");
    playRemembering();
    ASSERT_TRUE(game->isFinished());
    EXPECT_GT(played(), 123.0);
    EXPECT_FLOAT_EQ(game->getElapsedTime(), 99.99f);
    EXPECT_EQ(SaveData::loadInt(kKeyPBestTime), 9999);
    waitForShareText();
    EXPECT_NE(game->getShareText().find("Cleared in 99.99 seconds"), std::string::npos) << game->getShareText();
    // Both rows read 99″99; equalling the record offers no rate button.
    EXPECT_EQ(h->visibleSprites("num_m_9.png").size(), 8u);
    EXPECT_EQ(h->button("btn_rate.png"), nullptr);
}

TEST_F(PositionScreen, ChineseShareTextAndTheFifthResultScreensAdvert) {
    start(small(engine::Language::ChineseSimplified));
    SaveData::saveInt(kKeyGameInterstitial, 4);
    settle();
    playRemembering();
    ASSERT_TRUE(game->isFinished());
    waitForShareText();
    const std::string time = PlayPosition::getFormatTime(game->getElapsedTime());
    char line3[96];
    std::snprintf(line3, sizeof line3, "比%.1f%%的玩家更快！",
                  double(PlayPosition::scorePercentForTime(game->getElapsedTime())) / 10.0);
    EXPECT_EQ(game->getShareText(),
              "我找齐了所有配对！\n用时" + time + "秒\n" + line3 + "\n你能比我更快吗？");
    EXPECT_EQ(h->java().count("displayInterstitial"), 1u);
    EXPECT_EQ(SaveData::loadInt(kKeyGameInterstitial), 5);
}

}  // namespace
