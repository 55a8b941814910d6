/*
 * Adapts a loaded VST 3 plug-in to the render's RenderInstance interface. createRenderInstance
 * checks the settings, loads the module, finds its audio module class, loads and starts the
 * plug-in, allocates the main buffers and wires the buses. For each block, applyParams and
 * queueNotes fill the input queues, then process builds a ProcessContext and ProcessData pointing
 * at the bus buffers, calls the plug-in, empties every queue and advances the position. The first
 * bus of each direction uses the render's own main buffers, so the plug-in reads and writes them
 * directly.
 */
#include "render_instance.h"

#include "core/channel_buffers.h"
#include "core/decimal.h"
#include "core/note_schedule.h"
#include "plugin.h"
#include "process_queues.h"

#include <algorithm>
#include <cmath>

namespace quorvale::vst3 {

namespace {

// What the plug-in sees of one direction: a buffer list per audio bus. The first channels of
// the first bus are the render's own buffers; every other channel gets a buffer of its own
// that the render neither fills nor reads.
class BusBuffers {
public:
    // For example, a 2-channel render output and output buses of 2 and 1 channels: bus 0 gets the
    // render's two channels, bus 1 its own spare one; render channels beyond bus 0's count go
    // unseen, and bus-0 channels beyond the render's count keep their spares.
    static Result<BusBuffers> wire(const std::vector<std::uint32_t>& busChannels,
                                   ChannelBuffers& own, std::uint32_t blockSize) {
        BusBuffers wired;
        for (std::size_t bus = 0; bus < busChannels.size(); ++bus) {
            auto spare = ChannelBuffers::allocate(busChannels[bus], blockSize);
            if (!spare) return fail(spare.error());
            std::vector<float*> channels(spare.value().channels().begin(),
                                         spare.value().channels().end());
            if (bus == 0)
                for (std::size_t c = 0; c < channels.size() && c < own.channelCount(); ++c)
                    channels[c] = own.channels()[c];
            wired.spare_.push_back(std::move(spare.value()));
            wired.channels_.push_back(std::move(channels));
        }
        // The pointer lists are taken only after channels_ has stopped growing; moving a vector
        // keeps its element storage, so these pointers stay valid when the whole object is moved.
        for (auto& channels : wired.channels_) {
            AudioBusBuffers buffers{};
            buffers.numChannels = static_cast<int32>(channels.size());
            buffers.channelBuffers32 = channels.data();
            wired.abi_.push_back(buffers);
        }
        return wired;
    }

    AudioBusBuffers* abi() { return abi_.data(); }
    int32 count() const { return static_cast<int32>(abi_.size()); }
    // Zeroes the first `frames` of every spare buffer, so channels the render does not fill reach
    // the plug-in as silence.
    void clearSpare(std::uint32_t frames) {
        for (auto& buffers : spare_)
            buffers.clear(frames);
    }

private:
    std::vector<ChannelBuffers> spare_;
    std::vector<std::vector<float*>> channels_;
    std::vector<AudioBusBuffers> abi_;
};

// Note strength as the 7-bit velocity of a note message, never 0 for a note-on (0 would be
// read as a note-off), handed over in the event's 0…1 form.
float noteOnVelocity(double velocity) {
    // Non-finite strength counts as 0; for example 0.5 gives lround(63.5) = 64, handed over as
    // 64/127, and 0 gives 1/127.
    const double strength = std::isfinite(velocity) ? std::clamp(velocity, 0.0, 1.0) : 0.0;
    const long steps = std::max(1L, std::lround(strength * 127.0));
    return static_cast<float>(steps) / 127.0f;
}

Event noteEvent(const NoteEvent& note, const ScheduledNote& scheduled) {
    Event event{};
    event.busIndex = 0;
    // scheduled.offset is the note's frame within the block.
    event.sampleOffset = static_cast<int32>(scheduled.offset);
    // Key and channel are clamped to the 0…127 and 0…15 ranges of a note message.
    const auto key = static_cast<int16>(std::min<std::uint16_t>(note.key, 127));
    const auto channel = static_cast<int16>(std::min<std::uint16_t>(note.channel, 15));
    if (scheduled.isOn) {
        event.type = kNoteOnEvent;
        event.noteOn = {channel, key, 0.0f, noteOnVelocity(note.velocity), 0, -1};
    } else {
        event.type = kNoteOffEvent;
        event.noteOff = {channel, key, 0.0f, -1, 0.0f};
    }
    return event;
}

class Vst3RenderInstance final : public RenderInstance {
public:
    Vst3RenderInstance(std::unique_ptr<Plugin> plugin, std::uint32_t latency,
                       std::uint32_t blockSize, ChannelBuffers input, ChannelBuffers output)
        : plugin_(std::move(plugin))
        , latency_(latency)
        , blockSize_(blockSize)
        , input_(std::move(input))
        , output_(std::move(output)) {}

