/*
 * Turns each plug-in id in a CLAP bundle into a PluginInfo by reading its descriptor and then
 * querying a created instance for ports, parameters and latency. describeBundle loads the bundle
 * once and describes every id with that same shared bundle, so each plug-in gets its own instance.
 * Descriptor text is read first, then ports and parameters while the instance is inactive. Latency
 * comes last because reading it activates and deactivates the instance. Failures for single ids
 * are collected and joined rather than ending the probe.
 */
#include "describe.h"

#include "native/utf8.h"
#include "plugin_instance.h"

#include <cmath>
#include <cstring>
#include <optional>

namespace quorvale::clap {

namespace {

// Describing activates at this rate and block size only to learn the latency.
constexpr double describeSampleRate = 48000.0;
constexpr std::uint32_t describeMaxFrames = 512;
// Stepped parameters with more steps than this get no labels.
constexpr double maxLabelledSteps = 23;

// strnlen stops at `capacity`, so a fixed array without a null ends there instead of running past
// it.
std::string textOf(const char* text, std::size_t capacity) {
    return utf8Lossy(std::string_view(text, strnlen(text, capacity)));
}

// Null text, or text that decodes empty, takes the fallback. For example, a null name becomes the
// id.
std::string orDefault(const char* text, const std::string& fallback) {
    std::string decoded = utf8LossyOrEmpty(text);
    return decoded.empty() ? fallback : decoded;
}

// A null list gives no features. Otherwise reading stops at the null entry.
std::vector<std::string> featuresOf(const PluginDescriptor& descriptor) {
    std::vector<std::string> features;
    if (descriptor.features)
        for (auto feature = descriptor.features; *feature; ++feature)
            features.push_back(utf8Lossy(*feature));
    return features;
}

std::vector<PortInfo> portsOf(const PluginInstance& instance, const PluginAudioPorts* ports,
                              bool isInput) {
    // With no audio-ports extension, each direction is assumed to have one 2-channel main port.
    if (!ports) return {PortInfo{"Main", 2, true}};
    std::vector<PortInfo> found;
    const std::uint32_t count = ports->count ? ports->count(instance.plugin(), isInput) : 0;
    for (std::uint32_t index = 0; index < count; ++index) {
        AudioPortInfo info{};
        // A port the plug-in will not report stays as "Port N" with 0 channels, so indices still
        // line up with the plug-in's.
        if (ports->get && ports->get(instance.plugin(), index, isInput, &info))
            found.push_back({textOf(info.name, nameSize), info.channelCount,
                             (info.flags & audioPortIsMain) != 0});
        else
            found.push_back({"Port " + std::to_string(index), 0, false});
    }
    bool anyMain = false;
    for (const auto& port : found)
        anyMain = anyMain || port.isMain;
    // If no port is flagged main, the first becomes main, so mainChannels reports its channel
    // count.
    if (!anyMain && !found.empty()) found.front().isMain = true;
    return found;
}

// Channel count of the first main port, or 0 for no ports.
std::uint32_t mainChannels(const std::vector<PortInfo>& ports) {
    for (const auto& port : ports)
        if (port.isMain) return port.channels;
    return 0;
}

class ParamReader {
public:
    ParamReader(const PluginInstance& instance, const PluginParams& params)
        : instance_(instance)
        , params_(params) {}

    std::vector<quorvale::ParamInfo> all() const {
        std::vector<quorvale::ParamInfo> found;
        const std::uint32_t count = params_.count ? params_.count(instance_.plugin()) : 0;
        for (std::uint32_t index = 0; index < count; ++index) {
            clap::ParamInfo info{};
            // Skips parameters whose info cannot be read, those with invalidId and hidden ones.
            if (!params_.getInfo || !params_.getInfo(instance_.plugin(), index, &info)) continue;
            if (info.id == invalidId || (info.flags & paramIsHidden)) continue;
            found.push_back(describe(info));
        }
        return found;
    }

private:
    quorvale::ParamInfo describe(const clap::ParamInfo& info) const {
        quorvale::ParamInfo param;
        // The numeric id as a decimal string.
        param.id = std::to_string(info.id);
        param.name = textOf(info.name, nameSize);
        param.module = textOf(info.module, pathSize);
        param.min = info.minValue;
        param.max = info.maxValue;
        param.defaultValue = info.defaultValue;
        param.stepped = (info.flags & paramIsStepped) != 0;
        param.valueText = text(info.id, info.defaultValue);
        param.minText = text(info.id, info.minValue);
        param.maxText = text(info.id, info.maxValue);
        if (param.stepped) param.stepLabels = stepLabels(info);
        return param;
    }

