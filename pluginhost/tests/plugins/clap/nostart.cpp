// An effect that activates but refuses to start processing.
#include "fixture_kit.h"

namespace {

using namespace fixture;

// Overrides only startProcessing, so creation and activation keep FixturePlugin's behaviour while
// every request to start processing is refused.
class NoStart : public FixturePlugin {
public:
    using FixturePlugin::FixturePlugin;
    // Returns false on every call, whatever state the instance is in.
    bool startProcessing() override { return false; }
};

const char* const features[] = {"audio-effect", nullptr};
const PluginDescriptor descriptor{abiVersion, "org.quorvale.fixture.nostart",
                                  "No Start", "Quorvale Fixtures",
                                  nullptr,    nullptr,
                                  nullptr,    "1.0",
                                  nullptr,    features};
const Registration all[] = {{&descriptor, create<NoStart>}};

} // namespace

std::span<const Registration> fixture::registrations() {
    return all;
}
