/*
 * Builds an activated plug-in for offline block rendering and drives it. createRenderInstance
 * first validates the block size and sample rate, then loads the bundle and creates the plug-in.
 * It reads a port layout for each direction, activates the plug-in for 1 to blockSize frames,
 * reads its latency and allocates one ChannelBuffers per port. For each block, callers queue
 * parameter and note events into events_ and fill the inputs. process() then hands everything to
 * the plug-in in one call and empties the queue. The plug-in reads the queue through InputEvents
 * callbacks, which find this object through ctx.
 */
#include "render_instance.h"

#include "core/channel_buffers.h"
#include "core/decimal.h"
#include "core/note_schedule.h"
#include "plugin_instance.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace quorvale::clap {

namespace {

// Any event the host sends; the header comes first in each, as the ABI requires.
union Event {
    EventHeader header;
    NoteEvent note;
    ParamValueEvent param;
};

// Holds one direction's ports. buffers owns the sample memory, and abi holds one AudioBuffer per
// port, in the same order, pointing into that memory. main is the index of the port exposed as the
// main input or output, or empty when there is none.
struct Ports {
    std::vector<ChannelBuffers> buffers;
    std::vector<AudioBuffer> abi;
    std::optional<std::size_t> main;

    // Returns an empty span when there is no main port, for example when the plug-in reports zero
    // ports.
    std::span<float* const> mainChannels() const {
        return main ? buffers[*main].channels() : std::span<float* const>();
    }
};

// Channel counts and the main port of one direction, as the plug-in reports them.
struct PortLayout {
    std::vector<std::uint32_t> channels;
    std::optional<std::size_t> main;
};

// Without the audio-ports extension, one port with the caller's channel count is assumed, and it
// is main only if it has channels. Otherwise every reported port is listed: a port whose info
// cannot be read gets 0 channels, and the first port flagged main wins. Example: ports of 2, 1 and
// 2 channels with only the third flagged give channels {2, 1, 2} and main 2.
PortLayout layoutOf(const PluginInstance& instance, const PluginAudioPorts* ports, bool isInput,
                    std::uint32_t channelsWithoutPorts) {
    PortLayout layout;
    if (!ports) {
        layout.channels = {channelsWithoutPorts};
        if (channelsWithoutPorts > 0) layout.main = 0;
        return layout;
    }
    const std::uint32_t count = ports->count ? ports->count(instance.plugin(), isInput) : 0;
    for (std::uint32_t index = 0; index < count; ++index) {
        AudioPortInfo info{};
        const bool readable = ports->get && ports->get(instance.plugin(), index, isInput, &info);
        layout.channels.push_back(readable ? info.channelCount : 0);
        if (readable && (info.flags & audioPortIsMain) && !layout.main) layout.main = index;
    }
    // If no port is flagged main, port 0 becomes main. A plug-in with no ports keeps main empty.
    if (!layout.main && count > 0) layout.main = 0;
    return layout;
}

// Every buffer is allocated before any AudioBuffer is built, so each data pointer is taken from a
// buffer already in its final place in the vector. The first allocation failure ends the whole
// call.
Result<Ports> allocatePorts(const PortLayout& layout, std::uint32_t blockSize) {
    Ports ports;
    for (const std::uint32_t channels : layout.channels) {
        auto buffers = ChannelBuffers::allocate(channels, blockSize);
        if (!buffers) return fail(buffers.error());
        ports.buffers.push_back(std::move(buffers.value()));
    }
    for (auto& buffers : ports.buffers)
        ports.abi.push_back({buffers.data(), nullptr, buffers.channelCount(), 0, 0});
    ports.main = layout.main;
    return ports;
}

class ClapRenderInstance final : public RenderInstance {
public:
    ClapRenderInstance(std::unique_ptr<PluginInstance> plugin, Ports inputs, Ports outputs,
                       std::uint32_t blockSize, std::uint32_t latency, bool hasParams)
        : inputs_(std::move(inputs))
        , outputs_(std::move(outputs))
        , blockSize_(blockSize)
        , latency_(latency)
        , hasParams_(hasParams)
        , plugin_(std::move(plugin)) {
        // ctx points back at this object, so the captureless lambdas below reach events_ through
        // self(). The object is only created with new and handed out in a unique_ptr, so that
        // address stays fixed.
        inEvents_.ctx = this;
        inEvents_.size = [](const InputEvents* list) {
            return static_cast<std::uint32_t>(self(list)->events_.size());
        };
        inEvents_.get = [](const InputEvents* list, std::uint32_t index) -> const EventHeader* {
            const auto& events = self(list)->events_;
            // An index outside the queue yields null instead of reading past the vector.
            return index < events.size() ? &events[index].header : nullptr;
        };
        // Output events (parameter changes the plug-in reports) mean nothing offline.
        outEvents_.ctx = nullptr;
        // Every event is accepted by returning true and then dropped.
        outEvents_.tryPush = [](const OutputEvents*, const EventHeader*) { return true; };
    }

