/*
 * Reads an environment variable with getenv and copies it into a string, or gives nothing when it
 * is unset.
 */
#include "../environment.h"

#include <cstdlib>

namespace quorvale::platform {

std::optional<std::string> environmentVariable(const char* name) {
    const char* value = std::getenv(name);
    if (!value) return std::nullopt;
    return std::string(value);
}

} // namespace quorvale::platform
