#include "commands/header_value.h"

#include <gtest/gtest.h>

namespace quorvale::commands {
namespace {

struct HeaderCase {
    std::string raw;
    std::optional<std::string> decoded;
};

TEST(DecodeHeaderValue, DecodesPercentEscapesAndKeepsEverythingElse) {
    const HeaderCase cases[] = {
        {"%41", "A"},
        {"%4", "%4"}, // too short at the end
        {"x%4", "x%4"},
        {"%zz", "%zz"}, // not hexadecimal
        {"a+b", "a+b"}, // "+" is not a space here
        {"%%41", "%A"},
        {"%7b%22a%22%3A1%7D", "{\"a\":1}"}, // either case of hex digit
        {"%E2%82%AC", "\xE2\x82\xAC"},      // "€" from its UTF-8 bytes
        {"%FF", "\xEF\xBF\xBD"},            // invalid UTF-8 becomes U+FFFD
        {"tab\there", "tab\there"},
        {"", ""},
        // Anything but visible ASCII and tabs: the header counts as missing.
        {"caf\xC3\xA9", std::nullopt},
        {"a\x7F", std::nullopt},
        {"line\nbreak", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(decode_header_value(c.raw), c.decoded) << c.raw;
    }
}

} // namespace
} // namespace quorvale::commands
