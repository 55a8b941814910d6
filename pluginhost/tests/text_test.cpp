#include "src/bundle_path.h"
#include "src/text.h"

#include <gtest/gtest.h>

namespace quorvale {
namespace {

TEST(Utf8Lossy, ReplacesEachMaximalInvalidSequence) {
    const struct {
        std::string in;
        std::string out;
    } cases[] = {
        {"plain", "plain"},
        {"Fen\xC3\xAAtre", "Fen\xC3\xAAtre"},
        {"Caf\xE9", "Caf\xEF\xBF\xBD"},
        {"\xF0\x9F\x8E\xB5", "\xF0\x9F\x8E\xB5"}, // a four-byte character
        {"\xF0\x9F\x8E", "\xEF\xBF\xBD"},         // truncated: one replacement
        {"\xF0\x9F\x8E"
         "A",
         "\xEF\xBF\xBD"
         "A"},
        {"\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},                 // overlong lead is invalid alone
        {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"}, // surrogate
        {"\xF4\x90\x80\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"}, // above U+10FFFF
        {"\xFF", "\xEF\xBF\xBD"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(utf8Lossy(c.in), c.out) << c.in;
}

TEST(ShortestDecimal, WritesMessagesValues) {
    EXPECT_EQ(shortestDecimal(0.0), "0");
    EXPECT_EQ(shortestDecimal(-44100.0), "-44100");
    EXPECT_EQ(shortestDecimal(44100.5), "44100.5");
    EXPECT_EQ(shortestDecimal(1e-7), "1e-7");
}

TEST(ParseU32Decimal, AcceptsOnlyPlainUnsignedDecimals) {
    const struct {
        const char* text;
        bool ok;
        unsigned value;
    } cases[] = {
        {"7", true, 7},           {"+7", true, 7},
        {"007", true, 7},         {"4294967295", true, 4294967295u},
        {"4294967296", false, 0}, {"-7", false, 0},
        {"7.0", false, 0},        {"", false, 0},
        {"+", false, 0},          {"++7", false, 0},
        {" 7", false, 0},         {"7 ", false, 0},
        {"0x7", false, 0},        {"99999999999999999999", false, 0},
    };
    for (const auto& c : cases) {
        unsigned value = 0;
        EXPECT_EQ(parseU32Decimal(c.text, value), c.ok) << '"' << c.text << '"';
        if (c.ok) {
            EXPECT_EQ(value, c.value) << c.text;
        }
    }
}

TEST(BundlePaths, FollowTheExtensionRule) {
    const struct {
        const char* path;
        bool bundle;
        const char* format;
    } cases[] = {
        {"/p/Gain.clap", true, "clap"},   {"/p/Gain.Clap", true, "clap"},
        {"/p/Reverb.VST3", true, "vst3"}, {"/p/Reverb.vst3/", true, "vst3"},
        {"/p/Old.vst", false, "clap"},    {"/p/Gain.clap.bak", false, "clap"},
        {"/p/.clap", false, "clap"},      {"/p.vst3/readme", false, "clap"},
        {"plain", false, "clap"},         {"x.", false, "clap"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(isBundlePath(c.path), c.bundle) << c.path;
        EXPECT_STREQ(formatName(formatOf(c.path)), c.format) << c.path;
    }
}

} // namespace
} // namespace quorvale
