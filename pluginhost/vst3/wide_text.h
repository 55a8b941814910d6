#pragma once

#include "abi.h"

#include <cstddef>
#include <string>

namespace quorvale::vst3 {

// UTF-8 text of a UTF-16 field that ends at its first zero unit or at `capacity` units.
// Unpaired surrogates become U+FFFD.
std::string utf8FromUtf16(const char16* text, std::size_t capacity);

// The text of a narrow field that ends at its first zero byte or at `capacity` bytes, with
// invalid UTF-8 replaced.
std::string textOfField(const char* text, std::size_t capacity);

} // namespace quorvale::vst3
