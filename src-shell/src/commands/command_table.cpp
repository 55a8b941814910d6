#include "command_table.h"

#include "desktop.h"
#include "plugin_host.h"

#include <algorithm>
#include <array>

namespace quorvale::commands {
namespace {

const std::array<Command, 4> commands{{
    {"plugin_scan", Execution::worker_thread,
     [](const Request& request, const Environment& environment) {
         return plugin_scan(request, environment.locate_plugin_host, environment.scan_limit);
     }},
    {"plugin_render", Execution::worker_thread,
     [](const Request& request, const Environment& environment) {
         return plugin_render(request, environment.locate_plugin_host, environment.render_limit);
     }},
    {"save_download", Execution::main_thread,
     [](const Request& request, const Environment& environment) {
         return save_download(request, environment.downloads_folder);
     }},
    {"reveal_download", Execution::main_thread,
     [](const Request& request, const Environment& environment) {
         return reveal_download(request, environment.downloads_folder, environment.file_manager);
     }},
}};

} // namespace

std::span<const Command> native_commands() {
    return commands;
}

const Command* find_command(std::string_view name) {
    const auto found = std::find_if(commands.begin(), commands.end(),
                                    [&](const Command& command) { return command.name == name; });
    return found == commands.end() ? nullptr : &*found;
}

Environment desktop_environment() {
    return Environment{
        .locate_plugin_host = [] { return locate_plugin_host(current_host_search()); },
        .downloads_folder = user_downloads_folder,
        .file_manager = show_in_file_manager,
    };
}

} // namespace quorvale::commands
