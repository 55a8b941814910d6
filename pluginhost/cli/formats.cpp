/*
 * Routes each bundle description and each render request to the VST3 or CLAP adapter that formatOf
 * picks from the path's extension. Only the CLAP adapter is handed the job's pluginId, to choose a
 * plug-in inside the bundle.
 */
#include "formats.h"

#include "clap/describe.h"
#include "clap/render_instance.h"
#include "core/bundle_path.h"
#include "vst3/describe.h"
#include "vst3/render_instance.h"

namespace quorvale {

BundleProbe describeBundle(const std::string& path) {
    switch (formatOf(path)) {
    case PluginFormat::vst3:
        return vst3::describeBundle(path);
    case PluginFormat::clap:
        return clap::describeBundle(path);
    }
    // Reached only when formatOf returns a value outside the enum's two members; the probe is then
    // marked as not crashed.
    return failedProbe(path, "unknown plug-in format", false);
}

Result<std::unique_ptr<RenderInstance>> createRenderInstance(const RenderJob& job) {
    switch (formatOf(job.path)) {
    case PluginFormat::vst3:
        return vst3::createRenderInstance(job.path, job.sampleRate, job.blockSize, job.inChannels,
                                          job.outChannels);
    case PluginFormat::clap:
        return clap::createRenderInstance(job.path, job.pluginId, job.sampleRate, job.blockSize,
                                          job.inChannels, job.outChannels);
    }
    return fail("unknown plug-in format");
}

} // namespace quorvale
