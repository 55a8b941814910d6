#pragma once

#include "native/process.h"
#include "native/result.h"

#include <string>
#include <vector>

namespace quorvale {

// This program run again as a child that loads plug-ins ("probe", "render-worker"). The child
// sees only a fixed list of environment variables and stays in this process's group, so that
// whoever stops the plug-in host's group (the shell at its time limit) stops the child too.
// Fails with "cannot locate the plugin host: " and the reason.
Result<ChildCommand> ownCopy(std::vector<std::string> arguments);

} // namespace quorvale
