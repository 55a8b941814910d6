/*
 * Checks, repairs and trims UTF-8 through one decoder, stepAt, which says how long the unit at a
 * position is and whether it is a whole valid character. utf8Lossy and describeInvalidUtf8 walk
 * the text from the start step by step; trimWhitespace decodes forward from the front and finds
 * character starts backwards from the end. cutAtCharacterBoundary and asciiLower work on raw bytes
 * and never decode.
 */
#include "native/utf8.h"

#include <cstdint>

namespace quorvale {

namespace {

constexpr std::string_view replacementCharacter = "\xEF\xBF\xBD";

// One step of decoding at a position: how many bytes belong to the character (or to the invalid
// prefix that is replaced as one unit) and whether they form a whole valid character.
struct Step {
    std::size_t length;
    bool valid;
    bool truncated; // the text ended inside an otherwise valid sequence
    // Meaningful only when valid is true; invalid steps leave it zero.
    char32_t codePoint;
};

// The allowed range of the first continuation byte is narrowed for some lead bytes: that
// excludes overlong forms, surrogates and values above U+10FFFF.
Step stepAt(std::string_view bytes, std::size_t at) {
    const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(bytes[i]); };
    const std::uint8_t lead = byte(at);
    if (lead < 0x80) return {1, true, false, lead};
    std::size_t continuation = 0;
    std::uint8_t low = 0x80;
    std::uint8_t high = 0xBF;
    char32_t codePoint = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        continuation = 1;
        codePoint = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        continuation = 2;
        codePoint = lead & 0x0F;
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        continuation = 3;
        codePoint = lead & 0x07;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        // Bytes 80–C1 and F5–FF cannot start a character, so each is one invalid unit of its own.
        return {1, false, false, 0};
    }
    for (std::size_t k = 1; k <= continuation; ++k) {
        // The unit is the bytes seen so far, lead included: E2 82 at the end of the text gives
        // length 2, replaced once.
        if (at + k >= bytes.size()) return {k, false, true, 0};
        const std::uint8_t next = byte(at + k);
        // The bad byte is not part of the unit and is decoded afresh at the next step, so after E2
        // 82 the "x" still passes.
        if (next < low || next > high) return {k, false, false, 0};
        codePoint = (codePoint << 6) | (next & 0x3F);
        // Only the first continuation byte is narrowed; later ones take the general 80–BF range.
        low = 0x80;
        high = 0xBF;
    }
    return {continuation + 1, true, false, codePoint};
}

// The Unicode White_Space property.
bool isWhitespace(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
           c == 0x205F || c == 0x3000;
}

bool isContinuation(char byte) {
    return (static_cast<std::uint8_t>(byte) & 0xC0) == 0x80;
}

} // namespace

// Reserving the input size is a lower bound only, since each one-byte invalid unit becomes three
// bytes.
std::string utf8Lossy(std::string_view bytes) {
    std::string text;
    text.reserve(bytes.size());
    for (std::size_t at = 0; at < bytes.size();) {
        const Step step = stepAt(bytes, at);
        if (step.valid)
            text.append(bytes.substr(at, step.length));
        else
            text.append(replacementCharacter);
        at += step.length;
    }
    return text;
}

std::string utf8LossyOrEmpty(const char* text) {
    return text ? utf8Lossy(text) : std::string();
}

std::optional<std::string> describeInvalidUtf8(std::string_view bytes) {
    for (std::size_t at = 0; at < bytes.size();) {
        const Step step = stepAt(bytes, at);
        // Checked before validity because a truncated step is also invalid.
        if (step.truncated)
            return "incomplete utf-8 byte sequence from index " + std::to_string(at);
        if (!step.valid)
            return "invalid utf-8 sequence of " + std::to_string(step.length) +
                   " bytes from index " + std::to_string(at);
        at += step.length;
    }
    return std::nullopt;
}

std::string_view trimWhitespace(std::string_view text) {
    std::size_t begin = 0;
    while (begin < text.size()) {
        const Step step = stepAt(text, begin);
        if (!step.valid || !isWhitespace(step.codePoint)) break;
        begin += step.length;
    }
    std::size_t end = text.size();
    while (end > begin) {
        // Backs over continuation bytes to the last character's start, never below begin.
        std::size_t start = end - 1;
        while (start > begin && isContinuation(text[start]))
            --start;
        const Step step = stepAt(text, start);
        // The end check catches a unit that stops short of the end, such as a stray continuation
        // byte after a complete character; trimming stops there and keeps the bytes.
        if (!step.valid || start + step.length != end || !isWhitespace(step.codePoint)) break;
        end = start;
    }
    return text.substr(begin, end - begin);
}

std::size_t cutAtCharacterBoundary(std::string_view text, std::size_t maxBytes) {
    if (text.size() <= maxBytes) return text.size();
    std::size_t cut = maxBytes;
    // Here text[cut] is in range because the text is longer than maxBytes; cut is the first byte
    // left out, so backing off continuation bytes makes the kept prefix end just before a
    // character starts.
    while (cut > 0 && isContinuation(text[cut]))
        --cut;
    return cut;
}

std::string asciiLower(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

} // namespace quorvale