    // Runs once the instance holds input_ and output_, so bus 0 receives the channel pointers of
    // the buffers the instance keeps.
    Status wireBuses() {
        auto inputs = BusBuffers::wire(plugin_->busChannelCounts(kInput), input_, blockSize_);
        if (!inputs) return fail(inputs.error());
        auto outputs = BusBuffers::wire(plugin_->busChannelCounts(kOutput), output_, blockSize_);
        if (!outputs) return fail(outputs.error());
        inputBuses_ = std::move(inputs.value());
        outputBuses_ = std::move(outputs.value());
        return success();
    }

    std::uint32_t latencySamples() const override { return latency_; }
    std::span<float* const> mainInput() override { return input_.channels(); }
    std::span<float* const> mainOutput() override { return output_.channels(); }

    // The values reach the processor as changes at offset 0 of the first process call, and the
    // controller directly.
    void applyParams(const std::map<std::string, double>& params) override {
        // Keys are decimal parameter ids; keys that do not parse and non-finite values are
        // skipped. For example {"12": 1.5} puts 1.0 at offset 0 in the queue of parameter 12; a
        // second call before process overwrites that same point.
        for (const auto& [key, value] : params) {
            unsigned id = 0;
            if (!parseU32Decimal(key, id) || !std::isfinite(value)) continue;
            const double normalised = std::clamp(value, 0.0, 1.0);
            int32 index = 0;
            if (IParamValueQueue* queue = inputChanges_.addParameterData(id, index))
                queue->addPoint(0, normalised, index);
            plugin_->setControllerValue(id, normalised);
        }
    }

    void queueNotes(const std::vector<NoteEvent>& notes, std::uint64_t blockStart,
                    std::uint64_t blockLength) override {
        // Each scheduled note carries the index of its NoteEvent in `notes`; events accumulate
        // until process empties the list.
        for (const ScheduledNote& scheduled : scheduleNotes(notes, blockStart, blockLength)) {
            Event event = noteEvent(notes[scheduled.index], scheduled);
            inputEvents_.addEvent(event);
        }
    }

    void clearInputs(std::uint32_t frames) override {
        input_.clear(frames);
        inputBuses_.clearSpare(frames);
    }

