// An effect with every kind of parameter: continuous with texts, stepped with labels, one
// without texts, and a hidden one. It multiplies its stereo input by the gain in decibels.
#include "fixture_kit.h"

namespace {

using namespace fixture;

// Works as a stereo effect whose parameter ids (0, 1, 2, 7) are not contiguous, so a host cannot
// treat an id as an index. The host reaches the port and parameter callbacks through the two
// tables that extension returns. process first folds the block's gain events into gainDb_ and then
// scales both channels by one amplitude. Only gainDb_ changes the sound; mode, the hidden
// parameter and trim are described but never read.
enum ParamId : Id { gainId = 0, modeId = 1, hiddenId = 2, trimId = 7 };
// Labels for mode steps 0, 1 and 2, indexed by the rounded mode value in valueToText.
const char* const modeNames[] = {"Clean", "Warm", "Hot"};

class Gain : public FixturePlugin {
public:
    using FixturePlugin::FixturePlugin;

    // Any id other than audio ports or params gets null, so the host treats it as unsupported.
    const void* extension(std::string_view id) override {
        if (id == audioPortsExtension) return audioPortsTable();
        if (id == paramsExtension) return paramsTable();
        return nullptr;
    }

    std::uint32_t portCount(bool) override { return 1; }
    bool portInfo(std::uint32_t index, bool isInput, AudioPortInfo* info) override {
        return index == 0 && describePort(info, 0, isInput ? "Main In" : "Main Out", 2, true);
    }

    std::uint32_t paramCount() override { return 4; }
    // Index 3 describes id 7, so looking a parameter up by index and by id gives different
    // answers.
    bool paramInfo(std::uint32_t index, ParamInfo* info) override {
        switch (index) {
        case 0:
            return describeParam(info, gainId, "Gain", "Main", -60.0, 12.0, 0.0, 0);
        case 1:
            return describeParam(info, modeId, "Mode", "Main/Character", 0.0, 2.0, 0.0,
                                 paramIsStepped);
        case 2:
            return describeParam(info, hiddenId, "Secret", "", 0.0, 1.0, 0.5, paramIsHidden);
        case 3:
            return describeParam(info, trimId, "Trim", "", -1.0, 1.0, 0.25, 0);
        default:
            return false;
        }
    }
    // Gain text keeps two leading spaces and one trailing space, so 3.0 gives "  3.0 dB ". A mode
    // value from 0 to 2 rounds to a label, so 1.6 gives Hot. A value of 2.4 or -0.3, or any id
    // other than gain and mode, returns false with no text.
    bool valueToText(Id id, double value, char* buffer, std::uint32_t capacity) override {
        if (id == gainId) {
            std::snprintf(buffer, capacity, "  %.1f dB ", value);
            return true;
        }
        if (id == modeId && value >= 0 && value <= 2)
            return writeText(buffer, capacity, modeNames[static_cast<int>(std::lround(value))]);
        return false;
    }

    ProcessStatus process(const Process& process) override {
        applyEvents(process);
        // This turns decibels into amplitude: 0 dB gives 1, 6 dB about 1.995 and -60 dB 0.001. The
        // amplitude is computed once per block, so a change timed anywhere in the block applies to
        // every frame of it.
        const float gain = static_cast<float>(std::pow(10.0, gainDb_ / 20.0));
        for (std::uint32_t c = 0; c < 2; ++c)
            for (std::uint32_t i = 0; i < process.framesCount; ++i)
                process.audioOutputs[0].data32[c][i] = process.audioInputs[0].data32[c][i] * gain;
        return processContinue;
    }

private:
    void applyEvents(const Process& process) {
        const std::uint32_t count = process.inEvents->size(process.inEvents);
        for (std::uint32_t i = 0; i < count; ++i) {
            const EventHeader* event = process.inEvents->get(process.inEvents, i);
            // The cast below is only valid for core parameter-value events, so every other space
            // and type is skipped.
            if (event->spaceId != coreEventSpaceId || event->type != eventParamValue) continue;
            const auto* change = reinterpret_cast<const ParamValueEvent*>(event);
            // Later gain events overwrite earlier ones, so the block uses the last one.
            if (change->paramId == gainId) gainDb_ = change->value;
        }
    }

    double gainDb_ = 0.0;
};

const char* const features[] = {"audio-effect", "stereo", nullptr};
const PluginDescriptor descriptor{abiVersion,
                                  "org.quorvale.fixture.gain",
                                  "Fixture Gain",
                                  "Quorvale Fixtures",
                                  "https://quorvale.app",
                                  nullptr,
                                  nullptr,
                                  "1.2.0",
                                  "Multiplies by a gain in decibels",
                                  features};
const Registration all[] = {{&descriptor, create<Gain>}};

} // namespace

std::span<const Registration> fixture::registrations() {
    return all;
}
