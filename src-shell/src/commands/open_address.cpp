/*
 * Decides which addresses belong to the system's handlers and opens them through an injected
 * AddressOpener, so shell_open reaches the desktop only through that callable and only after the
 * prefix check.
 */
#include "open_address.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace quorvale::commands {

bool is_external_address(std::string_view address) {
    static constexpr std::array<std::string_view, 4> prefixes{"http://", "https://",
                                                              "mailto:", "tel:"};
    return std::any_of(prefixes.begin(), prefixes.end(), [&](std::string_view prefix) {
        return address.size() > prefix.size() &&
               std::equal(prefix.begin(), prefix.end(), address.begin(), [](char a, char b) {
                   return a == std::tolower(static_cast<unsigned char>(b));
               });
    });
}

Result<Reply> shell_open(const Request& request, const AddressOpener& open) {
    const nlohmann::json* arguments = request.arguments();
    if (arguments == nullptr || !arguments->is_object() || !arguments->contains("path") ||
        !(*arguments)["path"].is_string()) {
        return Error{"invalid arguments for shell_open: path must be a text"};
    }
    const auto address = (*arguments)["path"].get<std::string>();
    if (!is_external_address(address)) {
        return Error{"shell_open opens only http, https, mailto and tel addresses"};
    }
    // The opener answers nothing on success and an error text on failure.
    if (auto failure = open(address)) {
        return Error{"cannot open " + address + ": " + *failure};
    }
    return Reply{nlohmann::json(nullptr)};
}

} // namespace quorvale::commands
