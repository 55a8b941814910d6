/*
 * Turns one .vst3 bundle into a probe record. It loads the module, picks its audio module class
 * and opens a plug-in instance with fixed describe settings, then reads identity, ports, features,
 * parameters and latency from them. Helpers turn bus speaker arrangements into named ports, split
 * sub-category text into lower-case features and build each parameter's record with its value
 * texts. A failure to load the module, class or plug-in returns early through failedProbe; once
 * the plug-in is open, failing queries fall back to defaults instead.
 */
#include "describe.h"

#include "class_id.h"
#include "native/utf8.h"
#include "plugin.h"
#include "wide_text.h"

#include <algorithm>
#include <bit>

namespace quorvale::vst3 {

namespace {

// Stepped parameters with more steps than this get no labels.
constexpr int32 maxLabelledSteps = 24;

// One port per bus: "Main In" or "Main Out" first, then "In 2", "Out 2" and so on.
std::vector<PortInfo> portsOf(const std::vector<SpeakerArrangement>& arrangements, bool isInput) {
    std::vector<PortInfo> ports;
    const std::string word = isInput ? "In" : "Out";
    for (std::size_t index = 0; index < arrangements.size(); ++index) {
        // A speaker arrangement is a bit mask with one bit per speaker, so its population count is
        // the channel count: a mask with two bits set gives a 2-channel port.
        const auto channels = static_cast<std::uint32_t>(std::popcount(arrangements[index]));
        // Only the first bus is marked main; with no buses the list is empty.
        if (index == 0)
            ports.push_back({"Main " + word, channels, true});
        else
            ports.push_back({word + " " + std::to_string(index + 1), channels, false});
    }
    return ports;
}

// Channel count of the first main port, or 0 when there is none, for example when a plug-in has no
// input buses.
std::uint32_t mainChannels(const std::vector<PortInfo>& ports) {
    for (const auto& port : ports)
        if (port.isMain) return port.channels;
    return 0;
}

// Sub-categories such as "Fx|Delay" or "Instrument/Synth" as lower-case words.
std::vector<std::string> featuresOf(const std::string& subCategories) {
    std::vector<std::string> features;
    std::size_t start = 0;
    // The `<=` lets the piece after the last separator be read. Empty text yields one empty piece,
    // which is dropped. Example: "Fx|Delay" gives "fx" and then "delay".
    while (start <= subCategories.size()) {
        // Clamping npos to the size makes the final piece run to the end, and start then becomes
        // size + 1, which ends the loop.
        const std::size_t end =
            std::min(subCategories.find_first_of("|/", start), subCategories.size());
        const std::string_view piece =
            trimWhitespace(std::string_view(subCategories).substr(start, end - start));
        if (!piece.empty()) features.push_back(asciiLower(piece));
        start = end + 1;
    }
    return features;
}

quorvale::ParamInfo describeParam(const Plugin& plugin, const ParameterInfo& info) {
    quorvale::ParamInfo param;
    param.id = std::to_string(info.id);
    param.name = utf8FromUtf16(info.title, std::size(info.title));
    // Values stay in the normalised 0..1 range; the texts carry the plug-in's own units.
    param.min = 0.0;
    param.max = 1.0;
    param.defaultValue = std::clamp(info.defaultNormalizedValue, 0.0, 1.0);
    param.stepped = info.stepCount > 0;
    param.valueText = plugin.valueText(info.id, param.defaultValue);
    param.minText = plugin.valueText(info.id, 0.0);
    param.maxText = plugin.valueText(info.id, 1.0);
    // A stepCount of 2 asks for labels at 0, 0.5 and 1.0, three in all. Parameters with more than
    // maxLabelledSteps steps get none.
    if (info.stepCount >= 1 && info.stepCount <= maxLabelledSteps) {
        for (int32 step = 0; step <= info.stepCount; ++step) {
            auto label = plugin.valueText(info.id, static_cast<double>(step) / info.stepCount);
            // One missing label drops them all, so labels never cover only some of the steps.
            if (!label) {
                param.stepLabels.clear();
                break;
            }
            param.stepLabels.push_back(std::move(*label));
        }
    }
    return param;
}

} // namespace

BundleProbe describeBundle(const std::string& path) {
    auto module = Module::load(path);
    if (!module) return failedProbe(path, "could not load " + path + ": " + module.error(), false);
    const auto found = module.value()->audioModuleClass();
    if (!found) return failedProbe(path, "could not load " + path + ": " + found.error(), false);
    const ClassInfo& cls = found.value();

    const HostSettings describeSettings; // 48000 Hz, 512 frames, 120 bpm, 4/4
    auto loaded = Plugin::load(module.value(), cls.cid, describeSettings);
    if (!loaded) return failedProbe(path, "could not open " + path + ": " + loaded.error(), false);
    const Plugin& plugin = *loaded.value();

    PluginInfo info;
    // The uid joins format, path and class digits, so the same class found in two bundles gets two
    // uids.
    info.pluginId = guidDigits(cls.cid);
    info.uid = "vst3:" + path + ":" + info.pluginId;
    info.format = "vst3";
    info.path = path;
    info.name = cls.name;
    info.vendor = cls.vendor;
    info.version = cls.version;
    info.features = featuresOf(cls.subCategories);

    // Both directions fall back together: an arrangement that cannot be read makes the others
    // doubtful too.
    auto inputs = plugin.busArrangements(kInput);
    auto outputs = plugin.busArrangements(kOutput);
    if (inputs.ok() && outputs.ok()) {
        info.inputPorts = portsOf(inputs.value(), true);
        info.outputPorts = portsOf(outputs.value(), false);
    } else {
        // The fallback assumes one stereo main port in each direction.
        info.inputPorts = info.outputPorts = {PortInfo{"Main", 2, true}};
    }
    info.audioInputs = mainChannels(info.inputPorts);
    info.audioOutputs = mainChannels(info.outputPorts);
    // A plug-in counts as an instrument when its sub-categories mention an instrument in any
    // letter case, or when its main ports take no audio in but give some out.
    info.isInstrument = asciiLower(cls.subCategories).find("instrument") != std::string::npos ||
                        (info.audioInputs == 0 && info.audioOutputs > 0);

    // When the parameter query fails, the list stays empty and the probe still succeeds.
    if (const auto params = plugin.parameters())
        for (const auto& param : params.value())
            info.params.push_back(describeParam(plugin, param));
    info.latencySamples = plugin.latencySamples();

    BundleProbe probe;
    probe.path = path;
    probe.format = "vst3";
    probe.ok = true;
    probe.plugins.push_back(std::move(info));
    return probe;
}

} // namespace quorvale::vst3
