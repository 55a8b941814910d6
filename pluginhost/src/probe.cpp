#include "probe.h"

#include "../clap/describe.h"
#include "bundle_path.h"

namespace quorvale {

BundleProbe describeBundle(const std::string& path) {
    switch (formatOf(path)) {
    case PluginFormat::vst3:
        return failedProbe(path, "could not load " + path + ": VST3 hosting is not available yet",
                           false);
    case PluginFormat::clap:
        return clap::describeBundle(path);
    }
    return failedProbe(path, "unknown plug-in format", false);
}

} // namespace quorvale
