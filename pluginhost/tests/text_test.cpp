// The texts of the core: numbers in records and messages, bundle paths.
#include "core/bundle_path.h"
#include "core/decimal.h"

#include <gtest/gtest.h>

namespace quorvale {
namespace {

// Integral values print without a fraction, and small ones print in exponent form without padding,
// as 1e-7.
TEST(ShortestDecimal, WritesMessagesValues) {
    EXPECT_EQ(shortestDecimal(0.0), "0");
    EXPECT_EQ(shortestDecimal(-44100.0), "-44100");
    EXPECT_EQ(shortestDecimal(44100.5), "44100.5");
    EXPECT_EQ(shortestDecimal(1e-7), "1e-7");
}

// One leading plus and leading zeros are accepted. A minus, spaces, a fraction, hex, an empty
// string and anything above 4294967295 are refused.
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
        // The value is compared only on success, because these cases leave its state after a
        // refusal unspecified.
        if (c.ok) {
            EXPECT_EQ(value, c.value) << c.text;
        }
    }
}

// The extension is matched without regard to case, on the last path component only, and a trailing
// slash is allowed. A name that is only the extension is not a bundle. In these cases formatOf
// gives clap whenever the path is not a vst3 bundle.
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
