#pragma once

#include <span>
#include <string>
#include <string_view>

namespace quorvale::app {

// Each native command has an allow and a deny permission; a capability grants permissions to a
// window. A command runs only when the window's capability allows it and does not deny it.
struct CommandPermissions {
    std::string_view command;
    std::string_view allow;
    std::string_view deny;
};

struct Capability {
    std::string_view window;
    std::span<const std::string_view> granted;
};

std::span<const CommandPermissions> command_permissions();

// The one capability: window "main" may use the four native commands and open addresses with the
// system handler.
const Capability& main_capability();

bool permits(const Capability& capability, std::string_view window, std::string_view command);

// Where the commands may be called from: pages of the shell's own origin, and in development
// runs the development server's.
enum class RunMode { embedded, development };

// "scheme://host[:port]" of an address, lower case; empty when it has none.
std::string origin_of(std::string_view address);

bool may_call_commands(std::string_view origin, RunMode mode);

} // namespace quorvale::app
