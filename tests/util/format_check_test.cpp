// The check that a string file's text may be used as a printf format for a
// given argument list.
#include <gtest/gtest.h>

#include "util/LocalizedString.h"

// Runs formatAccepts over a table of format texts, argument signatures and expected answers, then
// over null input. A text passes when its conversions match the signature in number, order and
// kind.
TEST(FormatAccepts, MatchesConversionsAgainstTheArgumentList) {
    // In a signature, i stands for an integer, d for a floating-point value and s for a string, so
    // the conversion %d needs i and is refused against d. %% takes no argument. A width of 999
    // passes and 1000 does not.
    const struct {
        const char* format;
        const char* signature;
        bool accepted;
    } cases[] = {
        // accepted
        {"Level %d", "i", true},
        {"%d / %d", "ii", true},
        {"%.1f%% of players", "d", true},
        {"Cleared in %s.%s seconds", "ss", true},
        {"%d.%02d seconds", "ii", true},
        {"%-5d|%+d|% d|%05.1f|%'d", "iiidi", true},
        {"%i %u %x %X %o", "iiiii", true},
        {"%e %E %g %G %a %A %F %lf", "dddddddd", true},
        {"%.3s|%10s|%-10s", "sss", true},
        {"%#x %#o %#.2f", "iid", true},
        {"100%%", "", true},
        {"plain text", "", true},
        {"", "", true},
        {"%999d", "i", true},
        // wrong count or type
        {"Level", "i", false},
        {"%d", "", false},
        {"%d %d", "i", false},
        {"%d", "ii", false},
        {"%s", "i", false},
        {"%d", "s", false},
        {"%f", "i", false},
        {"%d", "d", false},
        {"%s.%d", "ss", false},
        // refused outright
        {"%n", "", false},
        {"%d%n", "i", false},
        {"%*d", "ii", false},
        {"%.*f", "id", false},
        {"%1$d", "i", false},
        {"%ld", "i", false},
        {"%lld", "i", false},
        {"%hd", "i", false},
        {"%zu", "i", false},
        {"%ls", "s", false},
        {"%Lf", "d", false},
        {"%c", "i", false},
        {"%p", "s", false},
        {"%q", "", false},
        {"50%", "", false},
        {"%5%", "", false},
        {"%1000d", "i", false},
        {"%.1000f", "d", false},
        {"%#d", "i", false},
        {"%#s", "s", false},
        {"%05s", "s", false},
        {"%d", "x", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(formatAccepts(c.format, c.signature), c.accepted) << c.format << " with \"" << c.signature << '"';
}

TEST(FormatAccepts, NullTextOrSignatureIsRefused) {
    // An empty signature suits a text without conversions, so the null text alone causes this
    // refusal.
    EXPECT_FALSE(formatAccepts(nullptr, ""));
    // "x" has no conversions to mismatch, so here the null signature is the cause.
    EXPECT_FALSE(formatAccepts("x", nullptr));
}
