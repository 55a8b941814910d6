#include "own_copy.h"

namespace quorvale {

Result<ChildCommand> ownCopy(std::vector<std::string> arguments) {
    auto executable = ownExecutable();
    if (!executable) return fail("cannot locate the plugin host: " + executable.error());
    return ChildCommand{
        .executable = std::move(executable.value()),
        .arguments = std::move(arguments),
        // Enough for a plug-in to find its own files, libraries and display, and nothing of the
        // caller's configuration (VST3_PATH and the Windows folders stay behind).
        .variables = std::vector<std::string>{"HOME", "PATH", "TMPDIR", "CLAP_PATH", "LANG",
                                              "LC_ALL", "DYLD_FALLBACK_LIBRARY_PATH",
                                              "LD_LIBRARY_PATH", "DISPLAY", "XDG_RUNTIME_DIR"},
        .group = ProcessGroup::shared,
    };
}

} // namespace quorvale
