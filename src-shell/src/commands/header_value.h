#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quorvale::commands {

// Decodes a percent-encoded request header value. A value holding anything but visible ASCII and
// tabs counts as missing (nothing). "%" with two hexadecimal digits becomes that byte; any other
// "%" stays literal, "+" stays "+", and the bytes are then read as UTF-8 with replacement.
std::optional<std::string> decode_header_value(std::string_view value);

} // namespace quorvale::commands
