/*
 * FixturePlugin holds a C plug-in record whose function pointers are capture-free lambdas. Each
 * lambda logs the call and forwards to a virtual method, reaching the object through pluginData,
 * so a fixture overrides only what its test needs. The audio-port, parameter and latency tables
 * are static, shared by every instance of every fixture, and reach the instance the same way.
 * describePort, describeParam and writeText fill host-supplied structs with bounded copies.
 * Objects come from create<T> through the factory and live until the host calls destroy.
 */
#pragma once

// A small frame for the CLAP fixture plug-ins that the tests load. Each fixture derives from
// fixture::FixturePlugin, overrides what it needs and lists itself in fixture::registrations(); the
// kit supplies the C entry, the factory and the extension tables. Fixtures use only our own ABI
// declarations, like any plug-in built elsewhere would use the published ones.

#include "clap/abi.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string_view>

namespace fixture {

using namespace quorvale::clap;

// When QUORVALE_FIXTURE_LOG names a file, fixtures append one line per call the host makes, so
// tests can check the order and arguments of calls from outside the plug-in's process.
__attribute__((format(printf, 1, 2))) inline void callLog(const char* format, ...) {
    // An unset or empty variable turns logging off. The file is opened, appended to and closed on
    // each call, so no handle is held between calls.
    const char* path = std::getenv("QUORVALE_FIXTURE_LOG");
    if (!path || !*path) return;
    std::FILE* file = std::fopen(path, "a");
    if (!file) return;
    va_list args;
    va_start(args, format);
    std::vfprintf(file, format, args);
    va_end(args);
    std::fputc('\n', file);
    std::fclose(file);
}

// Logs only core-space parameter changes and note on/off events, in delivery order, and skips
// every other event. %.17g prints enough digits for each double to read back exactly.
inline void logEvents(const InputEvents* events) {
    const std::uint32_t count = events->size(events);
    for (std::uint32_t i = 0; i < count; ++i) {
        const EventHeader* event = events->get(events, i);
        if (event->spaceId != coreEventSpaceId) continue;
        if (event->type == eventParamValue) {
            const auto* change = reinterpret_cast<const ParamValueEvent*>(event);
            callLog("param time=%u id=%u value=%.17g note=%d port=%d channel=%d key=%d",
                    event->time, change->paramId, change->value, change->noteId, change->portIndex,
                    change->channel, change->key);
        } else if (event->type == eventNoteOn || event->type == eventNoteOff) {
            const auto* note = reinterpret_cast<const NoteEvent*>(event);
            callLog("%s time=%u id=%d port=%d channel=%d key=%d velocity=%.17g",
                    event->type == eventNoteOn ? "on" : "off", event->time, note->noteId,
                    note->portIndex, note->channel, note->key, note->velocity);
        }
    }
}

class FixturePlugin {
public:
    // pluginData points at this object, which is how every static lambda finds it. The lambdas
    // capture nothing, so they convert to the plain function pointers the C record needs.
    FixturePlugin(const PluginDescriptor* descriptor, const Host* host)
        : host_(host) {
        plugin_.desc = descriptor;
        plugin_.pluginData = this;
        plugin_.init = [](const quorvale::clap::Plugin* p) { return self(p)->init(); };
        // Logs first, then deletes the whole derived object; the plug-in record inside it goes
        // with it.
        plugin_.destroy = [](const quorvale::clap::Plugin* p) {
            callLog("destroy");
            delete self(p);
        };
        plugin_.activate = [](const quorvale::clap::Plugin* p, double rate, std::uint32_t minFrames,
                              std::uint32_t maxFrames) {
            callLog("activate %.17g %u %u", rate, minFrames, maxFrames);
            return self(p)->activate(rate, minFrames, maxFrames);
        };
        plugin_.deactivate = [](const quorvale::clap::Plugin* p) {
            callLog("deactivate");
            self(p)->deactivate();
        };
        plugin_.startProcessing = [](const quorvale::clap::Plugin* p) {
            callLog("start");
            return self(p)->startProcessing();
        };
        plugin_.stopProcessing = [](const quorvale::clap::Plugin* p) {
            callLog("stop");
            self(p)->stopProcessing();
        };
        // reset and onMainThread do nothing and write no log line.
        plugin_.reset = [](const quorvale::clap::Plugin*) {};
        // Logs the frame and port counts, then every input event, before the fixture's own process
        // runs.
        plugin_.process = [](const quorvale::clap::Plugin* p, const Process* process) {
            callLog("process %u in=%u out=%u", process->framesCount, process->audioInputsCount,
                    process->audioOutputsCount);
            logEvents(process->inEvents);
            return self(p)->process(*process);
        };
        plugin_.getExtension = [](const quorvale::clap::Plugin* p, const char* id) {
            return self(p)->extension(id);
        };
        plugin_.onMainThread = [](const quorvale::clap::Plugin*) {};
    }
    // Virtual, so the delete in destroy runs the derived fixture's destructor.
    virtual ~FixturePlugin() = default;

