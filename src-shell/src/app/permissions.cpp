/*
 * Decides who may run native commands. The calling page's origin must be the shell's own, or the
 * development server's in development runs. The window's capability must grant the command's allow
 * permission and not its deny permission.
 */
#include "permissions.h"

#include "config.h"
#include "native/utf8.h"

#include <algorithm>
#include <array>

namespace quorvale::app {
namespace {

constexpr std::array<CommandPermissions, 5> permissions{{
    {"plugin_render", "allow-plugin-render", "deny-plugin-render"},
    {"plugin_scan", "allow-plugin-scan", "deny-plugin-scan"},
    {"reveal_download", "allow-reveal-download", "deny-reveal-download"},
    {"save_download", "allow-save-download", "deny-save-download"},
    {"shell_open", "allow-shell-open", "deny-shell-open"},
}};

constexpr std::array<std::string_view, 5> main_grants{"allow-plugin-render", "allow-plugin-scan",
                                                      "allow-reveal-download",
                                                      "allow-save-download", "allow-shell-open"};

bool granted(const Capability& capability, std::string_view permission) {
    return std::find(capability.granted.begin(), capability.granted.end(), permission) !=
           capability.granted.end();
}

} // namespace

std::span<const CommandPermissions> command_permissions() {
    return permissions;
}

const Capability& main_capability() {
    static const Capability capability{config::window_label, main_grants};
    return capability;
}

bool permits(const Capability& capability, std::string_view window, std::string_view command) {
    // Window labels must match exactly, so a capability for "main" permits nothing in any other
    // window.
    if (capability.window != window) {
        return false;
    }
    // A command missing from the table is refused, and a deny grant outweighs an allow grant.
    const auto entry =
        std::find_if(permissions.begin(), permissions.end(),
                     [&](const CommandPermissions& p) { return p.command == command; });
    return entry != permissions.end() && granted(capability, entry->allow) &&
           !granted(capability, entry->deny);
}

std::string origin_of(std::string_view address) {
    const auto separator = address.find("://");
    if (separator == std::string_view::npos || separator == 0) {
        return {};
    }
    const auto authority_end = address.find_first_of("/?#", separator + 3);
    std::string origin = asciiLower(address.substr(0, authority_end));
    if (origin.size() == separator + 3 || origin.find('@') != std::string::npos) {
        return {}; // no host, or credentials in the address: not an origin we serve
    }
    return origin;
}

bool may_call_commands(std::string_view origin, RunMode mode) {
    // The comparison is exact, so the origin must already be in lower case, as origin_of returns
    // it.
    return origin == config::document_origin ||
           (mode == RunMode::development && origin == config::development_origin);
}

} // namespace quorvale::app
