#pragma once

#include "../platform/process.h"

#include <chrono>
#include <iosfwd>
#include <string>

namespace quorvale {

// Runs a render in a "render-worker" child of this program, handing it the job text unparsed,
// and relays its answer: the worker's reply on `out`, or one line on `err`. Returns the exit
// code of the render mode.
int renderInChild(const std::string& jobText, std::chrono::seconds limit, std::ostream& out,
                  std::ostream& err);

// Writes what the render mode answers for a worker's outcome and returns its exit code.
int relayRenderOutcome(const platform::ChildOutcome& outcome, std::ostream& out, std::ostream& err);

} // namespace quorvale
