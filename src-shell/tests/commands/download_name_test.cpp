/*
 * Tests clean_download_name. Separators, colons and control characters become underscores, and
 * blanks and dots are trimmed from both ends. Names over 180 bytes are shortened, keeping their
 * extension and never splitting a UTF-8 character.
 */
#include "commands/download_name.h"

#include <gtest/gtest.h>

namespace quorvale::commands {
namespace {

struct NameCase {
    std::string wanted;
    std::string cleaned;
};

TEST(CleanDownloadName, ReplacesSeparatorsAndTrimsBlanksAndDots) {
    const NameCase cases[] = {
        {"  ../mix:final.wav  ", "_mix_final.wav"},
        {"a\\b/c:d.mp3", "a_b_c_d.mp3"},
        {"tab\there\x1F.wav", "tab_here_.wav"},
        {" . .. . ", ""},
        {"...", ""},
        {". song .", "song"},
        {"song.wav...", "song.wav"},
        {"\xE2\x80\x83name\xE2\x80\x83", "name"}, // em spaces around
        {"what?*<>|.wav", "what?*<>|.wav"},       // other characters stay
    };
    for (const auto& c : cases) {
        EXPECT_EQ(clean_download_name(c.wanted), c.cleaned) << c.wanted;
    }
}

TEST(CleanDownloadName, ShortensLongNamesKeepingTheExtension) {
    const std::string long_name = std::string(296, 'x') + ".wav";
    const std::string cleaned = clean_download_name(long_name);
    // 296 + 4 = 300 bytes against a limit of 180, so the stem keeps 180 - 4 = 176 bytes before
    // ".wav".
    EXPECT_EQ(cleaned.size(), 180u);
    EXPECT_EQ(cleaned, std::string(176, 'x') + ".wav");

    // Without a dot the name is simply cut to 180 bytes, and exactly 180 bytes stays unchanged.
    EXPECT_EQ(clean_download_name(std::string(181, 'y')), std::string(180, 'y'));
    EXPECT_EQ(clean_download_name(std::string(180, 'z')), std::string(180, 'z'));
}

TEST(CleanDownloadName, DropsACharacterCutInTheMiddleWhole) {
    // 175 ASCII bytes, then "€" (3 bytes) straddling the 176-byte room before ".wav".
    const std::string name = std::string(175, 'a') + "\xE2\x82\xAC" + std::string(50, 'b') + ".wav";
    EXPECT_EQ(clean_download_name(name), std::string(175, 'a') + ".wav");
}

TEST(CleanDownloadName, KeepsOnlyTheSuffixWhenItFillsTheWholeRoom) {
    const std::string suffix = "." + std::string(200, 'e');
    // A 201-byte suffix leaves no room for the stem, so the result is the suffix alone, even
    // though it is longer than 180 bytes.
    EXPECT_EQ(clean_download_name("name" + suffix), suffix);
}

} // namespace
} // namespace quorvale::commands
