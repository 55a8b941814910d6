// The vtable slot of every interface method we call or implement, read from the x86-64
// Itanium C++ ABI's representation of a pointer to a virtual member function (1 + the slot's
// byte offset in the vtable). C++ offers no compile-time view of slots, so this runs as a test;
// sizes, offsets and ids are checked at compile time in vst3/abi_layout.cpp.
#include "vst3/abi.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>

namespace quorvale::vst3 {
namespace {

// Recovers the vtable slot of a virtual member function from the Itanium ABI's two-word member
// pointer. For virtual functions, the first word of that pointer is 1 plus the slot's byte offset.
// For slot 3 on x86-64 that word is 1 + 3 * 8 = 25: 25 % 8 is 1, and (25 - 1) / 8 gives 3 back.
template <typename Method>
std::ptrdiff_t slotOf(Method method) {
    // Layout of that member pointer: the function address or offset word, then the
    // this-adjustment.
    struct Representation {
        std::uintptr_t pointer;
        std::ptrdiff_t adjustment;
    };
    // Stops the build on a platform whose member pointers are not two words, where this reading
    // would mean nothing.
    static_assert(sizeof(Method) == sizeof(Representation));
    Representation representation;
    // The bits are copied out with memcpy because no cast converts a member pointer into integers.
    std::memcpy(&representation, &method, sizeof representation);
    // A remainder other than 1 means the word holds a function address rather than an offset.
    // EXPECT is used because a gtest ASSERT returns void and so cannot appear in a function that
    // returns a slot.
    EXPECT_EQ(representation.pointer % sizeof(void*), 1u) << "not a virtual member function";
    return static_cast<std::ptrdiff_t>((representation.pointer - 1) / sizeof(void*));
}

// Interfaces deriving from FUnknown begin at slot 3, after queryInterface, addRef and release. A
// derived interface continues its base's numbering, as IPluginFactory2 and IPluginFactory3 do with
// 7, 8 and 9. The slots are computed while the table is built, before any comparison.
TEST(Vst3Abi, MethodsSitInThePublishedVtableSlots) {
    const struct {
        const char* method;
        std::ptrdiff_t slot;
        std::ptrdiff_t expected;
    } cases[] = {
        {"FUnknown::queryInterface", slotOf(&FUnknown::queryInterface), 0},
        {"FUnknown::addRef", slotOf(&FUnknown::addRef), 1},
        {"FUnknown::release", slotOf(&FUnknown::release), 2},
        {"IBStream::read", slotOf(&IBStream::read), 3},
        {"IBStream::tell", slotOf(&IBStream::tell), 6},
        {"IPluginFactory::getFactoryInfo", slotOf(&IPluginFactory::getFactoryInfo), 3},
        {"IPluginFactory::countClasses", slotOf(&IPluginFactory::countClasses), 4},
        {"IPluginFactory::getClassInfo", slotOf(&IPluginFactory::getClassInfo), 5},
        {"IPluginFactory::createInstance", slotOf(&IPluginFactory::createInstance), 6},
        {"IPluginFactory2::getClassInfo2", slotOf(&IPluginFactory2::getClassInfo2), 7},
        {"IPluginFactory3::getClassInfoUnicode", slotOf(&IPluginFactory3::getClassInfoUnicode), 8},
        {"IPluginFactory3::setHostContext", slotOf(&IPluginFactory3::setHostContext), 9},
        {"IPluginBase::initialize", slotOf(&IPluginBase::initialize), 3},
        {"IPluginBase::terminate", slotOf(&IPluginBase::terminate), 4},
        {"IComponent::getControllerClassId", slotOf(&IComponent::getControllerClassId), 5},
        {"IComponent::setIoMode", slotOf(&IComponent::setIoMode), 6},
        {"IComponent::getBusCount", slotOf(&IComponent::getBusCount), 7},
        {"IComponent::getBusInfo", slotOf(&IComponent::getBusInfo), 8},
        {"IComponent::getRoutingInfo", slotOf(&IComponent::getRoutingInfo), 9},
        {"IComponent::activateBus", slotOf(&IComponent::activateBus), 10},
        {"IComponent::setActive", slotOf(&IComponent::setActive), 11},
        {"IComponent::setState", slotOf(&IComponent::setState), 12},
        {"IComponent::getState", slotOf(&IComponent::getState), 13},
        {"IAudioProcessor::setBusArrangements", slotOf(&IAudioProcessor::setBusArrangements), 3},
        {"IAudioProcessor::getBusArrangement", slotOf(&IAudioProcessor::getBusArrangement), 4},
        {"IAudioProcessor::canProcessSampleSize", slotOf(&IAudioProcessor::canProcessSampleSize),
         5},
        {"IAudioProcessor::getLatencySamples", slotOf(&IAudioProcessor::getLatencySamples), 6},
        {"IAudioProcessor::setupProcessing", slotOf(&IAudioProcessor::setupProcessing), 7},
        {"IAudioProcessor::setProcessing", slotOf(&IAudioProcessor::setProcessing), 8},
        {"IAudioProcessor::process", slotOf(&IAudioProcessor::process), 9},
        {"IAudioProcessor::getTailSamples", slotOf(&IAudioProcessor::getTailSamples), 10},
        {"IEditController::setComponentState", slotOf(&IEditController::setComponentState), 5},
        {"IEditController::getParameterCount", slotOf(&IEditController::getParameterCount), 8},
        {"IEditController::getParameterInfo", slotOf(&IEditController::getParameterInfo), 9},
        {"IEditController::getParamStringByValue", slotOf(&IEditController::getParamStringByValue),
         10},
        {"IEditController::setParamNormalized", slotOf(&IEditController::setParamNormalized), 15},
        {"IEditController::createView", slotOf(&IEditController::createView), 17},
        {"IAttributeList::setInt", slotOf(&IAttributeList::setInt), 3},
        {"IAttributeList::getBinary", slotOf(&IAttributeList::getBinary), 10},
        {"IMessage::getMessageID", slotOf(&IMessage::getMessageID), 3},
        {"IMessage::getAttributes", slotOf(&IMessage::getAttributes), 5},
        {"IConnectionPoint::connect", slotOf(&IConnectionPoint::connect), 3},
        {"IConnectionPoint::disconnect", slotOf(&IConnectionPoint::disconnect), 4},
        {"IConnectionPoint::notify", slotOf(&IConnectionPoint::notify), 5},
        {"IHostApplication::getName", slotOf(&IHostApplication::getName), 3},
        {"IHostApplication::createInstance", slotOf(&IHostApplication::createInstance), 4},
        {"IParamValueQueue::getParameterId", slotOf(&IParamValueQueue::getParameterId), 3},
        {"IParamValueQueue::addPoint", slotOf(&IParamValueQueue::addPoint), 6},
        {"IParameterChanges::getParameterCount", slotOf(&IParameterChanges::getParameterCount), 3},
        {"IParameterChanges::addParameterData", slotOf(&IParameterChanges::addParameterData), 5},
        {"IEventList::getEventCount", slotOf(&IEventList::getEventCount), 3},
        {"IEventList::getEvent", slotOf(&IEventList::getEvent), 4},
        {"IEventList::addEvent", slotOf(&IEventList::addEvent), 5},
    };
    // Every row is checked even after a mismatch, and the method name labels each failure.
    for (const auto& c : cases)
        EXPECT_EQ(c.slot, c.expected) << c.method;
}

} // namespace
} // namespace quorvale::vst3
