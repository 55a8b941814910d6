/*
 * Picks the adapter for a bundle by the format its path selects and describes the bundle in this
 * process; the return after the switch covers any format value that no case names.
 */
#include "probe.h"

#include "../clap/describe.h"
#include "../vst3/describe.h"
#include "bundle_path.h"

namespace quorvale {

BundleProbe describeBundle(const std::string& path) {
    switch (formatOf(path)) {
    case PluginFormat::vst3:
        return vst3::describeBundle(path);
    case PluginFormat::clap:
        return clap::describeBundle(path);
    }
    return failedProbe(path, "unknown plug-in format", false);
}

} // namespace quorvale
