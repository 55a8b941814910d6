/*
 * Owns one plug-in that a bundle's factory creates, and keeps its lifecycle in order. create looks
 * up the descriptor, calls the factory with a static host record and runs init. If init fails,
 * create destroys the plug-in itself, because no PluginInstance exists yet to do it. The instance
 * holds the bundle's shared_ptr, so the plug-in's code stays loaded. activate and startProcessing
 * set the active_ and processing_ flags, and the destructor reads them to undo only the steps that
 * succeeded.
 */
#include "plugin_instance.h"

#include "core/version.h"

namespace quorvale::clap {

namespace {

// We offer the plug-in no host extensions, and its requests need no answer in an offline host.
const void* noExtension(const Host*, const char*) {
    return nullptr;
}
void ignoreRequest(const Host*) {}

// Every plug-in created here receives this record. It is a namespace-scope constant, so the
// pointer the plug-in keeps stays valid for the program's whole run.
const Host hostRecord{
    abiVersion,      nullptr,     "Quorvale",    "Quorvale",    "https://quorvale.app",
    hostVersionText, noExtension, ignoreRequest, ignoreRequest, ignoreRequest,
};

} // namespace

Result<std::unique_ptr<PluginInstance>> PluginInstance::create(std::shared_ptr<Bundle> bundle,
                                                               const std::string& id) {
    const PluginDescriptor* descriptor = bundle->findDescriptor(id);
    if (!descriptor) return fail("bundle does not contain plugin id " + id);
    const auto instantiationFailure = [&](const char* name) {
        return fail("could not instantiate " + id + ": " + name);
    };
    const PluginFactory& factory = bundle->factory();
    if (!factory.createPlugin) return instantiationFailure("NullFactoryCreatePluginFunction");
    const Plugin* plugin = factory.createPlugin(&factory, &hostRecord, descriptor->id);
    if (!plugin) return instantiationFailure("PluginNotFound");
    // A missing init counts as failure, and the plug-in that was just created must be destroyed
    // here.
    if (!plugin->init || !plugin->init(plugin)) {
        if (plugin->destroy) plugin->destroy(plugin);
        return instantiationFailure("InstantiationFailed");
    }
    return std::unique_ptr<PluginInstance>(new PluginInstance(std::move(bundle), plugin));
}

PluginInstance::~PluginInstance() {
    // Processing is stopped before deactivation. deactivate() checks active_ itself, so a plug-in
    // that was never activated gets no deactivate call.
    if (processing_ && plugin_->stopProcessing) plugin_->stopProcessing(plugin_);
    deactivate();
    if (plugin_->destroy) plugin_->destroy(plugin_);
}

Status PluginInstance::activate(double sampleRate, std::uint32_t minFrames,
                                std::uint32_t maxFrames) {
    if (!plugin_->activate) return fail("NullActivateFunction");
    if (!plugin_->activate(plugin_, sampleRate, minFrames, maxFrames))
        return fail("PluginActivationFailed");
    active_ = true;
    return success();
}

void PluginInstance::deactivate() {
    if (active_ && plugin_->deactivate) plugin_->deactivate(plugin_);
    active_ = false;
}

bool PluginInstance::startProcessing() {
    // The flag takes the call's result, so a refused start leaves it false and the destructor
    // sends no stopProcessing.
    processing_ = !plugin_->startProcessing || plugin_->startProcessing(plugin_);
    return processing_;
}

} // namespace quorvale::clap
