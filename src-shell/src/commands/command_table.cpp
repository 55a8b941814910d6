/*
 * Holds a fixed table of five commands, each giving a name, the thread it runs on, a runner, the
 * sentence that prefixes an abnormal end and a body size limit. A caller finds a command by exact
 * name with find_command, then hands it to run_command with an Environment, so every outside
 * effect goes through that environment's callables.
 */
#include "command_table.h"

#include "desktop.h"
#include "plugin_host.h"

#include <algorithm>
#include <array>

namespace quorvale::commands {
namespace {

// Each runner is a lambda without captures, so it converts to the plain function pointer in
// Command; time limits and desktop hooks reach it only through the Environment given at call time.
const std::array<Command, 5> commands{{
    {"plugin_scan", Execution::worker_thread,
     [](const Request& request, const Environment& environment) {
         return plugin_scan(request, environment.locate_plugin_host, environment.scan_limit);
     },
     "the plugin scan did not finish: "},
    {"plugin_render", Execution::worker_thread,
     [](const Request& request, const Environment& environment) {
         // Only this entry sets body_limit_bytes; the other four keep unlimited_body_bytes.
         return plugin_render(request, environment.locate_plugin_host, environment.render_limit);
     },
     "the render did not finish: ", max_render_body_bytes},
    {"save_download", Execution::main_thread,
     [](const Request& request, const Environment& environment) {
         return save_download(request, environment.downloads_folder);
     },
     "the download was not saved: "},
    {"reveal_download", Execution::main_thread,
     [](const Request& request, const Environment& environment) {
         return reveal_download(request, environment.downloads_folder, environment.file_manager);
     },
     "the download was not revealed: "},
    {"shell_open", Execution::main_thread,
     [](const Request& request, const Environment& environment) {
         return shell_open(request, environment.open_address);
     },
     "the address was not opened: "},
}};

} // namespace

std::span<const Command> native_commands() {
    return commands;
}

const Command* find_command(std::string_view name) {
    // A linear search over five entries; a name that differs even in case yields nullptr.
    const auto found = std::find_if(commands.begin(), commands.end(),
                                    [&](const Command& command) { return command.name == name; });
    return found == commands.end() ? nullptr : &*found;
}

Result<Reply> run_command(const Command& command, const Request& request,
                          const Environment& environment) {
    try {
        return command.run(request, environment);
    } catch (const std::exception& error) {
        // Only std::exception types are caught: a std::bad_alloc during a scan answers "the plugin
        // scan did not finish: " followed by its what() text.
        return Error{std::string(command.did_not_finish) + error.what()};
    }
}

Environment desktop_environment() {
    // The locator is a lambda, so current_host_search runs again for every scan or render rather
    // than once when the environment is built.
    return Environment{
        .locate_plugin_host = [] { return locate_plugin_host(current_host_search()); },
        .downloads_folder = user_downloads_folder,
        .file_manager = show_in_file_manager,
        .open_address = open_with_system_handler,
    };
}

} // namespace quorvale::commands
