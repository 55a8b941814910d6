/*
 * Loads one plug-in class from a shared module and brings it to a state ready for processing, then
 * answers queries about its buses and parameters. load runs createComponent, attachController and
 * setUp in that order, and each step sets a flag (componentInitialised_, separateController_,
 * active_, processing_) that the destructor reads so it undoes only what was done. Failures come
 * back as Status or Result errors built by refused, which names the call and its result through
 * resultName. The plug-in holds the module by shared pointer, so the factory and library stay
 * loaded while any plug-in from them exists.
 */
#include "plugin.h"

#include "host_context.h"
#include "memory_stream.h"
#include "native/utf8.h"
#include "wide_text.h"

#include <bit>

namespace quorvale::vst3 {

namespace {

// Builds the error for a call that did not return kResultOk, for example "setupProcessing returned
// kNotImplemented" or "initialize returned result 42".
Error refused(const char* call, tresult result) {
    return fail(std::string(call) + " returned " + resultName(result));
}

} // namespace

std::string resultName(tresult result) {
    switch (result) {
    case kNoInterface:
        return "kNoInterface";
    case kResultOk:
        return "kResultOk";
    case kResultFalse:
        return "kResultFalse";
    case kInvalidArgument:
        return "kInvalidArgument";
    case kNotImplemented:
        return "kNotImplemented";
    case kInternalError:
        return "kInternalError";
    case kNotInitialized:
        return "kNotInitialized";
    case kOutOfMemory:
        return "kOutOfMemory";
    }
    // Codes outside the switch fall through to their number, so every code gets a non-empty name.
    return "result " + std::to_string(result);
}

Result<std::unique_ptr<Plugin>> Plugin::load(std::shared_ptr<Module> module, const Uid& cid,
                                             const HostSettings& settings) {
    // The constructor is private, so make_unique cannot reach it; the plug-in is owned from here
    // so that any early return destroys it and its destructor runs.
    std::unique_ptr<Plugin> plugin(new Plugin(std::move(module), settings));
    // From here on the destructor undoes whatever was done when a step fails.
    if (auto created = plugin->createComponent(cid); !created) return fail(created.error());
    // Returns nothing: a controller that cannot be created or initialised does not fail the load.
    plugin->attachController();
    if (auto setUp = plugin->setUp(); !setUp) return fail(setUp.error());
    return plugin;
}

Status Plugin::createComponent(const Uid& cid) {
    void* object = nullptr;
    const tresult created =
        module_->factory().createInstance(cid.data(), IComponent::iid.data(), &object);
    // An OK result with a null object is handled separately on the next line, so both cases fail
    // the load with different texts.
    if (created != kResultOk) return refused("createInstance", created);
    if (!object) return fail("createInstance returned no component");
    component_ = InterfacePtr<IComponent>::adopt(static_cast<IComponent*>(object));

    if (const tresult result = component_->initialize(hostContext()); result != kResultOk)
        return refused("initialize", result);
    // Set as soon as initialize succeeds, so the destructor terminates the component even when the
    // processor query below fails.
    componentInitialised_ = true;
    processor_ = component_.query<IAudioProcessor>();
    // A component that does not also answer IAudioProcessor cannot be processed, so the load fails
    // here.
    if (!processor_) return fail("the component is not an audio processor");
    return success();
}

// A plug-in either implements the controller on its component or names a controller class,
// which is created, initialised, connected to the component through both connection points
// and handed the component's state. A controller that cannot be had leaves the plug-in
// without parameters, not unusable.
void Plugin::attachController() {
    controller_ = component_.query<IEditController>();
    // On a single-object plug-in separateController_ stays false, so the destructor does not
    // terminate the controller on its own; terminating the component covers it.
    if (controller_) return;

    TUID controllerId{};
    if (component_->getControllerClassId(controllerId) != kResultOk) return;
    void* object = nullptr;
    if (module_->factory().createInstance(controllerId, IEditController::iid.data(), &object) !=
            kResultOk ||
        !object)
        return;
    auto controller = InterfacePtr<IEditController>::adopt(static_cast<IEditController*>(object));
    // When initialize fails, the local controller goes out of scope and controller_ stays empty,
    // so parameters() later reports no edit controller.
    if (controller->initialize(hostContext()) != kResultOk) return;
    controller_ = std::move(controller);
    separateController_ = true;

    componentConnection_ = component_.query<IConnectionPoint>();
    controllerConnection_ = controller_.query<IConnectionPoint>();
    // Connections are made only when both sides offer a connection point; otherwise both are
    // cleared, because the destructor tests only componentConnection_ before disconnecting both.
    if (componentConnection_ && controllerConnection_) {
        componentConnection_->connect(controllerConnection_.get());
        controllerConnection_->connect(componentConnection_.get());
    } else {
        componentConnection_ = {};
        controllerConnection_ = {};
    }

    MemoryStream state;
    if (component_->getState(&state) == kResultOk) {
        // getState leaves the stream positioned after what it wrote; rewinding lets
        // setComponentState read the state from its start.
        state.seek(0, kIBSeekSet, nullptr);
        controller_->setComponentState(&state);
    }
}

Status Plugin::setUp() {
    // Hosts activate the buses they feed: the main audio buses and the first event input.
    if (component_->getBusCount(kAudio, kInput) > 0) component_->activateBus(kAudio, kInput, 0, 1);
    if (component_->getBusCount(kAudio, kOutput) > 0)
        component_->activateBus(kAudio, kOutput, 0, 1);
    if (component_->getBusCount(kEvent, kInput) > 0) component_->activateBus(kEvent, kInput, 0, 1);

    // The host only feeds 32-bit float buffers, so a plug-in that cannot process them fails the
    // load.
    if (const tresult result = processor_->canProcessSampleSize(kSample32); result != kResultOk)
        return refused("canProcessSampleSize(32-bit)", result);
    // With the default settings this asks for offline processing of at most 512 frames per call at
    // 48000 Hz.
    ProcessSetup setup{kOffline, kSample32, static_cast<int32>(settings_.maxBlockSize),
                       settings_.sampleRate};
    if (const tresult result = processor_->setupProcessing(setup); result != kResultOk)
        return refused("setupProcessing", result);
    if (const tresult result = component_->setActive(1); result != kResultOk)
        return refused("setActive", result);
    // Set only after setActive succeeds, so a failed activation is not undone with setActive(0).
    active_ = true;
    return success();
}

Plugin::~Plugin() {
    // Each step is guarded by the flag its setup set; for example, if setupProcessing failed, only
    // the bus activations have happened, active_ is false and only terminate follows.
    if (processing_) processor_->setProcessing(0);
    if (active_) component_->setActive(0);
    if (componentConnection_) {
        componentConnection_->disconnect(controllerConnection_.get());
        controllerConnection_->disconnect(componentConnection_.get());
    }
    componentConnection_ = {};
    controllerConnection_ = {};
    // The controller is terminated before its pointer is released and before the component is
    // terminated.
    if (separateController_) controller_->terminate();
    controller_ = {};
    processor_ = {};
    if (componentInitialised_) component_->terminate();
    // The module_ member is destroyed after this body, so the library outlives every interface
    // released here.
    component_ = {};
}

Result<std::vector<SpeakerArrangement>> Plugin::busArrangements(BusDirection direction) const {
    std::vector<SpeakerArrangement> arrangements;
    const int32 count = component_->getBusCount(kAudio, direction);
    for (int32 index = 0; index < count; ++index) {
        SpeakerArrangement arrangement = 0;
        // The first bus whose arrangement cannot be read fails the whole list.
        if (const tresult result = processor_->getBusArrangement(direction, index, arrangement);
            result != kResultOk)
            return refused("getBusArrangement", result);
        arrangements.push_back(arrangement);
    }
    return arrangements;
}

std::vector<std::uint32_t> Plugin::busChannelCounts(BusDirection direction) const {
    std::vector<std::uint32_t> counts;
    const int32 count = component_->getBusCount(kAudio, direction);
    for (int32 index = 0; index < count; ++index) {
        SpeakerArrangement arrangement = 0;
        BusInfo info{};
        // The arrangement is a speaker bit mask, so its channel count is the number of set bits;
        // an arrangement with two speaker bits set gives 2.
        if (processor_->getBusArrangement(direction, index, arrangement) == kResultOk)
            counts.push_back(static_cast<std::uint32_t>(std::popcount(arrangement)));
        else if (component_->getBusInfo(kAudio, direction, index, info) == kResultOk &&
                 info.channelCount > 0)
            counts.push_back(static_cast<std::uint32_t>(info.channelCount));
        else
            counts.push_back(0);
    }
    return counts;
}

Result<std::vector<ParameterInfo>> Plugin::parameters() const {
    if (!controller_) return fail("the plugin has no edit controller");
    std::vector<ParameterInfo> found;
    const int32 count = controller_->getParameterCount();
    for (int32 index = 0; index < count; ++index) {
        ParameterInfo info{};
        // The first parameter whose info cannot be read fails the whole list.
        if (const tresult result = controller_->getParameterInfo(index, info); result != kResultOk)
            return refused("getParameterInfo", result);
        found.push_back(info);
    }
    return found;
}

std::optional<std::string> Plugin::valueText(ParamID id, ParamValue normalised) const {
    String128 text{};
    if (!controller_ || controller_->getParamStringByValue(id, normalised, text) != kResultOk)
        return std::nullopt;
    // String128 holds 128 UTF-16 units; decoding stops at the first zero unit or at the end of the
    // array.
    const std::string decoded = utf8FromUtf16(text, std::size(text));
    const std::string_view trimmed = trimWhitespace(decoded);
    // Text made only of whitespace counts as no text.
    if (trimmed.empty()) return std::nullopt;
    return std::string(trimmed);
}

void Plugin::setControllerValue(ParamID id, ParamValue normalised) const {
    if (controller_) controller_->setParamNormalized(id, normalised);
}

Status Plugin::startProcessing() {
    const tresult result = processor_->setProcessing(1);
    if (result != kResultOk && result != kNotImplemented) return refused("setProcessing", result);
    // processing_ is set even on kNotImplemented, so the destructor still calls setProcessing(0).
    processing_ = true;
    return success();
}

} // namespace quorvale::vst3
