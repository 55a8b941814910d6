// A stereo effect that reports a latency of 64 frames.
#include "fixture_kit.h"

namespace {

using namespace fixture;

constexpr std::uint32_t latencyFrames = 64;

class Latency : public FixturePlugin {
public:
    using FixturePlugin::FixturePlugin;

    const void* extension(std::string_view id) override {
        if (id == audioPortsExtension)
            return audioPortsTable();
        if (id == latencyExtension)
            return latencyTable();
        return nullptr;
    }
    std::uint32_t portCount(bool) override { return 1; }
    bool portInfo(std::uint32_t index, bool isInput, AudioPortInfo* info) override {
        return index == 0 && describePort(info, 0, isInput ? "In" : "Out", 2, true);
    }
    bool activate(double sampleRate, std::uint32_t, std::uint32_t) override {
        active_ = sampleRate > 0;
        return active_;
    }
    void deactivate() override { active_ = false; }
    // Only an active plug-in knows its latency, as with many real ones.
    std::uint32_t latency() override { return active_ ? latencyFrames : 0; }

private:
    bool active_ = false;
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
