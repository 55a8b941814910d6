#pragma once

#include "abi.h"
#include "native/result.h"
#include "platform/library.h"

#include <memory>
#include <string>
#include <vector>

namespace quorvale::clap {

// A loaded .clap library with its initialised entry and plug-in factory. The entry is
// deinitialised and the library unloaded when the last owner lets go.
class Bundle {
public:
    static Result<std::shared_ptr<Bundle>> load(const std::string& path);
    ~Bundle();
    Bundle(const Bundle&) = delete;
    Bundle& operator=(const Bundle&) = delete;

    const PluginFactory& factory() const { return *factory_; }

    // Ids of the factory's descriptors in factory order, skipping missing descriptors and
    // descriptors without an id; invalid UTF-8 is replaced.
    std::vector<std::string> pluginIds() const;

    // The first descriptor whose id reads as `id`, or null.
    const PluginDescriptor* findDescriptor(const std::string& id) const;

private:
    Bundle(std::shared_ptr<platform::Library> library, const PluginEntry* entry,
           const PluginFactory* factory)
        : library_(std::move(library))
        , entry_(entry)
        , factory_(factory) {}

    std::vector<const PluginDescriptor*> descriptors() const;

    std::shared_ptr<platform::Library> library_;
    const PluginEntry* entry_;
    const PluginFactory* factory_;
};

} // namespace quorvale::clap
