// The CLAP entry and plug-in factory shared by every fixture library.
#include "fixture_kit.h"

#include <cstring>

namespace {

using namespace quorvale::clap;

// The count and the lookup read fixture::registrations() on every call, so the same factory serves
// whichever fixture library this file is linked into.
std::uint32_t pluginCount(const PluginFactory*) {
    return static_cast<std::uint32_t>(fixture::registrations().size());
}

const PluginDescriptor* pluginDescriptor(const PluginFactory*, std::uint32_t index) {
    const auto all = fixture::registrations();
    // An index out of range gives null, and so does a registration with no descriptor.
    return index < all.size() ? all[index].descriptor : nullptr;
}

// Matches the id exactly, skipping registrations that lack a descriptor, an id or a creator. It
// returns the C view of the new object, which that object's destroy callback later deletes.
const quorvale::clap::Plugin* createPlugin(const PluginFactory*, const Host* host, const char* id) {
    for (const auto& registration : fixture::registrations()) {
        const PluginDescriptor* descriptor = registration.descriptor;
        if (descriptor && descriptor->id && std::strcmp(descriptor->id, id) == 0 &&
            registration.create)
            return registration.create(descriptor, host)->clapPlugin();
    }
    return nullptr;
}

const PluginFactory factory{pluginCount, pluginDescriptor, createPlugin};

// Any non-null path is accepted.
bool entryInit(const char* path) {
    return path != nullptr;
}
void entryDeinit() {}
const void* entryFactory(const char* id) {
    return std::strcmp(id, pluginFactoryId) == 0 ? &factory : nullptr;
}

} // namespace

// Default visibility keeps clap_entry findable by name in the built library.
extern "C" __attribute__((visibility("default")))
const PluginEntry clap_entry{abiVersion, entryInit, entryDeinit, entryFactory};
