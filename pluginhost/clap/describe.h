#pragma once

#include "bundle.h"
#include "core/records.h"

#include <memory>
#include <string>

namespace quorvale::clap {

// Every plug-in of a .clap bundle; failures become the record's error.
BundleProbe describeBundle(const std::string& path);

// One plug-in: created, queried, briefly activated for its latency, destroyed.
Result<PluginInfo> describePlugin(std::shared_ptr<Bundle> bundle, const std::string& id,
                                  const std::string& path);

} // namespace quorvale::clap
