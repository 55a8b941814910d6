#pragma once

#include <string>
#include <string_view>

namespace quorvale {

// Decodes UTF-8, putting U+FFFD in place of each maximal invalid sequence.
std::string utf8Lossy(std::string_view bytes);

// Text of a C string that may be null, decoded lossily.
std::string utf8LossyOrEmpty(const char* text);

// Removes white space (space, tab, line breaks, form feed, vertical tab) at both ends.
std::string_view trimWhitespace(std::string_view text);

// Shortest decimal text that reads back to the same double: plain digits from 1e-4 up to 1e16
// ("0", "-44100", "0.25"), an exponent outside that range ("1e-7", "1e300").
// Non-finite values read "NaN", "inf" and "-inf".
std::string shortestDecimal(double value);

// Parses an unsigned 32-bit decimal number: one optional leading '+', digits only, no overflow.
bool parseU32Decimal(std::string_view text, unsigned& value);

// ASCII lower case; other bytes unchanged.
std::string asciiLower(std::string_view text);

} // namespace quorvale
