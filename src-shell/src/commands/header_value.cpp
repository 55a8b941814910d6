/*
 * Decodes a percent-encoded header value: the value must hold only tabs and visible ASCII, each
 * "%" followed by two hexadecimal digits becomes that byte, and the result is read as UTF-8 with
 * replacement.
 */
#include "header_value.h"

#include "native/utf8.h"

#include <algorithm>

namespace quorvale::commands {
namespace {

// Answers -1 for a character that is not hexadecimal, so "%zz" stays literal.
int hex_digit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

bool is_header_character(char c) {
    return c == '\t' || (c >= 0x20 && c <= 0x7E);
}

} // namespace

std::optional<std::string> decode_header_value(std::string_view value) {
    if (!std::all_of(value.begin(), value.end(), is_header_character)) {
        return std::nullopt;
    }
    std::string bytes;
    bytes.reserve(value.size());
    for (std::size_t at = 0; at < value.size(); ++at) {
        // "a%20b" decodes to "a b"; a "%" too close to the end to have two digits after it, as in
        // "ab%4", is copied unchanged.
        if (value[at] == '%' && at + 2 < value.size()) {
            const int high = hex_digit(value[at + 1]);
            const int low = hex_digit(value[at + 2]);
            if (high >= 0 && low >= 0) {
                bytes.push_back(static_cast<char>(high * 16 + low));
                at += 2;
                continue;
            }
        }
        bytes.push_back(value[at]);
    }
    return utf8Lossy(bytes);
}

} // namespace quorvale::commands
