#pragma once

#include "native/process.h"

#include <chrono>
#include <iosfwd>
#include <string>
#include <vector>

namespace quorvale {

// Runs a render in a "render-worker" child of this program, handing it the job text unparsed and
// `fileArguments` (the render mode's own further arguments), and relays its answer: the worker's
// reply on `out`, or one line on `err`. Returns the exit code of the render mode.
int renderInChild(const std::string& jobText, const std::vector<std::string>& fileArguments,
                  std::chrono::seconds limit, std::ostream& out, std::ostream& err);

// Writes what the render mode answers for a worker's outcome and returns its exit code.
int relayRenderOutcome(const ChildOutcome& outcome, std::ostream& out, std::ostream& err);

} // namespace quorvale
