// The history export: a small fixture history against golden files in each
// format, read back as a CSV reader and a JSON parser would, and the local
// times across midnight, a leap day and odd offsets.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "engine/json.h"
#include "util/HistoryExport.h"

namespace {

// The braces fill RunRecord by position, so these parameters must stay in the order of its fields;
// the strings are taken by value and moved in.
engine::RunRecord run(std::string mode, double value, std::string shown, int64_t endedAt, int32_t offset,
                      double duration, bool seeded, std::string version) {
    return {std::move(mode), value, std::move(shown), endedAt, offset, duration, seeded, std::move(version)};
}

// What each column must survive: commas, quotes, line ends, tabs,
// backslashes, non-ASCII text and bytes that are not UTF-8.
std::vector<engine::RunRecord> fixture() {
    // Later tests pick rows by index: row 3 holds the line ends and tab, row 4 the stray 0xff
    // byte. Add new rows at the end, and update the golden files with them.
    return {
        run("order", 7, "7", 1767225600, 9 * 3600, 41.2, false, "1.4.0"),
        run("position", 23.45, "23.45 s", 1767229200, -5 * 3600, 23.4504, true, "1.4.0"),
        run("matrix", 12, "12, \"best\"", 1835438400, 5 * 3600 + 45 * 60, 0, false, "1.4.0"),
        run("one_cell", 0.1, "line one\nline two\ttab\r", 0, 0, 1.0005, false, "2.0-dev\\x"),
        run("order", 1e21, "\xe6\x97\xa5\xe6\x9c\xac \xff!", 1000000000, 19 * 60 + 32, 3, false, ""),
    };
}

std::string golden(const char* name) {
    // Binary mode keeps CRLF as two bytes on every platform, so the comparison is byte for byte. A
    // file that cannot be opened fails the check below and reads as an empty string.
    std::ifstream in(std::string(HISTORY_GOLDEN_DIR) + "/" + name, std::ios::binary);
    EXPECT_TRUE(in) << name;
    return {std::istreambuf_iterator<char>(in), {}};
}

// RFC 4180 as a spreadsheet reads it: rows of fields.
std::vector<std::vector<std::string>> readCsv(const std::string& text) {
    // Starting with one row of one empty field means rows.back().back() exists from the first
    // character on.
    std::vector<std::vector<std::string>> rows(1, std::vector<std::string>(1));
    bool quoted = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // Taken afresh for each character, because adding a field or row below can reallocate the
        // vectors and leave an older reference dangling.
        std::string& field = rows.back().back();
        if (quoted) {
            // Inside quotes a doubled quote is one literal quote, so the pair is tested before the
            // closing quote: "a""b" reads as a"b. Commas and line ends in here are plain text.
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') field += text[++i];
            else if (c == '"') quoted = false;
            else field += c;
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            rows.back().emplace_back();
        } else if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            // Steps over the LF so that CRLF ends one row. A CR or LF on its own outside quotes
            // falls through to the field's text.
            ++i;
            rows.emplace_back(1);
        } else {
            field += c;
        }
    }
    // Text ending in CRLF has just opened an empty row, which goes here. Without that final CRLF
    // the last real row would be dropped instead, and the callers' row counts would fail.
    rows.pop_back();  // after the last line end
    return rows;
}

TEST(HistoryExport, EachFormatMatchesItsGoldenFile) {
    struct Case {
        HistoryFormat format;
        const char* file;
    };
    for (const Case& c : {Case{HistoryFormat::Csv, "runs.csv"}, Case{HistoryFormat::Tsv, "runs.tsv"},
                          Case{HistoryFormat::Json, "runs.json"}}) {
        SCOPED_TRACE(c.file);
        const std::string made = formatHistory(fixture(), c.format);
        // EXPECT rather than ASSERT, so a mismatch still writes the .actual file and the remaining
        // formats are still compared.
        EXPECT_EQ(made, golden(c.file));
        // Beside the build, for a look at what changed.
        if (made != golden(c.file)) std::ofstream(std::string(c.file) + ".actual", std::ios::binary) << made;
    }
}

