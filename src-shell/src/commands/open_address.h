#pragma once

#include "native/result.h"
#include "request.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace quorvale::commands {

// Addresses that belong to the system's handlers rather than to the window: web pages, mail and
// telephone links.
bool is_external_address(std::string_view address);

// Opens an address with the system's default handler; answers an error text on failure.
using AddressOpener = std::function<std::optional<std::string>(const std::string& address)>;

// Opens the argument `path`, an external address, with the system handler.
Result<Reply> shell_open(const Request& request, const AddressOpener& open);

// The default handler of the desktop session, through GIO.
std::optional<std::string> open_with_system_handler(const std::string& address);

} // namespace quorvale::commands
