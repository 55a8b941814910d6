#pragma once

#include <optional>
#include <string>

namespace quorvale::platform {

// The value of an environment variable of this process, or nothing when it is not set.
std::optional<std::string> environmentVariable(const char* name);

} // namespace quorvale::platform
