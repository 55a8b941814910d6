#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quorvale::commands {

// Reads bytes as UTF-8, replacing each invalid sequence (its maximal valid prefix) with U+FFFD.
std::string decode_utf8_lossy(std::string_view bytes);

// Describes the first invalid position of bytes that are not valid UTF-8, or nothing when valid:
// "invalid utf-8 sequence of 1 bytes from index 3", "incomplete utf-8 byte sequence from index 7".
std::optional<std::string> describe_invalid_utf8(std::string_view bytes);

// Removes Unicode white space from both ends of valid UTF-8 text.
std::string_view trim_white_space(std::string_view text);

// The length of the longest prefix of at most max_bytes that ends on a character boundary.
std::size_t cut_at_character_boundary(std::string_view text, std::size_t max_bytes);

} // namespace quorvale::commands
