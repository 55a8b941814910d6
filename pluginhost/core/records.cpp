/*
 * Converts the plug-in records to and from JSON. The write overloads emit each record's fields in
 * a fixed key order through json::Writer. The read functions rebuild records through ObjectReader,
 * and readRecord catches their ReadError once and returns it as a failed Result. Nested reads pass
 * a location string down, so errors name paths such as "plugins[2].params[0].min". failedProbe
 * builds the record for a bundle that could not be described.
 */
#include "records.h"

#include "bundle_path.h"
#include "json.h"

#include <limits>

namespace quorvale {

namespace {

using json::ObjectReader;
using json::ReadError;
using json::Writer;

// Upper bounds passed to unsignedInteger; each readU* narrows only after that check has passed, so
// the cast never truncates.
constexpr std::uint64_t u16Max = std::numeric_limits<std::uint16_t>::max();
constexpr std::uint64_t u32Max = std::numeric_limits<std::uint32_t>::max();
constexpr std::uint64_t u64Max = std::numeric_limits<std::uint64_t>::max();

std::uint16_t readU16(const ObjectReader& r, const char* key) {
    return static_cast<std::uint16_t>(r.unsignedInteger(key, u16Max, "16-bit"));
}
std::uint32_t readU32(const ObjectReader& r, const char* key) {
    return static_cast<std::uint32_t>(r.unsignedInteger(key, u32Max, "32-bit"));
}
std::uint64_t readU64(const ObjectReader& r, const char* key) {
    return r.unsignedInteger(key, u64Max, "64-bit");
}

// itemLocation("notes", 3) is "notes[3]".
std::string itemLocation(const char* list, std::size_t index) {
    return std::string(list) + "[" + std::to_string(index) + "]";
}

// writeArray finds write by ordinary lookup at its definition, so the overloads defined after it
// are declared here first.
void write(Writer& w, const PluginInfo& plugin);
void write(Writer& w, const BundleProbe& probe);

void write(Writer& w, const PortInfo& port) {
    w.beginObject();
    w.key("name").string(port.name);
    w.key("channels").integer(port.channels);
    w.key("isMain").boolean(port.isMain);
    w.endObject();
}

void write(Writer& w, const ParamInfo& param) {
    w.beginObject();
    w.key("id").string(param.id);
    w.key("name").string(param.name);
    w.key("module").string(param.module);
    w.key("min").number(param.min);
    w.key("max").number(param.max);
    w.key("default").number(param.defaultValue);
    w.key("stepped").boolean(param.stepped);
    w.key("valueText").nullableString(param.valueText);
    w.key("minText").nullableString(param.minText);
    w.key("maxText").nullableString(param.maxText);
    w.key("stepLabels").stringArray(param.stepLabels);
    w.endObject();
}

template <typename T>
void writeArray(Writer& w, const std::vector<T>& items) {
    w.beginArray();
    for (const auto& item : items)
        write(w, item);
    w.endArray();
}

void write(Writer& w, const PluginInfo& plugin) {
    w.beginObject();
    w.key("uid").string(plugin.uid);
    w.key("format").string(plugin.format);
    w.key("path").string(plugin.path);
    w.key("pluginId").string(plugin.pluginId);
    w.key("name").string(plugin.name);
    w.key("vendor").string(plugin.vendor);
    w.key("version").string(plugin.version);
    w.key("features").stringArray(plugin.features);
    w.key("audioInputs").integer(plugin.audioInputs);
    w.key("audioOutputs").integer(plugin.audioOutputs);
    w.key("inputPorts");
    writeArray(w, plugin.inputPorts);
    w.key("outputPorts");
    writeArray(w, plugin.outputPorts);
    w.key("isInstrument").boolean(plugin.isInstrument);
    // Written with integer, so latencySamples never gains the ".0" that number adds.
    w.key("latencySamples").integer(plugin.latencySamples);
    w.key("params");
    writeArray(w, plugin.params);
    w.endObject();
}

void write(Writer& w, const BundleProbe& probe) {
    w.beginObject();
    w.key("path").string(probe.path);
    w.key("format").string(probe.format);
    w.key("ok").boolean(probe.ok);
    // error is written only when set, so the key is absent rather than null; readBundleProbe reads
    // it back with optionalText.
    if (probe.error) w.key("error").string(*probe.error);
    w.key("crashed").boolean(probe.crashed);
    w.key("plugins");
    writeArray(w, probe.plugins);
    w.endObject();
}

PortInfo readPort(const json::Value& value, std::string location) {
    const ObjectReader r(value, std::move(location));
    // A braced initialiser is evaluated left to right, so name is checked before channels, and
    // channels before isMain.
    return {r.text("name"), readU32(r, "channels"), r.boolean("isMain")};
}

ParamInfo readParam(const json::Value& value, std::string location) {
    const ObjectReader r(value, std::move(location));
    ParamInfo param;
    param.id = r.text("id");
    param.name = r.text("name");
    param.module = r.text("module");
    param.min = r.number("min");
    param.max = r.number("max");
    param.defaultValue = r.number("default");
    param.stepped = r.boolean("stepped");
    param.valueText = r.nullableText("valueText");
    param.minText = r.nullableText("minText");
    param.maxText = r.nullableText("maxText");
    param.stepLabels = r.textArray("stepLabels");
    return param;
}

template <typename T, typename ReadItem>
std::vector<T> readList(const ObjectReader& r, const char* key, const std::string& location,
                        ReadItem readItem) {
    std::vector<T> items;
    const json::Value& values = r.array(key);
    // Top-level lists use the bare key; nested ones are prefixed with the parent's location,
    // giving "plugins[1].inputPorts[0]".
    const std::string prefix = location.empty() ? key : location + "." + key;
    for (std::size_t i = 0; i < values.size(); ++i)
        items.push_back(readItem(values[i], itemLocation(prefix.c_str(), i)));
    return items;
}

PluginInfo readPlugin(const json::Value& value, const std::string& location) {
    const ObjectReader r(value, location);
    PluginInfo plugin;
    plugin.uid = r.text("uid");
    plugin.format = r.text("format");
    plugin.path = r.text("path");
    plugin.pluginId = r.text("pluginId");
    plugin.name = r.text("name");
    plugin.vendor = r.text("vendor");
    plugin.version = r.text("version");
    plugin.features = r.textArray("features");
    plugin.audioInputs = readU32(r, "audioInputs");
    // The audio counts are read separately from the port lists; no agreement between them is
    // checked here.
    plugin.audioOutputs = readU32(r, "audioOutputs");
    plugin.inputPorts = readList<PortInfo>(r, "inputPorts", location, readPort);
    plugin.outputPorts = readList<PortInfo>(r, "outputPorts", location, readPort);
    plugin.isInstrument = r.boolean("isInstrument");
    plugin.latencySamples = readU32(r, "latencySamples");
    plugin.params = readList<ParamInfo>(r, "params", location, readParam);
    return plugin;
}

NoteEvent readNote(const json::Value& value, std::string location) {
    const ObjectReader r(value, std::move(location));
    NoteEvent note;
    note.key = readU16(r, "key");
    note.velocity = r.number("velocity");
    note.startFrame = readU64(r, "startFrame");
    note.lengthFrames = readU64(r, "lengthFrames");
    // Without the key, the NoteEvent keeps its default channel.
    if (r.has("channel")) note.channel = readU16(r, "channel");
    return note;
}

template <typename Record, typename ReadFields>
Result<Record> readRecord(std::string_view text, ReadFields readFields) {
    auto parsed = json::parse(text);
    if (!parsed) return fail(parsed.error());
    try {
        // The top-level object has an empty location, so its errors say "the record must be a JSON
        // object" or name bare keys.
        return readFields(ObjectReader(parsed.value(), ""));
    } catch (const ReadError& error) {
        return fail(error.message);
    }
}

} // namespace

// Each toJson uses a fresh Writer; take() moves the finished text out.
std::string toJson(const ScanReply& reply) {
    Writer w;
    w.beginObject();
    w.key("bundles");
    writeArray(w, reply.bundles);
    w.key("searched").stringArray(reply.searched);
    w.endObject();
    return w.take();
}

std::string toJson(const BundleProbe& probe) {
    Writer w;
    write(w, probe);
    return w.take();
}

std::string toJson(const RenderReply& reply) {
    Writer w;
    w.beginObject();
    w.key("framesWritten").integer(reply.framesWritten);
    w.key("latencySamples").integer(reply.latencySamples);
    w.endObject();
    return w.take();
}

Result<RenderJob> readRenderJob(std::string_view text, const std::optional<RenderFiles>& files) {
    return readRecord<RenderJob>(text, [&](const ObjectReader& r) {
        RenderJob job;
        job.path = r.text("path");
        job.pluginId = r.text("pluginId");
        // When files are supplied they replace inputFile and outputFile, and those keys then need
        // not appear in the text at all.
        job.inputFile = files ? files->inputFile : r.text("inputFile");
        job.outputFile = files ? files->outputFile : r.text("outputFile");
        job.sampleRate = r.number("sampleRate");
        job.inChannels = readU32(r, "inChannels");
        job.outChannels = readU32(r, "outChannels");
        // frames and tailFrames take 64 bits and the other counts 32; blockSize 4294967296 is out
        // of range for an unsigned 32-bit integer.
        job.frames = readU64(r, "frames");
        job.blockSize = readU32(r, "blockSize");
        if (r.has("params")) {
            for (const auto& [key, value] : r.object("params").items())
                job.params[key] = json::numberValue(value, json::stringLiteral("params." + key));
        }
        // Optional fields keep RenderJob's defaults when their keys are missing.
        if (r.has("tailFrames")) job.tailFrames = readU64(r, "tailFrames");
        if (r.has("notes")) job.notes = readList<NoteEvent>(r, "notes", "", readNote);
        return job;
    });
}

Result<BundleProbe> readBundleProbe(std::string_view text) {
    return readRecord<BundleProbe>(text, [](const ObjectReader& r) {
        BundleProbe probe;
        probe.path = r.text("path");
        probe.format = r.text("format");
        probe.ok = r.boolean("ok");
        probe.error = r.optionalText("error");
        probe.crashed = r.boolean("crashed");
        probe.plugins = readList<PluginInfo>(r, "plugins", "", readPlugin);
        return probe;
    });
}

BundleProbe failedProbe(std::string path, std::string error, bool crashed) {
    BundleProbe probe;
    // The format is taken before path is moved from, because formatOf reads it.
    probe.format = formatName(formatOf(path));
    probe.path = std::move(path);
    probe.ok = false;
    probe.error = std::move(error);
    probe.crashed = crashed;
    return probe;
}

} // namespace quorvale
