#pragma once

#include "downloads.h"
#include "native/result.h"
#include "open_address.h"
#include "plugin_commands.h"
#include "request.h"

#include <chrono>
#include <cstddef>
#include <limits>
#include <span>
#include <string_view>

namespace quorvale::commands {

// What the commands reach outside themselves; the shell passes the real desktop, tests their own.
struct Environment {
    HostLocator locate_plugin_host;
    DownloadsFolder downloads_folder;
    FileManager file_manager;
    AddressOpener open_address;
    std::chrono::seconds scan_limit{180};
    std::chrono::seconds render_limit{600};
};

// Quick commands run on the window's thread; those that wait for the plugin host run on a
// worker thread so that the window stays responsive and several can run at once.
enum class Execution { main_thread, worker_thread };

// A request body larger than this is not read whole: the bridge stops one byte past the limit,
// which is all the command needs to refuse it.
inline constexpr std::size_t unlimited_body_bytes = std::numeric_limits<std::size_t>::max() - 1;

struct Command {
    std::string_view name;
    Execution execution;
    Result<Reply> (*run)(const Request& request, const Environment& environment);
    std::string_view did_not_finish; // the failure when the command ends abnormally
    std::size_t body_limit_bytes = unlimited_body_bytes;
};

// The four native commands and the system-handler open command; names match exactly.
std::span<const Command> native_commands();
const Command* find_command(std::string_view name);

// Runs a command; one that ends abnormally (out of memory, say) still answers one sentence.
Result<Reply> run_command(const Command& command, const Request& request,
                          const Environment& environment);

// The environment of the running shell: the real plugin host, Downloads folder and file manager.
Environment desktop_environment();

} // namespace quorvale::commands
