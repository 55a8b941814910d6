#pragma once

// A small frame for the VST 3 fixture plug-ins that the tests load. A fixture describes its
// factory (vendor, how many factory versions it offers, its classes) in describeFactory(), and
// writes its component and controller as Object<...> classes; the kit supplies the Linux module
// entry points, the factory and reference counting. Fixtures use only our own ABI declarations,
// like any plug-in built elsewhere would use the published ones.

#include "vst3/abi.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

namespace fixture {

using namespace quorvale::vst3;

// A reference-counted object that answers queryInterface for each interface it implements and
// for each of their bases.
template <typename... Interfaces>
class Object : public Interfaces... {
public:
    tresult queryInterface(const TUID iid, void** object) override {
        void* found = nullptr;
        ((found = found ? found : match<Interfaces>(iid)), ...);
        *object = found;
        if (!found) return kNoInterface;
        addRef();
        return kResultOk;
    }
    uint32 addRef() override { return ++references_; }
    uint32 release() override {
        const uint32 left = --references_;
        if (left == 0) delete this;
        return left;
    }

protected:
    virtual ~Object() = default;

private:
    template <typename Interface>
    void* match(const TUID iid) {
        auto* self = static_cast<Interface*>(this);
        if (Interface::iid.matches(iid)) return self;
        if (FUnknown::iid.matches(iid)) return static_cast<FUnknown*>(self);
        if (void* base = matchBase<IPluginBase>(self, iid)) return base;
        if (void* base = matchBase<IPluginFactory>(self, iid)) return base;
        return matchBase<IPluginFactory2>(self, iid);
    }
    template <typename Base, typename Interface>
    static void* matchBase(Interface* self, const TUID iid) {
        if constexpr (std::is_base_of_v<Base, Interface>)
            if (Base::iid.matches(iid)) return static_cast<Base*>(self);
        return nullptr;
    }

    std::atomic<uint32> references_{1};
};

struct ClassEntry {
    Uid cid;
    const char* category;
    const char* name;
    const char16* wideName; // what getClassInfoUnicode reports
    const char* subCategories;
    const char* version;
    const char16* wideVersion;
    FUnknown* (*create)();
};

struct FactoryDescription {
    const char* vendor;
    int version; // 1, 2 or 3: the highest factory interface offered
    std::vector<ClassEntry> classes;
};

// Defined by each fixture.
FactoryDescription describeFactory();

// Text helpers for String128 fields.
inline void copyText(char16* target, std::size_t capacity, const char16* text) {
    std::size_t i = 0;
    for (; text && text[i] && i + 1 < capacity; ++i)
        target[i] = text[i];
    target[i] = 0;
}
inline void copyAscii(char16* target, std::size_t capacity, const char* text) {
    std::size_t i = 0;
    for (; text[i] && i + 1 < capacity; ++i)
        target[i] = static_cast<unsigned char>(text[i]);
    target[i] = 0;
}

inline BusInfo audioBus(BusDirection direction, int32 channels, const char* name, int32 busType) {
    BusInfo info{};
    info.mediaType = kAudio;
    info.direction = direction;
    info.channelCount = channels;
    copyAscii(info.name, 128, name);
    info.busType = busType;
    info.flags = busType == kMain ? kDefaultActive : 0;
    return info;
}

inline ParameterInfo parameter(ParamID id, const char16* title, int32 stepCount,
                               double defaultValue) {
    ParameterInfo info{};
    info.id = id;
    copyText(info.title, 128, title);
    info.stepCount = stepCount;
    info.defaultNormalizedValue = defaultValue;
    return info;
}

// The last value a process call's parameter changes carry for `id`, if any.
inline bool lastChange(IParameterChanges* changes, ParamID id, double& value) {
    bool found = false;
    const int32 count = changes ? changes->getParameterCount() : 0;
    for (int32 i = 0; i < count; ++i) {
        IParamValueQueue* queue = changes->getParameterData(i);
        const int32 points = queue ? queue->getPointCount() : 0;
        int32 offset = 0;
        if (queue && queue->getParameterId() == id && points > 0 &&
            queue->getPoint(points - 1, offset, value) == kResultOk)
            found = true;
    }
    return found;
}

// A component with fixed audio buses, on which fixtures override what they need. It is also
// its own audio processor, as the standard's components are.
template <typename... More>
class Component : public Object<IComponent, IAudioProcessor, More...> {
public:
    Component(std::vector<BusInfo> inputs, std::vector<BusInfo> outputs, int32 eventInputs)
        : inputs_(std::move(inputs))
        , outputs_(std::move(outputs))
        , eventInputs_(eventInputs) {}

    tresult initialize(FUnknown*) override { return kResultOk; }
    tresult terminate() override { return kResultOk; }
    tresult getControllerClassId(TUID) override { return kNotImplemented; }
    tresult setIoMode(int32) override { return kResultOk; }
    int32 getBusCount(MediaType type, BusDirection direction) override {
        if (type == kEvent) return direction == kInput ? eventInputs_ : 0;
        return static_cast<int32>(buses(direction).size());
    }
    tresult getBusInfo(MediaType type, BusDirection direction, int32 index, BusInfo& bus) override {
        if (type != kAudio || index < 0 || index >= getBusCount(kAudio, direction))
            return kInvalidArgument;
        bus = buses(direction)[index];
        return kResultOk;
    }
    tresult getRoutingInfo(RoutingInfo&, RoutingInfo&) override { return kNotImplemented; }
    tresult activateBus(MediaType, BusDirection, int32, TBool) override { return kResultOk; }
    tresult setActive(TBool) override { return kResultOk; }
    tresult setState(IBStream*) override { return kResultOk; }
    tresult getState(IBStream*) override { return kResultOk; }

    tresult setBusArrangements(SpeakerArrangement*, int32, SpeakerArrangement*, int32) override {
        return kResultFalse;
    }
    tresult getBusArrangement(BusDirection direction, int32 index,
                              SpeakerArrangement& arrangement) override {
        if (index < 0 || index >= getBusCount(kAudio, direction)) return kInvalidArgument;
        const int32 channels = buses(direction)[index].channelCount;
        arrangement = channels == 1 ? kSpeakerM : (SpeakerArrangement{1} << channels) - 1;
        return kResultOk;
    }
    tresult canProcessSampleSize(int32 size) override {
        return size == kSample32 ? kResultOk : kResultFalse;
    }
    uint32 getLatencySamples() override { return 0; }
    tresult setupProcessing(ProcessSetup& setup) override {
        setup_ = setup;
        return kResultOk;
    }
    tresult setProcessing(TBool) override { return kResultOk; }
    uint32 getTailSamples() override { return 0; }

protected:
    const std::vector<BusInfo>& buses(BusDirection direction) const {
        return direction == kInput ? inputs_ : outputs_;
    }

    std::vector<BusInfo> inputs_;
    std::vector<BusInfo> outputs_;
    int32 eventInputs_;
    ProcessSetup setup_{};
};

} // namespace fixture
