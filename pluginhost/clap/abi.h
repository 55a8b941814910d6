/*
 * Declares the part of the CLAP C binary interface the host needs: version, entry, factory, host
 * and plug-in function tables, events, process buffers, and the audio-ports, params and latency
 * extensions. A library exports a PluginEntry under entrySymbol. The host calls its init, then
 * getFactory with pluginFactoryId, to get a PluginFactory that lists PluginDescriptors and creates
 * a Plugin for a given Host. The plug-in's getExtension, given an extension id string, returns one
 * of the extension tables. process receives a Process that points at AudioBuffers and at input and
 * output event lists. Everything is plain structs and function pointers inside extern "C", so
 * field order and types fix the layout.
 */
#pragma once

// The parts of the CLAP 1.2.2 binary interface that this program uses, declared in our own
// words. Layouts, string ids and constants must match the published ABI exactly so that
// plug-ins built by anyone load; clap/abi_layout.cpp pins the x86-64 sizes and offsets.
// Every function pointer uses the platform's C calling convention.

#include <cstdint>

namespace quorvale::clap {

extern "C" {

using Id = std::uint32_t;
// Reserved id that no real parameter or port may use; describe skips parameters that report it.
inline constexpr Id invalidId = 0xFFFFFFFFu;

// Length of fixed name arrays such as AudioPortInfo::name and ParamInfo::name. A plug-in may fill
// one to the end with no terminating null, so readers bound their scans by this size.
inline constexpr std::uint32_t nameSize = 256;
// Length of ParamInfo::module, a fixed array bounded the same way as names.
inline constexpr std::uint32_t pathSize = 1024;

// The symbol every CLAP library exports.
inline constexpr const char* entrySymbol = "clap_entry";
// Plug-ins match these ids by string content, so the text must be exact.
inline constexpr const char* pluginFactoryId = "clap.plugin-factory";
inline constexpr const char* audioPortsExtension = "clap.audio-ports";
inline constexpr const char* paramsExtension = "clap.params";
inline constexpr const char* latencyExtension = "clap.latency";
inline constexpr const char* instrumentFeature = "instrument";

struct Version {
    std::uint32_t major;
    std::uint32_t minor;
    std::uint32_t revision;
};
// The interface version the host states in the structs it fills, such as Host::clapVersion.
inline constexpr Version abiVersion{1, 2, 2};

struct Host;
struct Plugin;
struct Process;

// getFactory is only meaningful after init has returned true, and deinit is the counterpart that
// must run before the library is unloaded.
struct PluginEntry {
    Version clapVersion;
    bool (*init)(const char* pluginPath);
    void (*deinit)();
    const void* (*getFactory)(const char* factoryId);
};

struct PluginDescriptor {
    Version clapVersion;
    const char* id;
    const char* name;
    const char* vendor;
    const char* url;
    const char* manualUrl;
    const char* supportUrl;
    const char* version;
    const char* description;
    const char* const* features; // ends with a null entry
};

struct PluginFactory {
    // Each factory function takes the factory itself as its first argument, standing in for an
    // object pointer.
    std::uint32_t (*getPluginCount)(const PluginFactory* factory);
    const PluginDescriptor* (*getPluginDescriptor)(const PluginFactory* factory,
                                                   std::uint32_t index);
    const Plugin* (*createPlugin)(const PluginFactory* factory, const Host* host,
                                  const char* pluginId);
};

// Filled by the host and passed to createPlugin. hostData is the host's own pointer, and the
// callbacks let the plug-in ask the host for a restart, a process call or a main-thread callback.
struct Host {
    Version clapVersion;
    void* hostData;
    const char* name;
    const char* vendor;
    const char* url;
    const char* version;
    const void* (*getExtension)(const Host* host, const char* extensionId);
    void (*requestRestart)(const Host* host);
    void (*requestProcess)(const Host* host);
    void (*requestCallback)(const Host* host);
};

// Process status codes.
using ProcessStatus = std::int32_t;
inline constexpr ProcessStatus processError = 0;
inline constexpr ProcessStatus processContinue = 1;
inline constexpr ProcessStatus processContinueIfNotQuiet = 2;
inline constexpr ProcessStatus processTail = 3;
inline constexpr ProcessStatus processSleep = 4;

// A plug-in instance's function table. In CLAP the calls go in order: init, then activate, then
// startProcessing and process, then stopProcessing, deactivate and finally destroy.
struct Plugin {
    const PluginDescriptor* desc;
    void* pluginData;
    bool (*init)(const Plugin* plugin);
    void (*destroy)(const Plugin* plugin);
    bool (*activate)(const Plugin* plugin, double sampleRate, std::uint32_t minFramesCount,
                     std::uint32_t maxFramesCount);
    void (*deactivate)(const Plugin* plugin);
    bool (*startProcessing)(const Plugin* plugin);
    void (*stopProcessing)(const Plugin* plugin);
    void (*reset)(const Plugin* plugin);
    ProcessStatus (*process)(const Plugin* plugin, const Process* process);
    const void* (*getExtension)(const Plugin* plugin, const char* id);
    void (*onMainThread)(const Plugin* plugin);
};

// Events.
inline constexpr std::uint16_t coreEventSpaceId = 0;
// Event type numbers, meaningful only when spaceId is coreEventSpaceId.
inline constexpr std::uint16_t eventNoteOn = 0;
inline constexpr std::uint16_t eventNoteOff = 1;
inline constexpr std::uint16_t eventParamValue = 5;

// Events of different types share one list. A reader checks spaceId and type before casting to the
// full struct, and size covers that struct.
struct EventHeader {
    std::uint32_t size; // of the whole event, header included
    std::uint32_t time; // frame offset within the block
    std::uint16_t spaceId;
    std::uint16_t type;
    std::uint32_t flags;
};

struct NoteEvent {
    EventHeader header;
    std::int32_t noteId; // -1 for any
    std::int16_t portIndex;
    std::int16_t channel;
    std::int16_t key;
    double velocity;
};

struct ParamValueEvent {
    EventHeader header;
    Id paramId;
    void* cookie;
    std::int32_t noteId;
    std::int16_t portIndex;
    std::int16_t channel;
    std::int16_t key;
    double value;
};

// ctx is the list owner's own data. size and get read events by index.
struct InputEvents {
    void* ctx;
    std::uint32_t (*size)(const InputEvents* list);
    const EventHeader* (*get)(const InputEvents* list, std::uint32_t index);
};

// tryPush returns false when the list refuses the event.
struct OutputEvents {
    void* ctx;
    bool (*tryPush)(const OutputEvents* list, const EventHeader* event);
};

// Per-channel sample pointers in 32- or 64-bit form. Bit n of constantMask marks channel n as
// holding one repeated value.
struct AudioBuffer {
    float** data32;
    double** data64;
    std::uint32_t channelCount;
    std::uint32_t latency;
    std::uint64_t constantMask;
};

// framesCount applies to every buffer in the call. Event times count frames within this same
// block.
struct Process {
    std::int64_t steadyTime; // -1 when not provided
    std::uint32_t framesCount;
    const void* transport; // null: no transport
    const AudioBuffer* audioInputs;
    AudioBuffer* audioOutputs;
    std::uint32_t audioInputsCount;
    std::uint32_t audioOutputsCount;
    const InputEvents* inEvents;
    const OutputEvents* outEvents;
};

// Extension "clap.audio-ports".
inline constexpr std::uint32_t audioPortIsMain = 1u << 0;

// Filled by PluginAudioPorts::get. inPlacePair names the port on the other side that may share
// this port's buffer, or invalidId.
struct AudioPortInfo {
    Id id;
    char name[nameSize];
    std::uint32_t flags;
    std::uint32_t channelCount;
    const char* portType;
    Id inPlacePair;
};

struct PluginAudioPorts {
    std::uint32_t (*count)(const Plugin* plugin, bool isInput);
    bool (*get)(const Plugin* plugin, std::uint32_t index, bool isInput, AudioPortInfo* info);
};

// Extension "clap.params".
inline constexpr std::uint32_t paramIsStepped = 1u << 0;
// Bit 1 is not declared here, so only these two flags are tested.
inline constexpr std::uint32_t paramIsHidden = 1u << 2;

// cookie is the plug-in's own pointer, echoed back in ParamValueEvent::cookie.
struct ParamInfo {
    Id id;
    std::uint32_t flags;
    void* cookie;
    char name[nameSize];
    char module[pathSize];
    double minValue;
    double maxValue;
    double defaultValue;
};

struct PluginParams {
    std::uint32_t (*count)(const Plugin* plugin);
    bool (*getInfo)(const Plugin* plugin, std::uint32_t paramIndex, ParamInfo* info);
    bool (*getValue)(const Plugin* plugin, Id paramId, double* value);
    // Writes at most `capacity` bytes of text for the value and returns false when it cannot.
    bool (*valueToText)(const Plugin* plugin, Id paramId, double value, char* buffer,
                        std::uint32_t capacity);
    bool (*textToValue)(const Plugin* plugin, Id paramId, const char* text, double* value);
    void (*flush)(const Plugin* plugin, const InputEvents* in, const OutputEvents* out);
};

// Extension "clap.latency".
struct PluginLatency {
    // Latency in frames. It is read while the plug-in is active, since it may depend on the sample
    // rate.
    std::uint32_t (*get)(const Plugin* plugin);
};

} // extern "C"

} // namespace quorvale::clap
