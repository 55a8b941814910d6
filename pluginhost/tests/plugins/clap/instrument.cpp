// An instrument that also has an audio input, with stepped parameters at the edges of labelling.
// Its output encodes the notes it holds, frame by frame: the left channel is the sum of their
// keys, the right channel the sum of their velocities.
#include "fixture_kit.h"

#include <map>

namespace {

using namespace fixture;

// Makes an output that depends only on the notes in held_, which persists across process calls, so
// a note held in one block still sounds in the next. process walks the frames in order. Before
// each frame it applies every event timed at or before it, and after the loop it applies the
// events timed past the last frame, so none are dropped. Those later events take effect from the
// next block's first frame. The audio input is never read. The three parameters are described and
// given texts but never change the output.
class Instrument : public FixturePlugin {
public:
    using FixturePlugin::FixturePlugin;

    const void* extension(std::string_view id) override {
        if (id == audioPortsExtension) return audioPortsTable();
        if (id == paramsExtension) return paramsTable();
        return nullptr;
    }

    std::uint32_t portCount(bool) override { return 1; }
    bool portInfo(std::uint32_t index, bool isInput, AudioPortInfo* info) override {
        return index == 0 && describePort(info, 0, isInput ? "Sidechain" : "Output", 2, true);
    }

    std::uint32_t paramCount() override { return 3; }
    bool paramInfo(std::uint32_t index, ParamInfo* info) override {
        switch (index) {
        case 0:
            return describeParam(info, 10, "Voices", "", 0.0, 23.0, 7.0, paramIsStepped);
        case 1:
            return describeParam(info, 11, "Octave", "", 0.0, 24.0, 12.0, paramIsStepped);
        case 2:
            // Minimum, maximum and default are all 3, a range with only one step.
            return describeParam(info, 12, "Fixed", "", 3.0, 3.0, 3.0, paramIsStepped);
        default:
            return false;
        }
    }
    bool valueToText(Id, double value, char* buffer, std::uint32_t capacity) override {
        // Every id gets the rounded value plus one, so 0 gives "1", 12 gives "13" and 23 gives
        // "24".
        std::snprintf(buffer, capacity, "%d", static_cast<int>(std::lround(value)) + 1);
        return true;
    }

    ProcessStatus process(const Process& process) override {
        const InputEvents* events = process.inEvents;
        const std::uint32_t count = events->size(events);
        std::uint32_t next = 0;
        // next only moves forward, so events must arrive in time order. An event at time 3 first
        // shows in frame 3, and frames 0 to 2 still reflect the notes held before it.
        for (std::uint32_t i = 0; i < process.framesCount; ++i) {
            for (; next < count && events->get(events, next)->time <= i; ++next)
                apply(events->get(events, next));
            float keys = 0.0f;
            float velocities = 0.0f;
            // Two held notes, key 60 at velocity 100 and key 64 at velocity 80, give 124 on the
            // left and 180 on the right.
            for (const auto& [id, note] : held_) {
                keys += static_cast<float>(note.key);
                velocities += static_cast<float>(note.velocity);
            }
            process.audioOutputs[0].data32[0][i] = keys;
            process.audioOutputs[0].data32[1][i] = velocities;
        }
        for (; next < count; ++next)
            apply(events->get(events, next));
        return processContinue;
    }

private:
    void apply(const EventHeader* event) {
        if (event->spaceId != coreEventSpaceId) return;
        const auto* note = reinterpret_cast<const NoteEvent*>(event);
        // A second note-on with the same note id replaces the stored event instead of adding a
        // voice.
        if (event->type == eventNoteOn) held_[note->noteId] = *note;
        // A note-off for an id that is not held changes nothing.
        if (event->type == eventNoteOff) held_.erase(note->noteId);
    }

    std::map<std::int32_t, NoteEvent> held_;
};

const char* const features[] = {"instrument", "synthesizer", nullptr};
const PluginDescriptor descriptor{abiVersion,      "org.quorvale.fixture.instrument",
                                  "Fixture Synth", "Quorvale Fixtures",
                                  nullptr,         nullptr,
                                  nullptr,         "0.9.1",
                                  nullptr,         features};
const Registration all[] = {{&descriptor, create<Instrument>}};

} // namespace

std::span<const Registration> fixture::registrations() {
    return all;
}
