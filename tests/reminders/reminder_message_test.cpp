// The reminder messages: which of the six texts a draw picks, the records
// they quote (absent ones read as their first-launch values, so the first
// launch says what every later one says), in English and Japanese, and that
// every reminder set draws its own message.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "harness.h"
#include "util/LocalizedString.h"
#include "util/SaveData.h"
#include "util/UtilitiesFunc.h"

namespace {

// Checks the reminder text end to end: records go into SaveData, a fixed random source supplies
// the draws, and UtilitiesFunc turns both into a message. The table test asks for messages
// directly and compares them with a row's six texts, while the last test lets
// setNotificationDays() ask and reads the messages from the recorded Java calls. When stored is
// false the three numbers are not written, which is how a row tests absent records.
struct Records {
    bool stored;
    int level, time, score;
};

struct MessageCase {
    const char* name;
    engine::Language language;
    Records records;
    // The position is the draw's remainder by six: 2 quotes level, 3 quotes time and 4 quotes
    // score, while 0, 1 and 5 quote no record.
    std::vector<std::string> texts;  // for draws 0 ... 5
};

// Times are hundredths of a second with two decimals kept, so 1234 reads 12.34 and 2005 reads
// 20.05. The first two English rows expect equal texts because an absent time reads as 9999, the
// same value the second row stores.
const MessageCase kCases[] = {
    {"EnglishAbsentRecords", engine::Language::English, {false, 0, 0, 0},
     {"Time for a quick memory workout!", "The rabbits are waiting for you. Come and play!",
      "Your best in Order is level 0. Can you go further?", "Your best Position time is 99.99 s. Can you beat it?",
      "Your Matrix record is 0 rabbits. Can you find more?", "A little play every day keeps your memory sharp."}},
    {"EnglishFirstLaunchTime", engine::Language::English, {true, 0, 9999, 0},
     {"Time for a quick memory workout!", "The rabbits are waiting for you. Come and play!",
      "Your best in Order is level 0. Can you go further?", "Your best Position time is 99.99 s. Can you beat it?",
      "Your Matrix record is 0 rabbits. Can you find more?", "A little play every day keeps your memory sharp."}},
    {"EnglishStoredRecords", engine::Language::English, {true, 12, 1234, 37},
     {"Time for a quick memory workout!", "The rabbits are waiting for you. Come and play!",
      "Your best in Order is level 12. Can you go further?", "Your best Position time is 12.34 s. Can you beat it?",
      "Your Matrix record is 37 rabbits. Can you find more?", "A little play every day keeps your memory sharp."}},
    {"JapaneseAbsentRecords", engine::Language::Japanese, {false, 0, 0, 0},
     {"ひと休みに、記憶力トレーニングはいかが？", "うさぎたちが待っているよ。遊びに来てね！",
      "道順おぼえの最高記録はレベル0。記録更新をめざそう！", "ペアさがしのベストタイムは99.99秒。もっと縮められるかな？",
      "うさぎさがしの最高記録は0匹。もっと見つけられるかな？", "毎日少しずつ遊んで、記憶力をきたえよう！"}},
    {"JapaneseStoredRecords", engine::Language::Japanese, {true, 7, 2005, 12},
     {"ひと休みに、記憶力トレーニングはいかが？", "うさぎたちが待っているよ。遊びに来てね！",
      "道順おぼえの最高記録はレベル7。記録更新をめざそう！", "ペアさがしのベストタイムは20.05秒。もっと縮められるかな？",
      "うさぎさがしの最高記録は12匹。もっと見つけられるかな？", "毎日少しずつ遊んで、記憶力をきたえよう！"}},
};

class ReminderMessage : public ::testing::TestWithParam<MessageCase> {
protected:
    // The rows switch between English and Japanese within one process, so the localized strings
    // are reset before and after each of them.
    void SetUp() override { resetLocalizedStringsForTests(); }
    void TearDown() override { resetLocalizedStringsForTests(); }
};

harness::HarnessOptions unlaunched(engine::Language language) {
    harness::HarnessOptions o;
    // A launch sets day reminders of its own, which would add calls and use up draws from the
    // fixed source.
    o.launch = false;
    o.language = language;
    return o;
}

}  // namespace

TEST_P(ReminderMessage, DrawPicksTheTextAndQuotesTheRecordsStoredNow) {
    const MessageCase& c = GetParam();
    harness::Harness h(unlaunched(c.language));
    // Only rows with stored records write anything; the others must find the keys missing, since a
    // stored 0 for the time would not read as 99.99.
    if (c.records.stored) {
        SaveData::saveInt(kKeyOBestLevel, c.records.level);
        SaveData::saveInt(kKeyPBestTime, c.records.time);
        SaveData::saveInt(kKeyMBestScore, c.records.score);
    }
    // Large draws too: only the remainder by six may count.
    engine::setRandomSource(std::make_shared<harness::FixedRandom>(
        std::vector<uint32_t>{0, 1, 2, 3, 4, 5, 4294967292u, 4294967293u, 4294967294u, 4294967295u, 6, 7}));
    std::vector<std::string> texts;
    // One message per draw, twelve in all, so the position in texts tells which draw made it. The
    // large draws would go wrong with a signed remainder: 4294967292 read as an int is -4, and -4
    // % 6 is -4, not 0.
    for (int i = 0; i < 12; ++i) texts.push_back(UtilitiesFunc::getNotificationMessage());
    std::vector<std::string> expected = c.texts;
    // 4294967292 mod 6 = 0, so the second six draws give 0, 1, 2, 3, 0, 1.
    for (int r : {0, 1, 2, 3, 0, 1}) expected.push_back(c.texts[size_t(r)]);
    EXPECT_EQ(texts, expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, ReminderMessage, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ReminderMessages, EachReminderDrawsItsOwnMessage) {
    // This test has no fixture, so it resets the strings itself. The inner block ends the harness
    // before the closing reset.
    resetLocalizedStringsForTests();
    {
        harness::Harness h(unlaunched(engine::Language::English));
        SaveData::saveInt(kKeyOBestLevel, 5);
        // The draws run backwards from 5 to 0, so the messages must come out in reverse order. One
        // message shared by the six reminders, or a draw skipped between two of them, would show
        // up in the comparison.
        engine::setRandomSource(std::make_shared<harness::FixedRandom>(std::vector<uint32_t>{5, 4, 3, 2, 1, 0}));
        UtilitiesFunc::setNotificationDays();
        std::vector<std::string> messages;
        for (const auto& c : h.java().callsTo("showLocalNotification")) messages.push_back(c.args[0]);
        // Only the level was stored, so the score and time texts show their defaults, 0 and 99.99.
        EXPECT_EQ(messages, (std::vector<std::string>{
                                "A little play every day keeps your memory sharp.",
                                "Your Matrix record is 0 rabbits. Can you find more?",
                                "Your best Position time is 99.99 s. Can you beat it?",
                                "Your best in Order is level 5. Can you go further?",
                                "The rabbits are waiting for you. Come and play!",
                                "Time for a quick memory workout!",
                            }));
    }
    resetLocalizedStringsForTests();
}
