#pragma once

#include "records.h"
#include "result.h"

namespace quorvale {

// Runs one render job: the input file block by block through the plug-in into the output file,
// with the plug-in's latency compensated so that the output lines up with the input.
Result<RenderReply> render(const RenderJob& job);

} // namespace quorvale
