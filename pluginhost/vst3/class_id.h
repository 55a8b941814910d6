#pragma once

#include "abi.h"

#include <string>

namespace quorvale::vst3 {

// A class id as 32 upper-case hexadecimal digits in the digit order of a Windows GUID: bytes
// 3, 2, 1, 0, 5, 4, 7, 6, then 8 to 15, without braces or dashes. This is the text the studio
// stores as the plug-in's identity.
std::string guidDigits(const Uid& cid);

} // namespace quorvale::vst3
