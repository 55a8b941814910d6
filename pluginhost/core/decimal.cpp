/*
 * Formats doubles as the shortest decimal text that reads back to the same value, with a compact
 * exponent, and parses unsigned 32-bit decimals strictly.
 */
#include "decimal.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>

namespace quorvale {

std::string shortestDecimal(double value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
    // Plain digits for everyday magnitudes, an exponent for the very small and very large.
    const double magnitude = std::fabs(value);
    // Zero stays plain; 0.00005 (below 1e-4) and 1e16 switch to scientific, giving "5e-5" and
    // "1e16".
    const bool plain = magnitude == 0.0 || (magnitude >= 1e-4 && magnitude < 1e16);
    char buffer[400];
    const auto format = plain ? std::chars_format::fixed : std::chars_format::scientific;
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, format);
    // If to_chars fails, the text is left empty.
    std::string text(buffer, ec == std::errc() ? end : buffer);
    // The library writes exponents as "e-07" or "e+21"; we write "e-7" and "e21".
    const auto e = text.find('e');
    if (e != std::string::npos) {
        // to_chars always writes a sign after 'e'; it is dropped here and restored only when
        // negative, and leading zeros go while one digit stays, so "1e+21" becomes "1e21" and
        // "1e-07" becomes "1e-7".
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
    if (text.empty()) return false;
    std::uint64_t total = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return false;
        total = total * 10 + static_cast<unsigned>(c - '0');
        // The check runs after each digit, so the 64-bit total cannot wrap on long inputs;
        // "4294967296" fails on its last digit.
        if (total > std::numeric_limits<std::uint32_t>::max()) return false;
    }
    value = static_cast<unsigned>(total);
    return true;
}

} // namespace quorvale
