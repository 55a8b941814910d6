// A stereo delay effect with a separate controller class: it delays its input by exactly 64
// frames, reports that latency, and scales the delayed signal by twice its "Gain" parameter, so
// that the default 0.5 passes audio unchanged and the output shows exactly which value the
// processor received. The controller answers value texts only once it has heard from the
// component both ways the standard provides: a message sent through the connection points
// (created by the host application) and the component's state handed over by the host.
#include "fixture_kit.h"

#include <array>
#include <cmath>
#include <string_view>

namespace fixture {
namespace {

// Implements a VST3 audio module and a separate edit controller, and lists both in the factory
// description. Effect needs an IHostApplication from initialize, because connect asks the host to
// create the hello message. getState writes only stateMarker. Controller sets three things: peer_
// from connect, greeted_ from notify and stateReceived_ from setComponentState.
// getParamStringByValue answers only when all three are set, so a host must connect the pair and
// pass the component's state across before it asks for texts.
constexpr Uid effectId = Uid::fromWords(0x1A2B3C4D, 0x5E6F7081, 0x92A3B4C5, 0xD6E7F809);
constexpr Uid controllerId = Uid::fromWords(0x0C0C0C0C, 0x11112222, 0x33334444, 0x55556666);
constexpr uint32 latencyFrames = 64;
constexpr ParamID gainId = 0;
constexpr ParamID modeId = 1;
constexpr ParamID trimId = 7;
constexpr const char* helloMessage = "fixture.hello";
// The component writes this word as its whole state, and the controller compares what it reads
// against it.
constexpr std::uint32_t stateMarker = 0x51D3E5A7;

class Effect final : public Component<IConnectionPoint> {
public:
    Effect()
        : Component({audioBus(kInput, 2, "Stereo In", kMain)},
                    {audioBus(kOutput, 2, "Stereo Out", kMain)}, 0) {}

    tresult initialize(FUnknown* context) override {
        void* host = nullptr;
        // With no context or no IHostApplication, initialisation fails with kResultFalse and host_
        // stays null, which later makes connect refuse.
        if (!context || context->queryInterface(IHostApplication::iid.data(), &host) != kResultOk)
            return kResultFalse;
        // queryInterface added a reference, and terminate releases it.
        host_ = static_cast<IHostApplication*>(host);
        return kResultOk;
    }
    tresult terminate() override {
        if (host_) host_->release();
        host_ = nullptr;
        return kResultOk;
    }
    tresult getState(IBStream* state) override {
        std::uint32_t marker = stateMarker;
        // Writes the marker's four bytes and returns the stream's result unchanged.
        return state->write(&marker, sizeof marker, nullptr);
    }
    tresult getControllerClassId(TUID classId) override {
        std::memcpy(classId, controllerId.data(), 16);
        return kResultOk;
    }
    tresult setActive(TBool state) override {
        // Turning on and turning off both zero the lines and the position, so each activation
        // starts with 64 frames of silence.
        active_ = state != 0;
        for (auto& line : lines_)
            line.fill(0.0f);
        position_ = 0;
        return kResultOk;
    }
    // Only an active plug-in knows its latency, as with many real ones.
    uint32 getLatencySamples() override { return active_ ? latencyFrames : 0; }

    tresult process(ProcessData& data) override {
        // Gain changes are read before the bus check, so a block with no buses still takes them
        // in.
        lastChange(data.inputParameterChanges, gainId, gain_);
        if (data.numInputs < 1 || data.numOutputs < 1) return kResultOk;
        float* const* in = data.inputs[0].channelBuffers32;
        float* const* out = data.outputs[0].channelBuffers32;
        // This is twice the normalised gain: 0.5 leaves audio unchanged, 0.25 halves it and 1.0
        // doubles it.
        const auto scale = static_cast<float>(2.0 * gain_);
        for (int32 i = 0; i < data.numSamples; ++i) {
            for (int c = 0; c < 2; ++c) {
                float& slot = lines_[c][position_];
                const float input = in[c][i];
                // The scale is applied as a sample leaves the line, so a gain change also affects
                // samples already stored.
                out[c][i] = slot * scale;
                slot = input;
            }
            position_ = (position_ + 1) % latencyFrames;
        }
        return kResultOk;
    }

