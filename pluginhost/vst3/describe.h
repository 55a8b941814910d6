#pragma once

#include "core/records.h"

#include <string>

namespace quorvale::vst3 {

// The audio module class of a .vst3 bundle, loaded with the describe settings (48000 Hz, 512
// frames, 120 bpm, 4/4) and queried; failures become the record's error.
BundleProbe describeBundle(const std::string& path);

} // namespace quorvale::vst3
