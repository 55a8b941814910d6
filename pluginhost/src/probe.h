#pragma once

#include "records.h"

#include <string>

namespace quorvale {

// Describes a bundle in this process with the adapter its extension selects.
BundleProbe describeBundle(const std::string& path);

} // namespace quorvale
