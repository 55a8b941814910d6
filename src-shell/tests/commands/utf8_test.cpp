/*
 * Tests the UTF-8 helpers. decode_utf8_lossy replaces invalid input with U+FFFD.
 * describe_invalid_utf8 names the first bad position, or gives nullopt for valid text.
 * trim_white_space strips Unicode white space, and cut_at_character_boundary moves a cut back so
 * it never falls inside a character.
 */
#include "commands/utf8.h"

#include <gtest/gtest.h>

namespace quorvale::commands {
namespace {

// The UTF-8 bytes of U+FFFD, the replacement character.
const std::string replacement = "\xEF\xBF\xBD";

struct LossyCase {
    std::string bytes;
    std::string text;
};

TEST(DecodeUtf8Lossy, ReplacesEachInvalidSequenceOnce) {
    const LossyCase cases[] = {
        {"plain", "plain"},
        {"\xE2\x82\xAC", "\xE2\x82\xAC"}, // "€" passes whole
        {"a\xFF"
         "b",
         "a" + replacement + "b"}, // a byte that never starts anything
        {"\xE2\x82"
         "x",
         replacement + "x"},       // truncated sequence: one replacement
        {"\xE2\x82", replacement}, // truncated at the end
        {"\xED\xA0\x80", replacement + replacement + replacement}, // surrogate: not UTF-8
        {"\xC0\xAF", replacement + replacement},                   // over-long form
        {"\xF0\x9F\x8E\xB5", "\xF0\x9F\x8E\xB5"},                  // four-byte character
    };
    for (const auto& c : cases) {
        EXPECT_EQ(decode_utf8_lossy(c.bytes), c.text) << c.bytes;
    }
}

TEST(DescribeInvalidUtf8, NamesTheFirstInvalidPosition) {
    EXPECT_EQ(describe_invalid_utf8("{\"ok\":true}\n"), std::nullopt);
    // Index 3 is the 0xFF after "abc", a one-byte sequence.
    EXPECT_EQ(describe_invalid_utf8("abc\xFF"), "invalid utf-8 sequence of 1 bytes from index 3");
    EXPECT_EQ(describe_invalid_utf8("ab\xE2\x82x"),
              "invalid utf-8 sequence of 2 bytes from index 2");
    // A sequence cut off by the end of the text is reported as incomplete, not invalid.
    EXPECT_EQ(describe_invalid_utf8("abcd\xE2\x82"), "incomplete utf-8 byte sequence from index 4");
}

TEST(TrimWhiteSpace, RemovesUnicodeWhiteSpaceAtBothEnds) {
    EXPECT_EQ(trim_white_space(" \t\n a b \r\n"), "a b");
    // White space beyond ASCII is trimmed too, and at both ends.
    EXPECT_EQ(trim_white_space("\xC2\xA0x\xE3\x80\x80"), "x"); // no-break space, ideographic space
    EXPECT_EQ(trim_white_space("   "), "");
    EXPECT_EQ(trim_white_space("\xC3\xA9"), "\xC3\xA9");
}

TEST(CutAtCharacterBoundary, NeverSplitsACharacter) {
    const std::string text = "ab\xE2\x82\xAC"; // "ab€"
    // The cut is the largest one at or below the limit that splits no character. Limits 4 and 3
    // would fall inside the three-byte € that starts at index 2, so both give 2.
    EXPECT_EQ(cut_at_character_boundary(text, 5), 5u);
    EXPECT_EQ(cut_at_character_boundary(text, 4), 2u);
    EXPECT_EQ(cut_at_character_boundary(text, 3), 2u);
    EXPECT_EQ(cut_at_character_boundary(text, 2), 2u);
    EXPECT_EQ(cut_at_character_boundary(text, 0), 0u);
}

} // namespace
} // namespace quorvale::commands
