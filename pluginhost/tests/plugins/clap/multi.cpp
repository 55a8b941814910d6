// A bundle of several plug-ins, with the gaps a real factory may have: an empty slot, a
// descriptor without an id, missing texts, invalid UTF-8, and one plug-in that fails to init.
#include "fixture_kit.h"

namespace {

using namespace fixture;

// Builds a factory table of seven entries in which three register Effect, one registers Broken,
// and three have no factory function, one of them with no descriptor either. Effect overrides
// nothing, so it behaves exactly like FixturePlugin. Broken differs only in failing init. The
// descriptors vary which texts are present, empty, null or malformed.
class Effect : public FixturePlugin {
public:
    using FixturePlugin::FixturePlugin;
};

class Broken : public FixturePlugin {
public:
    using FixturePlugin::FixturePlugin;
    // Every instance of this class reports failure from init.
    bool init() override { return false; }
};

const char* const effectFeatures[] = {"audio-effect", nullptr};
// The list holds only its terminating null, so it names no features.
const char* const noFeatures[] = {nullptr};

const PluginDescriptor first{abiVersion, "org.quorvale.fixture.multi.first",
                             "First",    "Quorvale Fixtures",
                             nullptr,    nullptr,
                             nullptr,    "2.0",
                             nullptr,    effectFeatures};
// The name is empty, while the vendor, version, description and other texts are null.
const PluginDescriptor unnamed{abiVersion, "org.quorvale.fixture.multi.unnamed",
                               "",         nullptr,
                               nullptr,    nullptr,
                               nullptr,    nullptr,
                               nullptr,    noFeatures};
const PluginDescriptor withoutId{abiVersion, nullptr, "No Id", nullptr, nullptr,
                                 nullptr,    nullptr, nullptr, nullptr, noFeatures};
// The id and name each hold a byte above 0x7F with no continuation byte after it, which is invalid
// UTF-8. The vendor's two-byte sequence is well formed. Features are null instead of an empty
// list.
const PluginDescriptor latin1{abiVersion,     "org.quorvale.fixture.multi.caf\xE9",
                              "Caf\xE9 Bleu", "Fen\xC3\xAAtre",
                              nullptr,        nullptr,
                              nullptr,        "1.0",
                              nullptr,        nullptr};
const PluginDescriptor broken{abiVersion, "org.quorvale.fixture.multi.broken",
                              "Broken",   "Quorvale Fixtures",
                              nullptr,    nullptr,
                              nullptr,    "0.1",
                              nullptr,    effectFeatures};
const PluginDescriptor orphan{abiVersion, "org.quorvale.fixture.multi.orphan",
                              "Orphan",   "Quorvale Fixtures",
                              nullptr,    nullptr,
                              nullptr,    "0.1",
                              nullptr,    effectFeatures};

// Entry 1 has neither a descriptor nor a factory. The entries for withoutId and orphan carry a
// descriptor but no factory function.
const Registration all[] = {
    {&first, create<Effect>}, {nullptr, nullptr},        {&unnamed, create<Effect>},
    {&withoutId, nullptr},    {&latin1, create<Effect>}, {&broken, create<Broken>},
    {&orphan, nullptr},
};

} // namespace

std::span<const Registration> fixture::registrations() {
    return all;
}