    std::optional<std::string> text(Id id, double value) const {
        // The buffer starts zeroed and is read back bounded by its size. Text that is empty or
        // only white space counts as no text.
        char buffer[256] = {};
        if (!params_.valueToText ||
            !params_.valueToText(instance_.plugin(), id, value, buffer, sizeof buffer))
            return std::nullopt;
        const std::string decoded = textOf(buffer, sizeof buffer);
        const std::string_view trimmed = trimWhitespace(decoded);
        if (trimmed.empty()) return std::nullopt;
        return std::string(trimmed);
    }

    std::vector<std::string> stepLabels(const clap::ParamInfo& info) const {
        const double min = info.minValue;
        const double max = info.maxValue;
        // Non-finite or reversed ranges get no labels.
        if (!std::isfinite(min) || !std::isfinite(max) || min > max) return {};
        // With min 0 and max 3 there are 3 steps, labelled at 0, 1, 2 and 3. A range under 1 step
        // or over 23 gets none. One value that has no text drops every label.
        const double steps = std::round(max - min);
        if (steps < 1 || steps > maxLabelledSteps) return {};
        std::vector<std::string> labels;
        for (int j = 0; j <= static_cast<int>(steps); ++j) {
            auto label = text(info.id, min + j);
            if (!label) return {};
            labels.push_back(std::move(*label));
        }
        return labels;
    }

    const PluginInstance& instance_;
    const PluginParams& params_;
};

std::uint32_t latencyOf(PluginInstance& instance) {
    const auto* latency = instance.extension<PluginLatency>(latencyExtension);
    if (!latency) return 0;
    // Activates at 48000 Hz with 1 to 512 frames. If activation fails, the latency is reported as
    // 0.
    if (!instance.activate(describeSampleRate, 1, describeMaxFrames)) return 0;
    const std::uint32_t frames = latency->get ? latency->get(instance.plugin()) : 0;
    instance.deactivate();
    return frames;
}

} // namespace

Result<PluginInfo> describePlugin(std::shared_ptr<Bundle> bundle, const std::string& id,
                                  const std::string& path) {
    const PluginDescriptor* descriptor = bundle->findDescriptor(id);
    if (!descriptor) return fail("bundle does not contain plugin id " + id);

    PluginInfo info;
    info.name = orDefault(descriptor->name, id);
    info.vendor = orDefault(descriptor->vendor, "Unknown");
    info.version = utf8LossyOrEmpty(descriptor->version);
    info.features = featuresOf(*descriptor);

    auto created = PluginInstance::create(std::move(bundle), id);
    if (!created) return fail(created.error());
    PluginInstance& instance = *created.value();

    const auto* ports = instance.extension<PluginAudioPorts>(audioPortsExtension);
    info.inputPorts = portsOf(instance, ports, true);
    info.outputPorts = portsOf(instance, ports, false);
    info.audioInputs = mainChannels(info.inputPorts);
    info.audioOutputs = mainChannels(info.outputPorts);

    bool hasInstrumentFeature = false;
    for (const auto& feature : info.features)
        hasInstrumentFeature = hasInstrumentFeature || feature == instrumentFeature;
    // An instrument either declares the "instrument" feature, or has no main input channels and
    // some main output.
    info.isInstrument = hasInstrumentFeature || (info.audioInputs == 0 && info.audioOutputs > 0);

    if (const auto* params = instance.extension<PluginParams>(paramsExtension))
        info.params = ParamReader(instance, *params).all();
    info.latencySamples = latencyOf(instance);

    // The uid joins format, path and id with colons.
    info.uid = "clap:" + path + ":" + id;
    info.format = "clap";
    info.path = path;
    info.pluginId = id;
    return info;
}

BundleProbe describeBundle(const std::string& path) {
    auto bundle = Bundle::load(path);
    if (!bundle) return failedProbe(path, bundle.error(), false);

    BundleProbe probe;
    probe.path = path;
    probe.format = "clap";
    std::vector<std::string> errors;
    // Every id shares the one loaded bundle.
    for (const auto& id : bundle.value()->pluginIds()) {
        auto plugin = describePlugin(bundle.value(), id, path);
        if (plugin)
            probe.plugins.push_back(std::move(plugin.value()));
        else
            errors.push_back(plugin.error());
    }
    if (!errors.empty()) {
        std::string joined;
        for (const auto& error : errors)
            joined += (joined.empty() ? "" : "; ") + error;
        probe.error = joined;
    }
    // The probe is ok if any plug-in was described or nothing failed. A bundle with no ids is ok
    // with an empty list.
    probe.ok = !probe.plugins.empty() || errors.empty();
    return probe;
}

} // namespace quorvale::clap
