#pragma once

#include "core/render_instance.h"

#include <memory>
#include <string>

namespace quorvale::vst3 {

// Loads the bundle's audio module class at `sampleRate` and `blockSize`, starts processing and
// prepares `inChannels` input and `outChannels` output buffers as its main input and output.
// A render does not choose among classes: a bundle holds one plug-in to run.
Result<std::unique_ptr<RenderInstance>>
createRenderInstance(const std::string& path, double sampleRate, std::uint32_t blockSize,
                     std::uint32_t inChannels, std::uint32_t outChannels);

} // namespace quorvale::vst3