    const quorvale::clap::Plugin* clapPlugin() const { return &plugin_; }

    // Succeeds only when the factory passed a host pointer.
    virtual bool init() { return host_ != nullptr; }
    virtual bool activate(double, std::uint32_t, std::uint32_t) { return true; }
    virtual void deactivate() {}
    virtual bool startProcessing() { return true; }
    virtual void stopProcessing() {}
    virtual ProcessStatus process(const Process&) { return processContinue; }
    virtual const void* extension(std::string_view) { return nullptr; }

    // Audio ports, offered when extension() returns audioPortsTable().
    virtual std::uint32_t portCount(bool) { return 0; }
    virtual bool portInfo(std::uint32_t, bool, AudioPortInfo*) { return false; }
    // Parameters, offered when extension() returns paramsTable().
    virtual std::uint32_t paramCount() { return 0; }
    virtual bool paramInfo(std::uint32_t, ParamInfo*) { return false; }
    virtual bool valueToText(Id, double, char*, std::uint32_t) { return false; }
    // Latency, offered when extension() returns latencyTable().
    virtual std::uint32_t latency() { return 0; }

    // Built once on first use and shared by every instance. Each entry finds its instance through
    // the plugin pointer it is given.
    static const PluginAudioPorts* audioPortsTable() {
        static const PluginAudioPorts table{
            [](const quorvale::clap::Plugin* p, bool isInput) {
                return self(p)->portCount(isInput);
            },
            [](const quorvale::clap::Plugin* p, std::uint32_t index, bool isInput,
               AudioPortInfo* info) { return self(p)->portInfo(index, isInput, info); },
        };
        return &table;
    }

    // Only the count, the info and the value-to-text entries reach the fixture. Reading a value
    // and text-to-value always fail, and flush does nothing.
    static const PluginParams* paramsTable() {
        static const PluginParams table{
            [](const quorvale::clap::Plugin* p) { return self(p)->paramCount(); },
            [](const quorvale::clap::Plugin* p, std::uint32_t index, ParamInfo* info) {
                return self(p)->paramInfo(index, info);
            },
            [](const quorvale::clap::Plugin*, Id, double*) { return false; },
            [](const quorvale::clap::Plugin* p, Id id, double value, char* buffer,
               std::uint32_t capacity) {
                return self(p)->valueToText(id, value, buffer, capacity);
            },
            [](const quorvale::clap::Plugin*, Id, const char*, double*) { return false; },
            [](const quorvale::clap::Plugin*, const InputEvents*, const OutputEvents*) {},
        };
        return &table;
    }

    static const PluginLatency* latencyTable() {
        static const PluginLatency table{
            [](const quorvale::clap::Plugin* p) { return self(p)->latency(); },
        };
        return &table;
    }

protected:
    const Host* host_;

private:
    // Returns the object the constructor stored in pluginData.
    static FixturePlugin* self(const quorvale::clap::Plugin* p) {
        return static_cast<FixturePlugin*>(p->pluginData);
    }

    // Value-initialised, so every field starts at zero or null before the constructor body fills
    // it.
    quorvale::clap::Plugin plugin_{};
};

// Fills a port description.
inline bool describePort(AudioPortInfo* info, Id id, const char* name, std::uint32_t channels,
                         bool isMain) {
    *info = AudioPortInfo{};
    info->id = id;
    // snprintf truncates to the fixed name buffer and always ends it with a terminator.
    std::snprintf(info->name, sizeof info->name, "%s", name);
    info->flags = isMain ? audioPortIsMain : 0;
    info->channelCount = channels;
    // The port type is named only for one or two channels; any other count leaves it null.
    info->portType = channels == 2 ? "stereo" : (channels == 1 ? "mono" : nullptr);
    info->inPlacePair = invalidId;
    return true;
}

// Fills a parameter description.
inline bool describeParam(ParamInfo* info, Id id, const char* name, const char* module, double min,
                          double max, double defaultValue, std::uint32_t flags) {
    *info = ParamInfo{};
    info->id = id;
    info->flags = flags;
    std::snprintf(info->name, sizeof info->name, "%s", name);
    std::snprintf(info->module, sizeof info->module, "%s", module);
    info->minValue = min;
    info->maxValue = max;
    info->defaultValue = defaultValue;
    return true;
}

// Truncates to capacity and still reports success.
inline bool writeText(char* buffer, std::uint32_t capacity, const char* text) {
    std::snprintf(buffer, capacity, "%s", text);
    return true;
}

struct Registration {
    const PluginDescriptor* descriptor; // may be null: a factory slot without a descriptor
    // Builds the fixture object; may be null, in which case createPlugin skips this slot.
    FixturePlugin* (*create)(const PluginDescriptor*, const Host*);
};

// Gives each fixture type a plain function pointer to put in Registration.
template <typename T>
FixturePlugin* create(const PluginDescriptor* descriptor, const Host* host) {
    return new T(descriptor, host);
}

// Defined once by every fixture library.
std::span<const Registration> registrations();

} // namespace fixture