    std::uint32_t latencySamples() const override { return latency_; }
    std::span<float* const> mainInput() override { return inputs_.mainChannels(); }
    std::span<float* const> mainOutput() override { return outputs_.mainChannels(); }

    void applyParams(const std::map<std::string, double>& params) override {
        // Without the params extension nothing is queued. Keys are decimal parameter ids. A key
        // that parseU32Decimal rejects, the id invalidId, or a value that is NaN or infinite is
        // skipped. Example: {"12": 0.5, "x": 1.0} queues one event, for id 12.
        if (params.empty() || !hasParams_) return;
        for (const auto& [key, value] : params) {
            unsigned id = 0;
            if (!parseU32Decimal(key, id) || id == invalidId || !std::isfinite(value)) continue;
            Event event{};
            // Time 0 places the change at the block's first frame.
            event.param = ParamValueEvent{header(sizeof(ParamValueEvent), 0, eventParamValue),
                                          id,
                                          nullptr,
                                          -1,
                                          -1,
                                          -1,
                                          -1,
                                          value};
            events_.push_back(event);
        }
    }

    void queueNotes(const std::vector<quorvale::NoteEvent>& notes, std::uint64_t blockStart,
                    std::uint64_t blockLength) override {
        // scheduleNotes yields each note that starts or ends in this block, with its frame offset.
        // scheduled.index points back into notes and also serves as the event's note id, so a
        // note's on and off events share one id.
        for (const ScheduledNote& scheduled : scheduleNotes(notes, blockStart, blockLength)) {
            const quorvale::NoteEvent& note = notes[scheduled.index];
            // fmax/fmin also turn a velocity that is not a number into 0.
            const double velocity = std::fmin(std::fmax(note.velocity, 0.0), 1.0);
            Event event{};
            event.note = NoteEvent{header(sizeof(NoteEvent), scheduled.offset,
                                          scheduled.isOn ? eventNoteOn : eventNoteOff),
                                   static_cast<std::int32_t>(scheduled.index),
                                   0,
                                   static_cast<std::int16_t>(note.channel),
                                   static_cast<std::int16_t>(note.key),
                                   velocity};
            events_.push_back(event);
        }
    }

    // Clears at most blockSize_ frames, because each buffer was allocated for exactly that many.
    void clearInputs(std::uint32_t frames) override {
        for (auto& buffers : inputs_.buffers)
            buffers.clear(std::min(frames, blockSize_));
    }

