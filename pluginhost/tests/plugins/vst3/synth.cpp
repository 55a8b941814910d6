// An instrument implemented as a single component (its own controller) whose output encodes the
// last note it received: channel 0 carries the note-on velocity exactly as sent (0 after the
// matching note-off), channel 1 the note's channel × 128 + key. It has a sidechain input, so
// only its sub-categories make it an instrument, and parameters that probe the step-label rules.
#include "fixture_kit.h"

#include <cmath>

namespace fixture {
namespace {

constexpr Uid synthId = Uid::fromWords(0xA0A1A2A3, 0xB0B1B2B3, 0xC0C1C2C3, 0xD0D1D2D3);
constexpr ParamID voicesId = 10; // 24 steps: labels "1" … "25"
constexpr ParamID octaveId = 11; // 25 steps: too many for labels
constexpr ParamID shapeId = 12;  // 3 steps, one of them without text

class Synth final : public Component<IEditController> {
public:
    Synth()
        : Component({audioBus(kInput, 2, "Sidechain", kAux)},
                    {audioBus(kOutput, 2, "Output", kMain), audioBus(kOutput, 1, "Click", kAux)},
                    1) {}

    tresult process(ProcessData& data) override {
        if (data.numOutputs < 1 || data.outputs[0].numChannels < 2) return kResultOk;
        float* const* out = data.outputs[0].channelBuffers32;
        const int32 count = data.inputEvents ? data.inputEvents->getEventCount() : 0;
        int32 next = 0;
        Event event{};
        for (int32 i = 0; i < data.numSamples; ++i) {
            while (next < count && data.inputEvents->getEvent(next, event) == kResultOk &&
                   event.sampleOffset <= i) {
                play(event);
                ++next;
            }
            out[0][i] = velocity_;
            out[1][i] = static_cast<float>(code_);
        }
        return kResultOk;
    }

    int32 getParameterCount() override { return 3; }
    tresult getParameterInfo(int32 index, ParameterInfo& info) override {
        switch (index) {
        case 0:
            info = parameter(voicesId, u"Voices", 24, 7.0 / 24);
            return kResultOk;
        case 1:
            info = parameter(octaveId, u"Octave", 25, 0.48);
            return kResultOk;
        case 2:
            info = parameter(shapeId, u"Shape", 3, 0.0);
            return kResultOk;
        }
        return kInvalidArgument;
    }
    tresult getParamStringByValue(ParamID id, ParamValue value, String128 text) override {
        char ascii[32];
        if (id == voicesId)
            std::snprintf(ascii, sizeof ascii, "%ld", std::lround(value * 24) + 1);
        else if (id == octaveId)
            std::snprintf(ascii, sizeof ascii, "%ld", std::lround(value * 25) - 12);
        else if (id == shapeId) {
            static const char* const shapes[] = {"Sine", "Saw", "  ", "Square"};
            std::snprintf(ascii, sizeof ascii, "%s", shapes[std::lround(value * 3)]);
        } else
            return kResultFalse;
        copyAscii(text, 128, ascii);
        return kResultOk;
    }
    tresult setComponentState(IBStream*) override { return kResultOk; }
    tresult getParamValueByString(ParamID, char16*, ParamValue&) override { return kResultFalse; }
    ParamValue normalizedParamToPlain(ParamID, ParamValue value) override { return value; }
    ParamValue plainParamToNormalized(ParamID, ParamValue value) override { return value; }
    ParamValue getParamNormalized(ParamID) override { return 0.0; }
    tresult setParamNormalized(ParamID, ParamValue) override { return kResultOk; }
    tresult setComponentHandler(IComponentHandler*) override { return kResultOk; }
    IPlugView* createView(FIDString) override { return nullptr; }

private:
    void play(const Event& event) {
        if (event.type == kNoteOnEvent) {
            velocity_ = event.noteOn.velocity;
            code_ = event.noteOn.channel * 128 + event.noteOn.pitch;
        } else if (event.type == kNoteOffEvent &&
                   code_ == event.noteOff.channel * 128 + event.noteOff.pitch) {
            velocity_ = 0.0f;
            code_ = 0;
        }
    }

    float velocity_ = 0.0f;
    int code_ = 0;
};

} // namespace

FactoryDescription describeFactory() {
    // A second version of the factory only: names come from the narrow class information.
    return {"Quorvale Fixtures",
            2,
            {{synthId, audioModuleCategory, "Fixture Synth", u"ignored", "Instrument/Synth | Poly ",
              "0.9.1", u"ignored",
              [] { return static_cast<FUnknown*>(static_cast<IComponent*>(new Synth)); }}}};
}

} // namespace fixture
