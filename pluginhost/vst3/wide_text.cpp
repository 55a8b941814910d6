/*
 * Converts the fixed-size text fields of the plug-in ABI to UTF-8. utf8FromUtf16 walks UTF-16
 * units up to the first zero or the capacity, joins surrogate pairs and encodes each code point
 * with appendUtf8; textOfField bounds a narrow field with strnlen and hands it to utf8Lossy.
 */
#include "wide_text.h"

#include "native/utf8.h"

#include <cstring>

namespace quorvale::vst3 {

namespace {

// The byte count follows the code point's range; for example U+00E9 becomes 0xC3 0xA9.
void appendUtf8(std::string& out, char32_t code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

bool isHighSurrogate(char16 unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}
bool isLowSurrogate(char16 unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

} // namespace

std::string utf8FromUtf16(const char16* text, std::size_t capacity) {
    std::string out;
    for (std::size_t i = 0; i < capacity && text[i] != 0; ++i) {
        const char16 unit = text[i];
        // The i + 1 < capacity test keeps a high surrogate in the last unit from being paired with
        // a unit past the field.
        if (isHighSurrogate(unit) && i + 1 < capacity && isLowSurrogate(text[i + 1])) {
            // For example D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
            appendUtf8(out, 0x10000 + ((char32_t(unit) - 0xD800) << 10) + (text[i + 1] - 0xDC00));
            ++i;
        } else if (isHighSurrogate(unit) || isLowSurrogate(unit)) {
            appendUtf8(out, 0xFFFD);
        } else {
            appendUtf8(out, unit);
        }
    }
    return out;
}

std::string textOfField(const char* text, std::size_t capacity) {
    // strnlen stops at capacity, so a field with no zero byte is not read past its end.
    return utf8Lossy(std::string_view(text, strnlen(text, capacity)));
}

} // namespace quorvale::vst3
