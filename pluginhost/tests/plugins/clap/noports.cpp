// An effect that offers no audio-ports extension.
#include "fixture_kit.h"

namespace {

using namespace fixture;

class NoPorts : public FixturePlugin {
public:
    using FixturePlugin::FixturePlugin;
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
