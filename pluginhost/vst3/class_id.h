#pragma once

#include "abi.h"

#include <string>

namespace quorvale::vst3 {

// A class id as 32 upper-case hexadecimal digits in the digit order of its GUID text, without
// braces or dashes: the id as the vendor declared it. This is the text the studio stores as the
// plug-in's identity.
std::string guidDigits(const Uid& cid);

} // namespace quorvale::vst3