    Status process(std::uint32_t frames) override {
        // A longer request is cut to the block size. Zero frames returns before the plug-in is
        // started or called. Outputs are then cleared, so a plug-in that writes nothing leaves
        // silence.
        frames = std::min(frames, blockSize_);
        if (frames == 0) return success();
        for (auto& buffers : outputs_.buffers)
            buffers.clear(frames);
        // Processing starts on the first non-empty block. A refused start is tried again on the
        // next block.
        if (!plugin_->processing() && !plugin_->startProcessing())
            return fail("the plugin refused to start processing: StartProcessingFailed");
        const Plugin* plugin = plugin_->plugin();
        if (!plugin->process)
            return fail("the plugin failed while processing: NullProcessFunction");
        const Process call{-1,
                           frames,
                           nullptr,
                           inputs_.abi.data(),
                           outputs_.abi.data(),
                           static_cast<std::uint32_t>(inputs_.abi.size()),
                           static_cast<std::uint32_t>(outputs_.abi.size()),
                           &inEvents_,
                           &outEvents_};
        const ProcessStatus status = plugin->process(plugin, &call);
        // The queue is emptied whatever the status, so each queued event reaches the plug-in in
        // one block only.
        events_.clear();
        // Only statuses from processContinue through processSleep count as success. Any other
        // value fails the render.
        if (status < processContinue || status > processSleep)
            return fail("the plugin failed while processing: ProcessingFailed");
        return success();
    }

private:
    static ClapRenderInstance* self(const InputEvents* list) {
        return static_cast<ClapRenderInstance*>(list->ctx);
    }
    // Every event is placed in the core event space, with its flags set to 0.
    static EventHeader header(std::size_t size, std::uint32_t time, std::uint16_t type) {
        return {static_cast<std::uint32_t>(size), time, coreEventSpaceId, type, 0};
    }

    Ports inputs_;
    Ports outputs_;
    std::uint32_t blockSize_;
    std::uint32_t latency_;
    bool hasParams_;
    std::vector<Event> events_;
    InputEvents inEvents_{};
    OutputEvents outEvents_{};
    // Declared last so that it is finished first, while the buffers still exist.
    std::unique_ptr<PluginInstance> plugin_;
};

} // namespace

// The checks that need no plug-in come first, so a bad request loads no code. If a step fails
// after create, the PluginInstance's destructor deactivates and destroys the plug-in.
Result<std::unique_ptr<RenderInstance>>
createRenderInstance(const std::string& path, const std::string& pluginId, double sampleRate,
                     std::uint32_t blockSize, std::uint32_t inChannels, std::uint32_t outChannels) {
    // Example: a block size of 0, or a sample rate that is NaN, 0 or -44100, is rejected here.
    if (blockSize == 0) return fail("max block size must be greater than zero");
    if (!std::isfinite(sampleRate) || sampleRate <= 0)
        return fail("sample rate " + shortestDecimal(sampleRate) + " is not usable");

    auto bundle = Bundle::load(path);
    if (!bundle) return fail(bundle.error());
    auto created = PluginInstance::create(std::move(bundle.value()), pluginId);
    if (!created) return fail(created.error());
    std::unique_ptr<PluginInstance> plugin = std::move(created.value());

    const auto* audioPorts = plugin->extension<PluginAudioPorts>(audioPortsExtension);
    const PortLayout inputLayout = layoutOf(*plugin, audioPorts, true, inChannels);
    const PortLayout outputLayout = layoutOf(*plugin, audioPorts, false, outChannels);

    // The minimum of 1 and maximum of blockSize match process(), which may pass any frame count in
    // that range.
    if (auto activated = plugin->activate(sampleRate, 1, blockSize); !activated)
        return fail("the plugin refused to activate: " + activated.error());
    const auto* latency = plugin->extension<PluginLatency>(latencyExtension);
    // A plug-in without the latency extension, or without its get function, reports 0. The latency
    // is read only after activation succeeds.
    const std::uint32_t latencyFrames =
        latency && latency->get ? latency->get(plugin->plugin()) : 0;

    auto inputs = allocatePorts(inputLayout, blockSize);
    if (!inputs) return fail(inputs.error());
    auto outputs = allocatePorts(outputLayout, blockSize);
    if (!outputs) return fail(outputs.error());
    // Only the presence of the params extension is checked.
    const bool hasParams = plugin->extension<PluginParams>(paramsExtension) != nullptr;
    return std::unique_ptr<RenderInstance>(
        new ClapRenderInstance(std::move(plugin), std::move(inputs.value()),
                               std::move(outputs.value()), blockSize, latencyFrames, hasParams));
}

} // namespace quorvale::clap
