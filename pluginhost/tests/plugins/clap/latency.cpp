// A stereo effect that delays its input by exactly 64 frames and reports that latency.
#include "fixture_kit.h"

#include <array>
#include <vector>

namespace {

using namespace fixture;

// Delays each channel through a ring buffer that activate sizes to latencyFrames, zeroes and
// rewinds, so process needs a successful activate before it runs. latency answers 64 only between
// activate and deactivate. deactivate keeps the lines' contents, but the next activate clears
// them, so each activation starts with 64 frames of silence.
constexpr std::uint32_t latencyFrames = 64;

class Latency : public FixturePlugin {
public:
    using FixturePlugin::FixturePlugin;

    const void* extension(std::string_view id) override {
        if (id == audioPortsExtension) return audioPortsTable();
        if (id == latencyExtension) return latencyTable();
        return nullptr;
    }
    std::uint32_t portCount(bool) override { return 1; }
    bool portInfo(std::uint32_t index, bool isInput, AudioPortInfo* info) override {
        return index == 0 && describePort(info, 0, isInput ? "In" : "Out", 2, true);
    }
    bool activate(double sampleRate, std::uint32_t, std::uint32_t) override {
        // A zero or negative sample rate makes activation fail, yet the lines and position are
        // still reset.
        active_ = sampleRate > 0;
        for (auto& line : lines_)
            line.assign(latencyFrames, 0.0f);
        position_ = 0;
        return active_;
    }
    void deactivate() override { active_ = false; }
    // Only an active plug-in knows its latency, as with many real ones.
    std::uint32_t latency() override { return active_ ? latencyFrames : 0; }

    ProcessStatus process(const Process& process) override {
        for (std::uint32_t i = 0; i < process.framesCount; ++i) {
            for (std::uint32_t c = 0; c < 2; ++c) {
                // Each slot is read before it is written, so the input of frame 0 comes out at
                // frame 64, when the position wraps back to this slot.
                float& slot = lines_[c][position_];
                const float input = process.audioInputs[0].data32[c][i];
                process.audioOutputs[0].data32[c][i] = slot;
                slot = input;
            }
            // One position serves both channels, so it advances once per frame, from 0 to 63 and
            // back to 0.
            position_ = (position_ + 1) % latencyFrames;
        }
        return processContinue;
    }

private:
    bool active_ = false;
    std::array<std::vector<float>, 2> lines_;
    std::uint32_t position_ = 0;
};

const char* const features[] = {"audio-effect", "delay", nullptr};
const PluginDescriptor descriptor{abiVersion,        "org.quorvale.fixture.latency",
                                  "Fixture Latency", "Quorvale Fixtures",
                                  nullptr,           nullptr,
                                  nullptr,           "1.0",
                                  nullptr,           features};
const Registration all[] = {{&descriptor, create<Latency>}};

} // namespace

std::span<const Registration> fixture::registrations() {
    return all;
}