    // The plug-in always processes whole buffers of blockSize frames; the render uses only the
    // first `frames` of the last one.
    Status process(std::uint32_t frames) override {
        // Zero frames returns without calling the plug-in, so queued changes and events wait for
        // the next call and the position does not advance.
        frames = std::min(frames, blockSize_);
        if (frames == 0) return success();
        output_.clear(frames);

        const HostSettings& settings = plugin_->settings();
        ProcessContext context{};
        // The transport is always reported as playing, with tempo and time signature from the
        // settings.
        context.state =
            kPlaying | kTempoValid | kTimeSigValid | kProjectTimeMusicValid | kContTimeValid;
        context.sampleRate = settings.sampleRate;
        context.projectTimeSamples = static_cast<int64>(position_);
        context.continousTimeSamples = static_cast<int64>(position_);
        // Position in beats: for example 96000 frames at 48000 Hz and 120 per minute is 2 seconds,
        // or 4 beats.
        context.projectTimeMusic =
            static_cast<double>(position_) / settings.sampleRate * settings.tempo / 60.0;
        context.tempo = settings.tempo;
        context.timeSigNumerator = settings.timeSigNumerator;
        context.timeSigDenominator = settings.timeSigDenominator;

        ProcessData data{};
        data.processMode = kOffline;
        data.symbolicSampleSize = kSample32;
        // Always the full block, even when fewer frames are used.
        data.numSamples = static_cast<int32>(blockSize_);
        data.numInputs = inputBuses_.count();
        data.numOutputs = outputBuses_.count();
        data.inputs = inputBuses_.abi();
        data.outputs = outputBuses_.abi();
        data.inputParameterChanges = &inputChanges_;
        data.outputParameterChanges = &outputChanges_;
        data.inputEvents = &inputEvents_;
        data.outputEvents = &outputEvents_;
        data.processContext = &context;

        const tresult result = plugin_->processor().process(data);
        // The queues are emptied and the position advanced even when process fails, so each change
        // and event is sent once.
        inputChanges_.clear();
        outputChanges_.clear();
        inputEvents_.clear();
        outputEvents_.clear();
        position_ += frames;
        if (result != kResultOk)
            return fail("the plugin failed while processing: process returned " +
                        resultName(result));
        return success();
    }

private:
    std::unique_ptr<Plugin> plugin_;
    std::uint32_t latency_;
    std::uint32_t blockSize_;
    ChannelBuffers input_;
    ChannelBuffers output_;
    BusBuffers inputBuses_;
    BusBuffers outputBuses_;
    ParameterChanges inputChanges_;
    ParameterChanges outputChanges_;
    EventList inputEvents_;
    EventList outputEvents_;
    std::uint64_t position_ = 0;
};

} // namespace

Result<std::unique_ptr<RenderInstance>>
createRenderInstance(const std::string& path, double sampleRate, std::uint32_t blockSize,
                     std::uint32_t inChannels, std::uint32_t outChannels) {
    if (blockSize == 0) return fail("max block size must be greater than zero");
    if (!std::isfinite(sampleRate) || sampleRate <= 0)
        return fail("sample rate " + shortestDecimal(sampleRate) + " is not usable");

    // Module and Plugin errors leave out the bundle path; this adds it.
    const auto openFailure = [&](const std::string& reason) {
        return fail("could not open " + path + ": " + reason);
    };
    auto module = Module::load(path);
    if (!module) return openFailure(module.error());
    const auto found = module.value()->audioModuleClass();
    if (!found) return openFailure(found.error());
    HostSettings settings;
    settings.sampleRate = sampleRate;
    settings.maxBlockSize = blockSize;
    auto plugin = Plugin::load(module.value(), found.value().cid, settings);
    if (!plugin) return openFailure(plugin.error());

    if (auto started = plugin.value()->startProcessing(); !started)
        return fail("the plugin refused to start processing: " + started.error());
    // Latency is read after processing has started.
    const std::uint32_t latency = plugin.value()->latencySamples();

    auto input = ChannelBuffers::allocate(inChannels, blockSize);
    if (!input) return fail(input.error());
    auto output = ChannelBuffers::allocate(outChannels, blockSize);
    if (!output) return fail(output.error());
    auto instance =
        std::make_unique<Vst3RenderInstance>(std::move(plugin.value()), latency, blockSize,
                                             std::move(input.value()), std::move(output.value()));
    // A wiring failure drops the instance, and with it the plug-in.
    if (auto wired = instance->wireBuses(); !wired) return fail(wired.error());
    return std::unique_ptr<RenderInstance>(std::move(instance));
}

} // namespace quorvale::vst3
