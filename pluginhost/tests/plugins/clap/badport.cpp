// A plug-in with no inputs and three outputs, none flagged main, the last of which cannot be read.
#include "fixture_kit.h"

namespace {

using namespace fixture;

// Only the audio-ports extension is offered; every other id gets null.
class BadPort : public FixturePlugin {
public:
    using FixturePlugin::FixturePlugin;

    const void* extension(std::string_view id) override {
        return id == audioPortsExtension ? audioPortsTable() : nullptr;
    }

    // Reports three outputs but describes only two, so the host's request for index 2 returns
    // false.
    std::uint32_t portCount(bool isInput) override { return isInput ? 0 : 3; }
    bool portInfo(std::uint32_t index, bool, AudioPortInfo* info) override {
        if (index == 0) return describePort(info, 0, "Left Out", 1, false);
        // The name ends in the raw byte 0xFF, which is not valid UTF-8. Its two channels make
        // describePort set the port type to "stereo".
        if (index == 1) return describePort(info, 1, "Aux \xFF", 2, false);
        return false;
    }
};

const char* const features[] = {"drum-machine", nullptr};
const PluginDescriptor descriptor{abiVersion, "org.quorvale.fixture.badport",
                                  "Bad Port", "Quorvale Fixtures",
                                  nullptr,    nullptr,
                                  nullptr,    "1.0",
                                  nullptr,    features};
// The one registration lets the shared factory list and create this plug-in.
const Registration all[] = {{&descriptor, create<BadPort>}};

} // namespace

std::span<const Registration> fixture::registrations() {
    return all;
}
