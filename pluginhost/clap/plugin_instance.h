#pragma once

#include "abi.h"
#include "bundle.h"
#include "native/result.h"

#include <memory>
#include <string>

namespace quorvale::clap {

// One created and initialised plug-in. Leaving scope ends it in the order the ABI asks for:
// stop processing, deactivate, destroy; the bundle stays loaded until then.
class PluginInstance {
public:
    // Fails with "bundle does not contain plugin id <id>" or
    // "could not instantiate <id>: <error name>".
    static Result<std::unique_ptr<PluginInstance>> create(std::shared_ptr<Bundle> bundle,
                                                          const std::string& id);
    ~PluginInstance();
    PluginInstance(const PluginInstance&) = delete;
    PluginInstance& operator=(const PluginInstance&) = delete;

    const Plugin* plugin() const { return plugin_; }

    template <typename Extension>
    const Extension* extension(const char* id) const {
        return plugin_->getExtension
                   ? static_cast<const Extension*>(plugin_->getExtension(plugin_, id))
                   : nullptr;
    }

    // Fails with the error name "PluginActivationFailed" or "NullActivateFunction".
    Status activate(double sampleRate, std::uint32_t minFrames, std::uint32_t maxFrames);
    void deactivate();
    // A plug-in without a start function counts as started.
    bool startProcessing();
    bool processing() const { return processing_; }

private:
    PluginInstance(std::shared_ptr<Bundle> bundle, const Plugin* plugin)
        : bundle_(std::move(bundle))
        , plugin_(plugin) {}

    std::shared_ptr<Bundle> bundle_;
    const Plugin* plugin_;
    bool active_ = false;
    bool processing_ = false;
};

} // namespace quorvale::clap
