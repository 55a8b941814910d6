/*
 * Turns a requested file name into a single path component: separators, ":" and control bytes
 * become "_", blanks and dots are trimmed from both ends until stable, and a name over
 * max_download_name_bytes is shortened while keeping the text from its last dot.
 */
#include "download_name.h"

#include "native/utf8.h"

namespace quorvale::commands {
namespace {

// A text made only of dots becomes empty, so "..." cannot survive as a name.
std::string_view trim_dots(std::string_view text) {
    const auto begin = text.find_first_not_of('.');
    if (begin == std::string_view::npos) {
        return {};
    }
    return text.substr(begin, text.find_last_not_of('.') - begin + 1);
}

} // namespace

std::string clean_download_name(std::string_view name) {
    std::string replaced(name);
    for (char& c : replaced) {
        if (c == '/' || c == ':' || c == '\\' || (static_cast<unsigned char>(c) < 0x20)) {
            c = '_';
        }
    }
    // Trimmed until nothing changes: one round leaves ".." of " . .. . ", a name that would mean
    // the parent folder.
    std::string_view trimmed = replaced;
    for (;;) {
        const std::string_view next = trimWhitespace(trim_dots(trimWhitespace(trimmed)));
        // Each pass only removes characters, so an unchanged size means a pass found nothing left
        // to trim.
        if (next.size() == trimmed.size()) {
            break;
        }
        trimmed = next;
    }
    std::string cleaned(trimmed);
    if (cleaned.size() <= max_download_name_bytes) {
        return cleaned;
    }
    const auto dot = cleaned.rfind('.');
    const std::string suffix = dot == std::string::npos ? "" : cleaned.substr(dot);
    // The suffix runs from the last dot: "mix.final.wav" keeps ".wav"; a suffix of 180 bytes or
    // more leaves room 0, so only the suffix remains.
    const std::size_t room =
        suffix.size() >= max_download_name_bytes ? 0 : max_download_name_bytes - suffix.size();
    return cleaned.substr(0, cutAtCharacterBoundary(cleaned, room)) + suffix;
}

} // namespace quorvale::commands
