#pragma once

#include "app/permissions.h"
#include "commands/command_table.h"

#include <webkit2/webkit2.h>

namespace quorvale::app {

// The script that defines window.__QUORVALE_SHELL__ (from bridge.js).
extern const char* const bridge_script_source;

// The script, injected at document start into the shell's own pages only.
WebKitUserScript* create_bridge_script(RunMode mode);

// Answers the bridge's requests to app://localhost/ipc/<command>: checks the calling page's
// origin and the window's permissions, reads arguments or raw body and headers, runs the command
// (on a worker thread when it waits for a child process) and replies with 200 and JSON or raw
// bytes, or with an error status and the one sentence as text.
class Bridge {
public:
    Bridge(commands::Environment environment, RunMode mode);

    void handle(WebKitURISchemeRequest* request);

private:
    commands::Environment environment_;
    RunMode mode_;
};

} // namespace quorvale::app
