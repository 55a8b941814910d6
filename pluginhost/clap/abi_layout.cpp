// Compile-time proof that our declarations have the published x86-64 layout.
#include "abi.h"

#include <cstddef>

namespace quorvale::clap {

#if defined(__x86_64__) || defined(_M_X64)
// Only checked on x86-64; other targets compile with no layout checks. Version is three uint32_t
// fields with no padding, 3 × 4 = 12 bytes.
static_assert(sizeof(Version) == 12);
// The 12-byte Version is padded to 16 so the first pointer is 8-aligned. Three pointers at 16, 24
// and 32 then give 40 bytes.
static_assert(sizeof(PluginEntry) == 40 && offsetof(PluginEntry, init) == 16 &&
              offsetof(PluginEntry, deinit) == 24 && offsetof(PluginEntry, getFactory) == 32);
// Nine pointers follow the padded version: 16 + 9 × 8 = 88. version is the seventh of them, at 16
// + 6 × 8 = 64, and features is last, at 80.
static_assert(sizeof(PluginDescriptor) == 88 && offsetof(PluginDescriptor, id) == 16 &&
              offsetof(PluginDescriptor, name) == 24 && offsetof(PluginDescriptor, vendor) == 32 &&
              offsetof(PluginDescriptor, version) == 64 &&
              offsetof(PluginDescriptor, features) == 80);
// Three function pointers, with createPlugin third at 16.
static_assert(sizeof(PluginFactory) == 24 && offsetof(PluginFactory, createPlugin) == 16);
// hostData starts after the padded version. name, vendor, url and version follow it, putting
// version at 48. getExtension comes next at 56, and the three request callbacks end at 80 + 8 =
// 88.
static_assert(sizeof(Host) == 88 && offsetof(Host, hostData) == 16 && offsetof(Host, name) == 24 &&
              offsetof(Host, version) == 48 && offsetof(Host, getExtension) == 56 &&
              offsetof(Host, requestCallback) == 80);
// Twelve pointers in declaration order give 96 bytes, with process the tenth at 72.
static_assert(sizeof(Plugin) == 96 && offsetof(Plugin, init) == 16 &&
              offsetof(Plugin, activate) == 32 && offsetof(Plugin, startProcessing) == 48 &&
              offsetof(Plugin, process) == 72 && offsetof(Plugin, getExtension) == 80 &&
              offsetof(Plugin, onMainThread) == 88);
// 4 + 4 + 2 + 2 + 4 = 16 bytes with no padding, so an event's fields start right after it.
static_assert(sizeof(EventHeader) == 16 && offsetof(EventHeader, time) == 4 &&
              offsetof(EventHeader, spaceId) == 8 && offsetof(EventHeader, type) == 10 &&
              offsetof(EventHeader, flags) == 12);
// noteId and three int16 fields fill 16 to 26. velocity is padded up to the 8-aligned 32, for 40
// in total.
static_assert(sizeof(NoteEvent) == 40 && offsetof(NoteEvent, noteId) == 16 &&
              offsetof(NoteEvent, portIndex) == 20 && offsetof(NoteEvent, channel) == 22 &&
              offsetof(NoteEvent, key) == 24 && offsetof(NoteEvent, velocity) == 32);
// The 4-byte paramId at 16 is padded to 24 for the cookie pointer. noteId sits at 32, the three
// int16 fields end at 42, and value is padded to 48, ending at 56.
static_assert(sizeof(ParamValueEvent) == 56 && offsetof(ParamValueEvent, paramId) == 16 &&
              offsetof(ParamValueEvent, cookie) == 24 && offsetof(ParamValueEvent, noteId) == 32 &&
              offsetof(ParamValueEvent, portIndex) == 36 &&
              offsetof(ParamValueEvent, channel) == 38 && offsetof(ParamValueEvent, key) == 40 &&
              offsetof(ParamValueEvent, value) == 48);
// A context pointer plus two function pointers (24), or plus one (16).
static_assert(sizeof(InputEvents) == 24 && sizeof(OutputEvents) == 16);
// Two pointers, then two uint32 fields at 16 and 20, then the 64-bit mask at 24.
static_assert(sizeof(AudioBuffer) == 32 && offsetof(AudioBuffer, channelCount) == 16 &&
              offsetof(AudioBuffer, latency) == 20 && offsetof(AudioBuffer, constantMask) == 24);
// framesCount ends at 12 and transport is padded to 16. The two counts share one 8-byte slot at 40
// and 44.
static_assert(sizeof(Process) == 64 && offsetof(Process, framesCount) == 8 &&
              offsetof(Process, transport) == 16 && offsetof(Process, audioInputs) == 24 &&
              offsetof(Process, audioOutputs) == 32 && offsetof(Process, audioInputsCount) == 40 &&
              offsetof(Process, audioOutputsCount) == 44 && offsetof(Process, inEvents) == 48 &&
              offsetof(Process, outEvents) == 56);
// name fills 4 to 260. After channelCount ends at 268, portType is padded to 272. inPlacePair ends
// at 284 and tail padding rounds the size to 288.
static_assert(sizeof(AudioPortInfo) == 288 && offsetof(AudioPortInfo, name) == 4 &&
              offsetof(AudioPortInfo, flags) == 260 &&
              offsetof(AudioPortInfo, channelCount) == 264 &&
              offsetof(AudioPortInfo, portType) == 272 &&
              offsetof(AudioPortInfo, inPlacePair) == 280);
static_assert(sizeof(PluginAudioPorts) == 16);
// name fills 16 to 272 and module fills 272 to 1296 (256 + 1024 bytes). The three doubles end at
// 1320.
static_assert(sizeof(ParamInfo) == 1320 && offsetof(ParamInfo, flags) == 4 &&
              offsetof(ParamInfo, cookie) == 8 && offsetof(ParamInfo, name) == 16 &&
              offsetof(ParamInfo, module) == 272 && offsetof(ParamInfo, minValue) == 1296 &&
              offsetof(ParamInfo, maxValue) == 1304 && offsetof(ParamInfo, defaultValue) == 1312);
// Six function pointers, with valueToText third at 24.
static_assert(sizeof(PluginParams) == 48 && offsetof(PluginParams, valueToText) == 24);
// A single function pointer.
static_assert(sizeof(PluginLatency) == 8);
#endif

} // namespace quorvale::clap
