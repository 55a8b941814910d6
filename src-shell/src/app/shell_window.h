#pragma once

#include "app/documents.h"
#include "app/permissions.h"

namespace quorvale::app {

struct ShellOptions {
    RunMode mode = RunMode::embedded;
    bool automation = false; // let WebKitWebDriver drive the window (tests)
};

// Opens the window "main" with the interface and runs it until it is closed. GTK must be
// initialised. Returns the process exit code.
int run_shell_window(const ShellOptions& options, const DocumentTable& documents);

} // namespace quorvale::app