TEST(HistoryExport, NoRunsIsTheHeaderAlone) {
    // CSV lines end in CRLF and TSV lines in LF alone, even for the header. JSON has no header, so
    // no runs is an empty array.
    EXPECT_EQ(formatHistory({}, HistoryFormat::Csv), "mode,value,shown,ended,duration,seeded,version\r\n");
    EXPECT_EQ(formatHistory({}, HistoryFormat::Tsv), "mode\tvalue\tshown\tended\tduration\tseeded\tversion\n");
    EXPECT_EQ(formatHistory({}, HistoryFormat::Json), "[]\n");
}

TEST(HistoryExport, CsvReadsBackFieldForField) {
    const auto runs = fixture();
    const auto rows = readCsv(formatHistory(runs, HistoryFormat::Csv));
    // The extra row is the header, hence rows[i + 1] for run i below. ASSERT stops the test before
    // a short result could be indexed out of range.
    ASSERT_EQ(rows.size(), runs.size() + 1);
    for (size_t i = 0; i < runs.size(); ++i) {
        ASSERT_EQ(rows[i + 1].size(), 7u) << i;
        EXPECT_EQ(rows[i + 1][0], runs[i].mode);
        EXPECT_EQ(std::stod(rows[i + 1][1]), runs[i].value);
        EXPECT_EQ(rows[i + 1][2], runs[i].shown);
        EXPECT_EQ(rows[i + 1][6], runs[i].version);
    }
}

TEST(HistoryExport, ValuesReadBackAsTheSameNumberInFewDigits) {
    struct Case {
        double value;
        const char* text;
    };
    // The expected texts use only as many digits as the value needs from 15 up: 1/3 takes 16 and
    // 0.1 + 0.2 takes 17. 5e-324 is expected with 15, although fewer would read back the same.
    for (const Case& c : {Case{0.1 + 0.2, "0.30000000000000004"}, Case{1.0 / 3, "0.3333333333333333"},
                          Case{5e-324, "4.94065645841247e-324"}, Case{-0.0, "-0"}, Case{1e100, "1e+100"},
                          Case{2.5, "2.5"}}) {
        const std::string csv = formatHistory({run("m", c.value, "", 0, 0, 0, false, "")}, HistoryFormat::Csv);
        const auto rows = readCsv(csv);
        ASSERT_EQ(rows.size(), 2u);
        // Only this text check sees the sign of -0.0, since the numeric comparison below treats -0
        // and 0 as equal.
        EXPECT_EQ(rows[1][1], c.text);
        // strtod rather than std::stod, which can throw out_of_range for a subnormal such as
        // 5e-324.
        EXPECT_EQ(std::strtod(rows[1][1].c_str(), nullptr), c.value) << rows[1][1];
    }
}

TEST(HistoryExport, JsonParsesStrictlyWithTheSameColumns) {
    const auto runs = fixture();
    auto doc = engine::JsonDocument::parse(formatHistory(runs, HistoryFormat::Json));
    ASSERT_TRUE(doc);
    ASSERT_EQ(doc->root().size(), runs.size());
    for (size_t i = 0; i < runs.size(); ++i) {
        const auto row = doc->root().at(i);
        EXPECT_EQ(row.getString("mode"), runs[i].mode);
        // This compares against isoLocalTime itself, so it proves that the right time and offset
        // reach the column; the dates themselves are checked in LocalTimesCarryTheirOffset.
        EXPECT_EQ(row.getString("ended"), isoLocalTime(runs[i].endedAt, runs[i].utcOffset));
        EXPECT_EQ(row.getString("version"), runs[i].version);
        EXPECT_FALSE(row.child("duration").isMissing());
    }
    // Bytes that are not UTF-8 become U+FFFD; the rest is kept.
    EXPECT_EQ(doc->root().at(4).getString("shown"), "\xe6\x97\xa5\xe6\x9c\xac \xef\xbf\xbd!");
    EXPECT_EQ(doc->root().at(3).getString("shown"), runs[3].shown);

    struct Case {
        const char* what;
        std::string shown, read;
    };
    // Each bad byte becomes its own U+FFFD: the cut-off pair e6 97 gives two, not one for the
    // whole sequence. The | separators show that good text after a bad sequence is kept.
    for (const Case& c : {
             Case{"two, three and four bytes", "\xd1\x88 \xc2\xa9 \xe6\x97\xa5 \xf0\x9f\x90\x87",
                  "\xd1\x88 \xc2\xa9 \xe6\x97\xa5 \xf0\x9f\x90\x87"},
             Case{"overlong", "\xc1\xbf|\xe0\x80\xaf|\xf0\x80\x80\xaf",
                  "\xef\xbf\xbd\xef\xbf\xbd|\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd|"
                  "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd"},
             Case{"surrogate and past U+10FFFF", "\xed\xa0\x80|\xf4\x90\x80\x80",
                  "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd|\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd"},
             Case{"cut short", "ab\xe6\x97", "ab\xef\xbf\xbd\xef\xbf\xbd"},
         }) {
        auto one = engine::JsonDocument::parse(formatHistory({run("m", 1, c.shown, 0, 0, 0, false, "")}, HistoryFormat::Json));
        ASSERT_TRUE(one) << c.what;
        EXPECT_EQ(one->root().at(0).getString("shown"), c.read) << c.what;
    }
}

