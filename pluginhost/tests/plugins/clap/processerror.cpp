// An effect whose processing always fails.
#include "fixture_kit.h"

namespace {

using namespace fixture;

// Inherits everything from FixturePlugin except process. That method returns processError on every
// call without touching any buffer, so the outputs keep whatever the host left in them.
class ProcessError : public FixturePlugin {
public:
    using FixturePlugin::FixturePlugin;
    ProcessStatus process(const Process&) override { return processError; }
};

const char* const features[] = {"audio-effect", nullptr};
const PluginDescriptor descriptor{abiVersion,      "org.quorvale.fixture.processerror",
                                  "Process Error", "Quorvale Fixtures",
                                  nullptr,         nullptr,
                                  nullptr,         "1.0",
                                  nullptr,         features};
// A single registration that pairs the descriptor with create<ProcessError>.
const Registration all[] = {{&descriptor, create<ProcessError>}};

} // namespace

std::span<const Registration> fixture::registrations() {
    return all;
}
