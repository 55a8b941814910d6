#pragma once

#include <string>
#include <string_view>

namespace quorvale {

// Shortest decimal text that reads back to the same double: plain digits from 1e-4 up to 1e16
// ("0", "-44100", "0.25"), an exponent outside that range ("1e-7", "1e300").
// Non-finite values read "NaN", "inf" and "-inf".
std::string shortestDecimal(double value);

// Parses an unsigned 32-bit decimal number: one optional leading '+', digits only, no overflow.
bool parseU32Decimal(std::string_view text, unsigned& value);

} // namespace quorvale
