#pragma once

#include "core/render_instance.h"

#include <memory>
#include <string>

namespace quorvale::clap {

// Loads the bundle, creates plug-in `pluginId` and activates it for an offline render.
Result<std::unique_ptr<RenderInstance>>
createRenderInstance(const std::string& path, const std::string& pluginId, double sampleRate,
                     std::uint32_t blockSize, std::uint32_t inChannels, std::uint32_t outChannels);

} // namespace quorvale::clap
