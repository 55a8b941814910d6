/*
 * Loads a CLAP library, finds and initialises its entry, fetches the plug-in factory, and lists
 * descriptors by walking that factory. The Bundle holds the library by shared pointer. library_ is
 * declared before entry_, so the destructor's deinit runs while the library is still loaded.
 */
#include "bundle.h"

#include "native/utf8.h"

namespace quorvale::clap {

Result<std::shared_ptr<Bundle>> Bundle::load(const std::string& path) {
    const auto loadFailure = [&](const std::string& reason) {
        return fail("could not load " + path + ": " + reason);
    };
    auto library = platform::Library::open(path);
    // Every failure before the factory step carries the "could not load <path>:" prefix.
    if (!library) return loadFailure(library.error());
    const auto* entry = static_cast<const PluginEntry*>(library.value()->symbol(entrySymbol));
    if (!entry) return loadFailure(std::string("the library exports no ") + entrySymbol);
    if (!entry->init || !entry->init(path.c_str()))
        return loadFailure("the plugin entry failed to initialise");
    const auto* factory =
        entry->getFactory ? static_cast<const PluginFactory*>(entry->getFactory(pluginFactoryId))
                          : nullptr;
    if (!factory) {
        // init has already succeeded, so deinit must pair with it before the library is released
        // on return.
        if (entry->deinit) entry->deinit();
        return fail("bundle exposes no plugin factory");
    }
    // The constructor is private, so the object is made with new rather than make_shared.
    return std::shared_ptr<Bundle>(new Bundle(std::move(library.value()), entry, factory));
}

Bundle::~Bundle() {
    if (entry_->deinit) entry_->deinit();
}

std::vector<const PluginDescriptor*> Bundle::descriptors() const {
    std::vector<const PluginDescriptor*> found;
    // A factory lacking either function counts as having no plug-ins.
    if (!factory_->getPluginCount || !factory_->getPluginDescriptor) return found;
    const std::uint32_t count = factory_->getPluginCount(factory_);
    for (std::uint32_t i = 0; i < count; ++i) {
        const PluginDescriptor* descriptor = factory_->getPluginDescriptor(factory_, i);
        // Null descriptors and null ids are skipped, so positions here can differ from factory
        // indices.
        if (descriptor && descriptor->id) found.push_back(descriptor);
    }
    return found;
}

std::vector<std::string> Bundle::pluginIds() const {
    std::vector<std::string> ids;
    for (const PluginDescriptor* descriptor : descriptors())
        ids.push_back(utf8Lossy(descriptor->id));
    return ids;
}

const PluginDescriptor* Bundle::findDescriptor(const std::string& id) const {
    for (const PluginDescriptor* descriptor : descriptors())
        if (utf8Lossy(descriptor->id) == id) return descriptor;
    return nullptr;
}

} // namespace quorvale::clap