TEST(HistoryExport, ValuesNoNumberHoldsAreLeftEmpty) {
    auto odd = run("order", std::numeric_limits<double>::infinity(), "x", 0, 0,
                   std::numeric_limits<double>::quiet_NaN(), false, "v");
    // Infinity and NaN leave their fields empty but keep the commas, so later columns stay in
    // place.
    EXPECT_EQ(formatHistory({odd}, HistoryFormat::Csv),
              "mode,value,shown,ended,duration,seeded,version\r\norder,,x,1970-01-01T00:00:00+00:00,,false,v\r\n");
    // JSON has no literal for infinity or NaN, so writing either one bare would make this parse
    // fail.
    EXPECT_TRUE(engine::JsonDocument::parse(formatHistory({odd}, HistoryFormat::Json)));
}

TEST(HistoryExport, LocalTimesCarryTheirOffset) {
    struct Case {
        int64_t unix;
        int32_t offset;
        const char* iso;
    };
    // The offset is added before the date is split: 0 with offset -1 is local second -1, the last
    // second of 1969, so the day must round down, not towards zero. An offset's seconds are
    // written only when they are not zero.
    for (const Case& c : {
             Case{0, 0, "1970-01-01T00:00:00+00:00"},
             Case{0, -1, "1969-12-31T23:59:59-00:00:01"},
             Case{1767225599, 1, "2026-01-01T00:00:00+00:00:01"},
             Case{1835438400 - 12 * 3600, -3600, "2028-02-28T23:00:00-01:00"},
             Case{1835438400 + 11 * 3600 + 59 * 60, 5 * 3600 + 45 * 60, "2028-03-01T05:44:00+05:45"},
             Case{951782400, 0, "2000-02-29T00:00:00+00:00"},
             Case{4102444800, 14 * 3600, "2100-01-01T14:00:00+14:00"},
             Case{1711846800, 2 * 3600, "2024-03-31T03:00:00+02:00"},
             Case{1711846799, 3600, "2024-03-31T01:59:59+01:00"},
             Case{253402300799, 0, "9999-12-31T23:59:59+00:00"},
             // The ends of a century and of a 400-year cycle.
             Case{4107499200, 0, "2100-02-28T12:00:00+00:00"},
             Case{4107585600, 0, "2100-03-01T12:00:00+00:00"},
             Case{13574520000, 0, "2400-02-28T12:00:00+00:00"},
             Case{13574606400, 0, "2400-02-29T12:00:00+00:00"},
             Case{13569422400, 0, "2399-12-31T12:00:00+00:00"},
         }) {
        EXPECT_EQ(isoLocalTime(c.unix, c.offset), c.iso) << c.unix << " " << c.offset;
    }
    // Adding the offset here would overflow int64_t, which is undefined for signed integers; the
    // expected answer is an empty string.
    EXPECT_EQ(isoLocalTime(INT64_MAX, 3600), "") << "no time past the end of the clock";
}

TEST(HistoryExport, FormatNames) {
    EXPECT_EQ(parseHistoryFormat("csv"), HistoryFormat::Csv);
    EXPECT_EQ(parseHistoryFormat("tsv"), HistoryFormat::Tsv);
    EXPECT_EQ(parseHistoryFormat("json"), HistoryFormat::Json);
    // Names match in lower case only, and an unknown or empty name gives nullopt rather than a
    // default format.
    EXPECT_EQ(parseHistoryFormat("CSV"), std::nullopt);
    EXPECT_EQ(parseHistoryFormat(""), std::nullopt);
}

}  // namespace
