#pragma once

// The plug-in records exchanged with the shell and the interface. Key names, order and
// optionality are binding: readers elsewhere depend on them byte for byte.

#include "native/result.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvale {

struct PortInfo {
    std::string name;
    std::uint32_t channels = 0;
    bool isMain = false;

    bool operator==(const PortInfo&) const = default;
};

struct ParamInfo {
    std::string id;
    std::string name;
    std::string module;
    double min = 0.0;
    double max = 0.0;
    double defaultValue = 0.0;
    bool stepped = false;
    std::optional<std::string> valueText;
    std::optional<std::string> minText;
    std::optional<std::string> maxText;
    std::vector<std::string> stepLabels;
};

struct PluginInfo {
    std::string uid;
    std::string format;
    std::string path;
    std::string pluginId;
    std::string name;
    std::string vendor;
    std::string version;
    std::vector<std::string> features;
    std::uint32_t audioInputs = 0;
    std::uint32_t audioOutputs = 0;
    std::vector<PortInfo> inputPorts;
    std::vector<PortInfo> outputPorts;
    bool isInstrument = false;
    std::uint32_t latencySamples = 0;
    std::vector<ParamInfo> params;
};

struct BundleProbe {
    std::string path;
    std::string format;
    bool ok = false;
    std::optional<std::string> error;
    bool crashed = false;
    std::vector<PluginInfo> plugins;
};

struct ScanReply {
    std::vector<BundleProbe> bundles;
    std::vector<std::string> searched;
};

struct NoteEvent {
    std::uint16_t key = 0;
    double velocity = 0.0;
    std::uint64_t startFrame = 0;
    std::uint64_t lengthFrames = 0;
    std::uint16_t channel = 0;
};

struct RenderJob {
    std::string path;
    std::string pluginId;
    std::string inputFile;
    std::string outputFile;
    double sampleRate = 0.0;
    std::uint32_t inChannels = 0;
    std::uint32_t outChannels = 0;
    std::uint64_t frames = 0;
    std::uint32_t blockSize = 0;
    // Ordered by the key's bytes, the order in which values are applied.
    std::map<std::string, double> params;
    std::uint64_t tailFrames = 0;
    std::vector<NoteEvent> notes;
};

struct RenderReply {
    std::uint64_t framesWritten = 0;
    std::uint32_t latencySamples = 0;
};

// Compact JSON text of a record, without a line break.
std::string toJson(const ScanReply& reply);
std::string toJson(const BundleProbe& probe);
std::string toJson(const RenderReply& reply);

// The audio files of a render named by its caller (the shell's scratch files): they take the
// place of the job's own `inputFile` and `outputFile`, which may then be left out.
struct RenderFiles {
    std::string inputFile;
    std::string outputFile;
};

Result<RenderJob> readRenderJob(std::string_view text,
                                const std::optional<RenderFiles>& files = std::nullopt);
Result<BundleProbe> readBundleProbe(std::string_view text);

// A failed probe record for a bundle that could not be described.
BundleProbe failedProbe(std::string path, std::string error, bool crashed);

} // namespace quorvale
