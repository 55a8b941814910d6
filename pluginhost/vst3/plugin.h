#pragma once

#include "abi.h"
#include "interface_ptr.h"
#include "module.h"
#include "native/result.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quorvale::vst3 {

// The host settings a plug-in is set up with; the defaults are those used to describe one.
struct HostSettings {
    double sampleRate = 48000.0;
    std::uint32_t maxBlockSize = 512;
    double tempo = 120.0;
    int32 timeSigNumerator = 4;
    int32 timeSigDenominator = 4;
};

// One loaded plug-in: component and controller created, initialised and connected, the
// controller given the component's state, the main buses activated, processing set up and the
// component active. Leaving scope releases it in the order the standard asks for: stop
// processing, deactivate, disconnect, terminate controller and component, release.
class Plugin {
public:
    // Error texts name the call that failed and its result, without the bundle path.
    static Result<std::unique_ptr<Plugin>> load(std::shared_ptr<Module> module, const Uid& cid,
                                                const HostSettings& settings);
    ~Plugin();
    Plugin(const Plugin&) = delete;
    Plugin& operator=(const Plugin&) = delete;

    // The speaker arrangement of every audio bus of a direction, in bus order.
    Result<std::vector<SpeakerArrangement>> busArrangements(BusDirection direction) const;
    // Channel count of every audio bus of a direction: from its arrangement, else its bus
    // information, else 0.
    std::vector<std::uint32_t> busChannelCounts(BusDirection direction) const;

    Result<std::vector<ParameterInfo>> parameters() const;
    // The controller's text for a normalised value, trimmed; none when it gives none or "".
    std::optional<std::string> valueText(ParamID id, ParamValue normalised) const;
    // Tells the controller too, so that it agrees with what the processor is sent.
    void setControllerValue(ParamID id, ParamValue normalised) const;

    std::uint32_t latencySamples() const { return processor_->getLatencySamples(); }
    const HostSettings& settings() const { return settings_; }

    // A plug-in that does not implement setProcessing counts as started.
    Status startProcessing();
    IAudioProcessor& processor() const { return *processor_.get(); }

private:
    Plugin(std::shared_ptr<Module> module, const HostSettings& settings)
        : module_(std::move(module))
        , settings_(settings) {}

    Status createComponent(const Uid& cid);
    void attachController();
    Status setUp();

    std::shared_ptr<Module> module_;
    HostSettings settings_;
    InterfacePtr<IComponent> component_;
    InterfacePtr<IAudioProcessor> processor_;
    InterfacePtr<IEditController> controller_;
    InterfacePtr<IConnectionPoint> componentConnection_;
    InterfacePtr<IConnectionPoint> controllerConnection_;
    bool componentInitialised_ = false;
    bool separateController_ = false;
    bool active_ = false;
    bool processing_ = false;
};

// The name of a result code, for messages: "kResultFalse", or "result 42" for others.
std::string resultName(tresult result);

} // namespace quorvale::vst3
