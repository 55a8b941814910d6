#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace quorvale::commands {

inline constexpr std::size_t max_download_name_bytes = 180;

// Makes a wanted file name safe to create inside the Downloads folder: path separators, ":" and
// control characters become "_", blanks and dots are trimmed from both ends, and a name longer
// than 180 bytes is shortened at a character boundary, keeping its extension.
std::string clean_download_name(std::string_view name);

} // namespace quorvale::commands
