// A mono effect whose bus arrangements cannot be read, without a controller and with only the
// first version of the factory: the host falls back to one stereo "Main" port per direction
// and has no parameters, version or sub-categories to show.
#include "fixture_kit.h"

namespace fixture {
namespace {

constexpr Uid noBusesId = Uid::fromWords(0x00000001, 0x00000002, 0x00000003, 0x00000004);

class NoBuses final : public Component<> {
public:
    NoBuses()
        : Component({audioBus(kInput, 1, "In", kMain)}, {audioBus(kOutput, 1, "Out", kMain)}, 0) {}

    tresult getBusArrangement(BusDirection, int32, SpeakerArrangement&) override {
        return kResultFalse;
    }
    tresult process(ProcessData&) override { return kResultOk; }
};

} // namespace

FactoryDescription describeFactory() {
    return {"Quorvale Fixtures",
            1,
            {{noBusesId, audioModuleCategory, "No Buses", u"", "", "", u"",
              [] { return static_cast<FUnknown*>(static_cast<IComponent*>(new NoBuses)); }}}};
}

} // namespace fixture
