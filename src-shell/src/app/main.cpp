// quorvale: the desktop window of Quorvale AI Studio.
#include "app/config.h"
#include "app/shell_window.h"

#include <csignal>
#include <cstdio>
#include <gtk/gtk.h>
#include <string_view>

int main(int argc, char** argv) {
    using namespace quorvale::app;
    // The version is answered before GTK starts, so it works without a display.
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "--version" || argument == "-V") {
            std::printf("%s %s\n", config::product_name.data(), config::version.data());
            return 0;
        }
    }
    // A plug-in host that exits before reading its job must not end the window.
    std::signal(SIGPIPE, SIG_IGN);
    // gtk_init_check removes GTK's own options from argv, so the loop below sees only the shell's
    // options.
    if (!gtk_init_check(&argc, &argv)) {
        std::fprintf(stderr, "quorvale: cannot open a window: no display is available\n");
        return 1;
    }
    ShellOptions options;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "--dev") {
            options.mode = RunMode::development;
        } else if (argument == "--automation") {
            options.automation = true;
        } else {
            // Any other argument ends the program with exit code 2 before a window is made; a
            // missing display gives 1, and --version gives 0.
            std::fprintf(stderr,
                         "quorvale: unknown option %s\nusage: quorvale [--dev] [--version]\n",
                         argv[i]);
            return 2;
        }
    }
    return run_shell_window(options, embedded_documents);
}
