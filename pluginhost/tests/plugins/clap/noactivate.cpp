// A plug-in that reports a latency but refuses every activation.
#include "fixture_kit.h"

namespace {

using namespace fixture;

// Exposes only the latency extension. activate returns false on every call, yet latency always
// answers 99 even though no activation has succeeded. Everything else comes from FixturePlugin.
class NoActivate : public FixturePlugin {
public:
    using FixturePlugin::FixturePlugin;

    const void* extension(std::string_view id) override {
        return id == latencyExtension ? latencyTable() : nullptr;
    }
    bool activate(double, std::uint32_t, std::uint32_t) override { return false; }
    // Unlike the delay fixtures, this answer does not depend on any activation.
    std::uint32_t latency() override { return 99; }
};

const char* const features[] = {"audio-effect", nullptr};
const PluginDescriptor descriptor{abiVersion,    "org.quorvale.fixture.noactivate",
                                  "No Activate", "Quorvale Fixtures",
                                  nullptr,       nullptr,
                                  nullptr,       "1.0",
                                  nullptr,       features};
const Registration all[] = {{&descriptor, create<NoActivate>}};

} // namespace

std::span<const Registration> fixture::registrations() {
    return all;
}