    tresult connect(IConnectionPoint* other) override {
        // Refused with no peer, or when initialize never stored a host, since the message must
        // come from the host.
        if (!other || !host_) return kInvalidArgument;
        void* created = nullptr;
        TUID messageId;
        std::memcpy(messageId, IMessage::iid.data(), 16);
        // Passes IMessage's id both as the class and as the interface. If the host cannot create
        // the message, connect returns kResultFalse and sends nothing.
        if (host_->createInstance(messageId, messageId, &created) != kResultOk) return kResultFalse;
        auto* message = static_cast<IMessage*>(created);
        message->setMessageID(helloMessage);
        // This value must reach the controller as 64 for greeted_ to become true.
        message->getAttributes()->setInt("latency", latencyFrames);
        other->notify(message);
        // Drops this side's reference after notify, so a peer that wants the message longer must
        // hold its own reference.
        message->release();
        return kResultOk;
    }
    tresult disconnect(IConnectionPoint*) override { return kResultOk; }
    tresult notify(IMessage*) override { return kResultOk; }

private:
    IHostApplication* host_ = nullptr;
    bool active_ = false;
    double gain_ = 0.5;
    std::array<std::array<float, latencyFrames>, 2> lines_{};
    uint32 position_ = 0;
};

class Controller final : public Object<IEditController, IConnectionPoint> {
public:
    tresult initialize(FUnknown*) override { return kResultOk; }
    tresult terminate() override { return kResultOk; }
    tresult setComponentState(IBStream* state) override {
        std::uint32_t marker = 0;
        int32 read = 0;
        // The flag is set only when a full four-byte read returns the marker. A null stream, a
        // short read or any other value clears it, and the call still returns kResultOk.
        stateReceived_ = state && state->read(&marker, sizeof marker, &read) == kResultOk &&
                         read == sizeof marker && marker == stateMarker;
        return kResultOk;
    }
    tresult setState(IBStream*) override { return kResultOk; }
    tresult getState(IBStream*) override { return kResultOk; }

    int32 getParameterCount() override { return 3; }
    tresult getParameterInfo(int32 index, ParameterInfo& info) override {
        switch (index) {
        case 0:
            info = parameter(gainId, u"Gain", 0, 0.5);
            return kResultOk;
        case 1:
            info = parameter(modeId, u"Mode", 2, 0.0);
            return kResultOk;
        // A default beyond the normalised range, which the host must clamp.
        case 2:
            info = parameter(trimId, u"Trim", 0, 1.5);
            return kResultOk;
        }
        return kInvalidArgument;
    }
    tresult getParamStringByValue(ParamID id, ParamValue value, String128 text) override {
        // Texts stay refused until connect, notify and setComponentState have all succeeded. A
        // later disconnect clears peer_ and refuses them again.
        if (!peer_ || !greeted_ || !stateReceived_) return kResultFalse;
        char ascii[64];
        if (id == gainId) {
            // Shows the processor's scale in decibels: 0.5 gives 0.0 dB, 1.0 gives 6.0 dB and 0.25
            // gives -6.0 dB.
            std::snprintf(ascii, sizeof ascii, "%.1f dB", 20.0 * std::log10(2.0 * value));
        } else if (id == modeId) {
            static const char* const modes[] = {" Clean ", "Warm", "Hot"};
            // The value times 2 rounds to a label: 0.3 gives 0.6, which rounds to 1 (Warm), and
            // 0.8 gives 1.6, which rounds to 2 (Hot). The first label has a space on each side.
            std::snprintf(ascii, sizeof ascii, "%s", modes[std::lround(value * 2)]);
        } else {
            return kResultFalse;
        }
        copyAscii(text, 128, ascii);
        return kResultOk;
    }
    tresult getParamValueByString(ParamID, char16*, ParamValue&) override { return kResultFalse; }
    ParamValue normalizedParamToPlain(ParamID, ParamValue value) override { return value; }
    ParamValue plainParamToNormalized(ParamID, ParamValue value) override { return value; }
    // Always 0, because setParamNormalized stores nothing.
    ParamValue getParamNormalized(ParamID) override { return 0.0; }
    tresult setParamNormalized(ParamID, ParamValue) override { return kResultOk; }
    tresult setComponentHandler(IComponentHandler*) override { return kResultOk; }
    IPlugView* createView(FIDString) override { return nullptr; }

    tresult connect(IConnectionPoint* other) override {
        peer_ = other;
        return other ? kResultOk : kInvalidArgument;
    }
    tresult disconnect(IConnectionPoint*) override {
        peer_ = nullptr;
        return kResultOk;
    }
    tresult notify(IMessage* message) override {
        int64 latency = 0;
        // Any message that is not a hello carrying latency 64 clears greeted_, so a later wrong
        // message undoes an earlier good one.
        greeted_ = message && std::string_view(message->getMessageID()) == helloMessage &&
                   message->getAttributes()->getInt("latency", latency) == kResultOk &&
                   latency == latencyFrames;
        return kResultOk;
    }

private:
    IConnectionPoint* peer_ = nullptr;
    bool greeted_ = false;
    bool stateReceived_ = false;
};

} // namespace

// Each creator allocates a new object and returns it as FUnknown through a single interface.
FactoryDescription describeFactory() {
    // The controller class comes first, so the host must look for the audio module class.
    return {"Quorvale Fixtures",
            3,
            {{controllerId, controllerCategory, "Fixture Delay Controller", u"", "", "1.0.0", u"",
              [] { return static_cast<FUnknown*>(static_cast<IEditController*>(new Controller)); }},
             {effectId, audioModuleCategory, "Fixture Delay", u"Fixture Délai", "Fx|Delay", "1.0.0",
              u"", [] { return static_cast<FUnknown*>(static_cast<IComponent*>(new Effect)); }}}};
}

} // namespace fixture
