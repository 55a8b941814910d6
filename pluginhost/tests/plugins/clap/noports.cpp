// An effect that offers no audio-ports extension; it copies each input channel to the output
// channel of the same number, so tests can see how many channels the host gave it.
#include "fixture_kit.h"

namespace {

using namespace fixture;

class NoPorts : public FixturePlugin {
public:
    using FixturePlugin::FixturePlugin;

    ProcessStatus process(const Process& process) override {
        if (process.audioInputsCount == 0 || process.audioOutputsCount == 0) return processContinue;
        const AudioBuffer& in = process.audioInputs[0];
        const AudioBuffer& out = process.audioOutputs[0];
        for (std::uint32_t c = 0; c < in.channelCount && c < out.channelCount; ++c)
            std::memcpy(out.data32[c], in.data32[c], process.framesCount * sizeof(float));
        return processContinue;
    }
};

const char* const features[] = {"audio-effect", nullptr};
const PluginDescriptor descriptor{abiVersion, "org.quorvale.fixture.noports",
                                  "No Ports", "Quorvale Fixtures",
                                  nullptr,    nullptr,
                                  nullptr,    "1.0",
                                  nullptr,    features};
const Registration all[] = {{&descriptor, create<NoPorts>}};

} // namespace

std::span<const Registration> fixture::registrations() {
    return all;
}
