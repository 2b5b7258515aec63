// Line breaking: the same lines as measuring the whole rest for every line,
// with the text measured a bounded number of times over, however long it is.
#include <gtest/gtest.h>

#include "line_break.h"
#include "quadratic_lines.h"

namespace {

std::string repeat(const std::string& piece, size_t times) {
    std::string s;
    for (size_t i = 0; i < times; ++i) s += piece;
    return s;
}

struct LineCase {
    const char* fault;
    std::string text;
    int wrap;
};

void PrintTo(const LineCase& c, std::ostream* os) { *os << c.fault; }

class LineBreak : public ::testing::TestWithParam<LineCase> {};

TEST_P(LineBreak, SameLinesAsTheReferenceAndLinearWork) {
    const LineCase& c = GetParam();
    linetest::FixedWidthFont reference, font;
    std::vector<std::string> want = linetest::quadraticLines(c.text, c.wrap, reference.measure());
    EXPECT_EQ(engine::backend::breakLines(c.text, c.wrap, font.measure()), want);
    // Measuring the rest again for every line would give the text's length
    // times the number of lines.
    EXPECT_LE(font.bytesMeasured, 8 * c.text.size() + 64) << "measured " << font.bytesMeasured << " bytes";
}

const std::string kWords = "tap the same cells in the same order ";

INSTANTIATE_TEST_SUITE_P(
    Cases, LineBreak,
    ::testing::Values(
        LineCase{"WordsBrokenAtTheLastSpaceThatFits", "tap the same cells in the same order", 120},
        LineCase{"RunOfSpacesAtABreakDropped", "tap      the same     cells", 60},
        LineCase{"WordWiderThanTheLineCutBetweenCharacters", "Supercalifragilistic", 40},
        LineCase{"MultibyteCharactersNeverSplit", "记忆训练记忆训练记忆训练", 70},
        LineCase{"TwoAndFourByteCharactersNeverSplit", "\xc3\xa9t\xc3\xa9 \xf0\x9f\x90\x87\xf0\x9f\x90\x87\xf0\x9f\x90\x87", 45},
        LineCase{"WrapNarrowerThanOneGlyphStillAdvances", "abc def", 1},
        LineCase{"NewlinesAndCarriageReturnsEndParagraphs", "one two\r\n\nthree four five\n", 50},
        LineCase{"NoWrapKeepsEachParagraphWhole", "a long line\nand another", 0},
        LineCase{"BrokenUtf8StaysBounded", "ab\xff\xfe\xc3(\x01z ab\xff\xfe\xc3(\x01z", 30},
        LineCase{"LongFeedTitleOfWordsMeasuredOnce", repeat(kWords, 1000), 300},
        LineCase{"LongTextWithoutSpacesMeasuredOnce", repeat("x", 30000), 40},
        LineCase{"LongTextInOneWideLineMeasuredOnce", repeat("wide words ", 3000), 1 << 30}),
    [](const auto& info) { return std::string(info.param.fault); });

}  // namespace
