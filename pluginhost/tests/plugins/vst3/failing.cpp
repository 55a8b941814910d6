// A stereo effect that answers failure from one call of its life, chosen when it is built:
// FAILING_CALL names initialize, canProcessSampleSize, setupProcessing, setActive,
// setProcessing or process.
#include "fixture_kit.h"

#include <string_view>

namespace fixture {
namespace {

constexpr std::string_view failingCall = FAILING_CALL;

tresult answer(std::string_view call, tresult failure) {
    return call == failingCall ? failure : kResultOk;
}

class Failing final : public Component<> {
public:
    Failing()
        : Component({audioBus(kInput, 2, "In", kMain)}, {audioBus(kOutput, 2, "Out", kMain)}, 0) {}

    tresult initialize(FUnknown*) override { return answer("initialize", kResultFalse); }
    tresult canProcessSampleSize(int32) override {
        return answer("canProcessSampleSize", kResultFalse);
    }
    tresult setupProcessing(ProcessSetup&) override {
        return answer("setupProcessing", kInvalidArgument);
    }
    tresult setActive(TBool) override { return answer("setActive", kInternalError); }
    tresult setProcessing(TBool state) override {
        return state ? answer("setProcessing", kResultFalse) : kResultOk;
    }
    tresult process(ProcessData&) override { return answer("process", kInternalError); }
};

} // namespace

FactoryDescription describeFactory() {
    return {"Quorvale Fixtures",
            3,
            {{Uid::fromWords(0xFA11FA11, 0, 0, 1), audioModuleCategory, "Failing", u"Failing", "Fx",
              "1.0", u"1.0",
              [] { return static_cast<FUnknown*>(static_cast<IComponent*>(new Failing)); }}}};
}

} // namespace fixture
