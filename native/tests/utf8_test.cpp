/*
 * Checks the UTF-8 helpers against byte strings: lossy repair with one replacement per invalid
 * unit, the message for the first invalid position, Unicode whitespace trimming, cutting at a
 * character boundary and ASCII-only lowering.
 */
#include "native/utf8.h"

#include <gtest/gtest.h>

namespace quorvale {
namespace {

// The same three bytes that utf8Lossy appends for each invalid unit.
const std::string replacement = "\xEF\xBF\xBD";

// Traced through stepAt, the bytes ED A0 80 give three replacements: lead ED allows only 80–9F
// next, so A0 fails after one byte, and A0 and 80 then each fail alone as leads.
TEST(Utf8Lossy, ReplacesEachMaximalInvalidSequenceOnce) {
    const struct {
        std::string bytes;
        std::string text;
    } cases[] = {
        {"plain", "plain"},
        {"Fen\xC3\xAAtre", "Fen\xC3\xAAtre"},
        {"\xE2\x82\xAC", "\xE2\x82\xAC"}, // "€" passes whole
        {"Caf\xE9", "Caf" + replacement},
        {"a\xFF"
         "b",
         "a" + replacement + "b"},                // a byte that never starts anything
        {"\xF0\x9F\x8E\xB5", "\xF0\x9F\x8E\xB5"}, // a four-byte character
        {"\xF0\x9F\x8E", replacement},            // truncated at the end: one replacement
        {"\xF0\x9F\x8E"
         "A",
         replacement + "A"},
        {"\xE2\x82"
         "x",
         replacement + "x"},                                       // truncated in the middle
        {"\xC0\xAF", replacement + replacement},                   // overlong lead is invalid alone
        {"\xED\xA0\x80", replacement + replacement + replacement}, // surrogate: not UTF-8
        {"\xF4\x90\x80\x80", replacement + replacement + replacement + replacement}, // > U+10FFFF
        {"\xFF", replacement},
    };
    for (const auto& c : cases)
        EXPECT_EQ(utf8Lossy(c.bytes), c.text) << c.bytes;
    // A null pointer gives an empty string rather than a failure.
    EXPECT_EQ(utf8LossyOrEmpty(nullptr), "");
    EXPECT_EQ(utf8LossyOrEmpty("Caf\xE9"), "Caf" + replacement);
}

TEST(DescribeInvalidUtf8, NamesTheFirstInvalidPosition) {
    // Traced: in "ab", E2, 82, "x", the "x" fails at the second continuation, so the unit is two
    // bytes from index 2; with nothing after E2 82 the step is truncated instead.
    EXPECT_EQ(describeInvalidUtf8("{\"ok\":true}\n"), std::nullopt);
    EXPECT_EQ(describeInvalidUtf8("abc\xFF"), "invalid utf-8 sequence of 1 bytes from index 3");
    EXPECT_EQ(describeInvalidUtf8("ab\xE2\x82x"), "invalid utf-8 sequence of 2 bytes from index 2");
    EXPECT_EQ(describeInvalidUtf8("abcd\xE2\x82"), "incomplete utf-8 byte sequence from index 4");
}

TEST(TrimWhitespace, RemovesUnicodeWhiteSpaceAtBothEnds) {
    EXPECT_EQ(trimWhitespace(" \t\n a b \r\n"), "a b");
    EXPECT_EQ(trimWhitespace("\f\v-6.0 dB\v\f"), "-6.0 dB");
    EXPECT_EQ(trimWhitespace("\xC2\xA0x\xE3\x80\x80"), "x"); // no-break space, ideographic space
    EXPECT_EQ(trimWhitespace("   "), "");
    EXPECT_EQ(trimWhitespace("\xC3\xA9"), "\xC3\xA9");
    // An invalid byte stops trimming from both ends, so the spaces beyond it stay outside the
    // result while the byte is kept.
    EXPECT_EQ(trimWhitespace(" \xFF "), "\xFF"); // invalid bytes are kept, not trimmed into
}

// With maxBytes 4, byte 4 and then byte 3 are continuation bytes, so the cut backs up to 2; with 5
// the whole text fits.
TEST(CutAtCharacterBoundary, NeverSplitsACharacter) {
    const std::string text = "ab\xE2\x82\xAC"; // "ab€"
    EXPECT_EQ(cutAtCharacterBoundary(text, 5), 5u);
    EXPECT_EQ(cutAtCharacterBoundary(text, 4), 2u);
    EXPECT_EQ(cutAtCharacterBoundary(text, 3), 2u);
    EXPECT_EQ(cutAtCharacterBoundary(text, 2), 2u);
    EXPECT_EQ(cutAtCharacterBoundary(text, 0), 0u);
}

TEST(AsciiLower, LowersOnlyAsciiLetters) {
    // Bytes of non-ASCII characters pass unchanged, as does every non-letter.
    EXPECT_EQ(asciiLower("Fx|DELAY \xC3\x89"), "fx|delay \xC3\x89");
}

} // namespace
} // namespace quorvale
