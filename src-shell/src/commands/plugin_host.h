#pragma once

#include "native/result.h"

#include <filesystem>
#include <optional>
#include <string>

namespace quorvale::commands {

inline constexpr const char* plugin_host_name = "quorvale-pluginhost";

// The places where the plugin host may be, in the order they are tried.
struct HostSearch {
    std::optional<std::string> override_path;              // QUORVALE_PLUGINHOST, used unchanged
    std::filesystem::path executable_folder;               // where the shell itself runs
    std::optional<std::filesystem::path> build_bin_folder; // development builds only
};

// The first candidate that names an existing regular file, or
// "the plugin host is not installed with this build". Nothing is cached.
Result<std::filesystem::path> locate_plugin_host(const HostSearch& search);

// The search of the running shell: its environment, its own executable and its build tree.
HostSearch current_host_search();

} // namespace quorvale::commands
