#pragma once

#include "core/records.h"
#include "core/render_instance.h"
#include "native/result.h"

#include <memory>
#include <string>

namespace quorvale {

// The one place that knows the plug-in formats: each request goes to the adapter that the
// path's extension selects.

// Describes a bundle in this process.
BundleProbe describeBundle(const std::string& path);

// Loads the job's plug-in and activates it for an offline render.
Result<std::unique_ptr<RenderInstance>> createRenderInstance(const RenderJob& job);

} // namespace quorvale
