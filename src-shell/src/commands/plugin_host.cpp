/*
 * Finds the plugin host executable: current_host_search collects the places to look, and
 * locate_plugin_host returns the first candidate that is a regular file, checking the file system
 * afresh on every call.
 */
#include "plugin_host.h"

#include <cstdlib>
#include <system_error>
#include <vector>

namespace quorvale::commands {
namespace fs = std::filesystem;

Result<fs::path> locate_plugin_host(const HostSearch& search) {
    std::vector<fs::path> candidates;
    if (search.override_path) {
        candidates.emplace_back(*search.override_path);
    }
    candidates.push_back(search.executable_folder / plugin_host_name);
    if (search.build_bin_folder) {
        candidates.push_back(*search.build_bin_folder / plugin_host_name);
    }
    for (const fs::path& candidate : candidates) {
        std::error_code error;
        // The error_code overload makes a missing or unreadable candidate count as absent instead
        // of throwing.
        if (!candidate.empty() && fs::is_regular_file(candidate, error)) {
            return candidate;
        }
    }
    return Error{"the plugin host is not installed with this build"};
}

HostSearch current_host_search() {
    HostSearch search;
    if (const char* configured = std::getenv("QUORVALE_PLUGINHOST")) {
        search.override_path = configured;
    }
    std::error_code error;
    // If the link cannot be read, the folder is empty, so this candidate becomes the bare host
    // name, resolved against the current directory.
    search.executable_folder = fs::read_symlink("/proc/self/exe", error).parent_path();
#ifdef QUORVALE_BUILD_BIN_DIR
    search.build_bin_folder = fs::path(QUORVALE_BUILD_BIN_DIR);
#endif
    return search;
}

} // namespace quorvale::commands
