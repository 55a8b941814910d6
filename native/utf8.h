#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quorvale {

// Reads bytes as UTF-8, putting U+FFFD in place of each maximal invalid sequence (the longest
// prefix of a character that could still have become valid, or one byte that never can).
std::string utf8Lossy(std::string_view bytes);

// The text of a C string that may be null, read lossily.
std::string utf8LossyOrEmpty(const char* text);

// Describes the first invalid position of bytes that are not valid UTF-8, or nothing when they
// are: "invalid utf-8 sequence of 1 bytes from index 3", "incomplete utf-8 byte sequence from
// index 7".
std::optional<std::string> describeInvalidUtf8(std::string_view bytes);

// Removes Unicode white space (ASCII space and controls \t to \r, no-break and ideographic
// spaces, line and paragraph separators, …) from both ends. Stops at bytes that are not UTF-8.
std::string_view trimWhitespace(std::string_view text);

// The length of the longest prefix of at most `maxBytes` that ends on a character boundary.
std::size_t cutAtCharacterBoundary(std::string_view text, std::size_t maxBytes);

// ASCII lower case; other bytes unchanged.
std::string asciiLower(std::string_view text);

} // namespace quorvale
