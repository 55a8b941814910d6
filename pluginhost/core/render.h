#pragma once

#include "native/result.h"
#include "records.h"
#include "render_instance.h"

#include <functional>
#include <memory>

namespace quorvale {

// Loads and activates the plug-in a job names, with the adapter of its format.
using RenderInstanceFactory =
    std::function<Result<std::unique_ptr<RenderInstance>>(const RenderJob& job)>;

// Runs one render job: the input file block by block through the plug-in into the output file,
// with the plug-in's latency compensated so that the output lines up with the input.
Result<RenderReply> render(const RenderJob& job, const RenderInstanceFactory& createInstance);

} // namespace quorvale
