/*
 * Small text helpers for child output and record text: lossy UTF-8 decoding, whitespace trimming,
 * shortest round-trip formatting of doubles, strict parsing of unsigned 32-bit decimals and ASCII
 * lower-casing. utf8Lossy walks the bytes once. It copies ASCII and each well-formed multi-byte
 * sequence unchanged, and writes one U+FFFD for each byte that cannot lead a sequence and for each
 * broken or truncated sequence.
 */
#include "text.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>

namespace quorvale {

namespace {

// U+FFFD encoded as UTF-8.
constexpr std::string_view replacementCharacter = "\xEF\xBF\xBD";

// How many continuation bytes follow a lead byte, and the allowed range of the first one
// (the narrowed ranges exclude overlong forms, surrogates and values above U+10FFFF).
struct LeadByte {
    int continuationBytes;
    unsigned char firstLow;
    unsigned char firstHigh;
};

// Any byte outside these ranges cannot start a sequence: a stray continuation byte 0x80–0xBF,
// 0xC0, 0xC1 or 0xF5 and above. ASCII never reaches this function.
LeadByte classify(unsigned char lead) {
    if (lead >= 0xC2 && lead <= 0xDF) return {1, 0x80, 0xBF};
    if (lead == 0xE0) return {2, 0xA0, 0xBF};
    // After 0xED the second byte stops at 0x9F, because 0xA0 and above would encode the surrogates
    // U+D800–U+DFFF.
    if (lead == 0xED) return {2, 0x80, 0x9F};
    if (lead >= 0xE1 && lead <= 0xEF) return {2, 0x80, 0xBF};
    if (lead == 0xF0) return {3, 0x90, 0xBF};
    if (lead >= 0xF1 && lead <= 0xF3) return {3, 0x80, 0xBF};
    // 0xF4 with a second byte of at most 0x8F reaches no further than U+10FFFF.
    if (lead == 0xF4) return {3, 0x80, 0x8F};
    return {-1, 0, 0};
}

bool isWhitespace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

} // namespace

std::string utf8Lossy(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    std::size_t i = 0;
    while (i < bytes.size()) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        if (lead < 0x80) {
            out.push_back(static_cast<char>(lead));
            ++i;
            continue;
        }
        const LeadByte kind = classify(lead);
        // A byte that cannot lead a sequence costs one replacement character and advances one
        // byte.
        if (kind.continuationBytes < 0) {
            out.append(replacementCharacter);
            ++i;
            continue;
        }
        std::size_t end = i + 1;
        bool complete = true;
        // Only the first continuation byte has the narrowed range; later ones may be any byte from
        // 0x80 to 0xBF.
        for (int k = 0; k < kind.continuationBytes; ++k, ++end) {
            if (end >= bytes.size()) {
                complete = false;
                break;
            }
            const auto c = static_cast<unsigned char>(bytes[end]);
            const unsigned char low = k == 0 ? kind.firstLow : 0x80;
            const unsigned char high = k == 0 ? kind.firstHigh : 0xBF;
            if (c < low || c > high) {
                complete = false;
                break;
            }
        }
        if (complete)
            out.append(bytes.substr(i, end - i));
        else
            out.append(replacementCharacter);
        // On a broken sequence, i moves past the bytes already accepted but not past the offending
        // byte, which is then looked at again as a possible lead. For example, C3 28 gives U+FFFD
        // and then "(". A sequence cut off by the end of input gives one U+FFFD.
        i = end;
    }
    return out;
}

std::string utf8LossyOrEmpty(const char* text) {
    // A null pointer gives the empty string.
    return text ? utf8Lossy(text) : std::string();
}

std::string_view trimWhitespace(std::string_view text) {
    while (!text.empty() && isWhitespace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isWhitespace(text.back()))
        text.remove_suffix(1);
    return text;
}

std::string shortestDecimal(double value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
    // Plain digits for everyday magnitudes, an exponent for the very small and very large.
    const double magnitude = std::fabs(value);
    // Zero counts as plain, so it prints "0" rather than an exponent form.
    const bool plain = magnitude == 0.0 || (magnitude >= 1e-4 && magnitude < 1e16);
    char buffer[400];
    const auto format = plain ? std::chars_format::fixed : std::chars_format::scientific;
    // With a format but no precision, to_chars writes the shortest digits that read back to the
    // same double.
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, format);
    // If to_chars reports an error the text is empty, and it is returned empty because it holds no
    // 'e'.
    std::string text(buffer, ec == std::errc() ? end : buffer);
    // The library writes exponents as "e-07" or "e+21"; we write "e-7" and "e21".
    const auto e = text.find('e');
    if (e != std::string::npos) {
        // For "1e-07" the exponent view is "-07": the sign is noted and dropped, and leading zeros
        // are stripped down to at least one digit, giving "1e-7"; "1e+21" gives "1e21".
        std::string_view exponent(text.c_str() + e + 1);
        const bool negative = exponent.front() == '-';
        exponent.remove_prefix(1);
        while (exponent.size() > 1 && exponent.front() == '0')
            exponent.remove_prefix(1);
        text = text.substr(0, e) + "e" + (negative ? "-" : "") + std::string(exponent);
    }
    return text;
}

bool parseU32Decimal(std::string_view text, unsigned& value) {
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    // An empty string, or a lone "+", is rejected; leading zeros are allowed, so "007" gives 7.
    if (text.empty()) return false;
    // The 64-bit total is checked after each digit, so it never wraps: "4294967295" passes and
    // "4294967296" fails at its last digit, however long the input is.
    std::uint64_t total = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return false;
        total = total * 10 + static_cast<unsigned>(c - '0');
        if (total > std::numeric_limits<std::uint32_t>::max()) return false;
    }
    // value is written only on success and is left untouched on every false return.
    value = static_cast<unsigned>(total);
    return true;
}

std::string asciiLower(std::string_view text) {
    // Bytes of multi-byte UTF-8 characters are all 0x80 or above and never in 'A'..'Z', so such
    // text stays intact.
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

} // namespace quorvale
