// Compile-time proof that our declarations have the published x86-64 Linux layout and ids.
#include "abi.h"

#include <cstddef>
#include <string_view>
#include <type_traits>

namespace quorvale::vst3 {

#if defined(__x86_64__) && defined(__linux__)

namespace {

// The 16 bytes as stored, in hexadecimal: on Linux this spells the id's four words in order.
constexpr bool storedAs(const Uid& uid, std::string_view hex) {
    // The digits are upper case, so the hex text must be too: a byte 0xC3 must appear as "C3",
    // high nibble first, and "c3" fails.
    constexpr char digits[] = "0123456789ABCDEF";
    // Text that is not exactly 32 digits, two per byte, fails outright rather than matching as a
    // prefix.
    if (hex.size() != 32) return false;
    for (std::size_t i = 0; i < 16; ++i)
        if (hex[2 * i] != digits[uid.bytes[i] >> 4] || hex[2 * i + 1] != digits[uid.bytes[i] & 15])
            return false;
    return true;
}

// An interface is nothing but its vtable pointer; a virtual destructor would add slots.
template <typename Interface>
constexpr bool isBareInterface =
    std::is_polymorphic_v<Interface> && !std::has_virtual_destructor_v<Interface> &&
    sizeof(Interface) == sizeof(void*);

} // namespace

// Each assertion compiles only when the iid's sixteen stored bytes equal the digit string pair by
// pair. A wrong constant in abi.h therefore stops the build here instead of making queryInterface
// answer with the wrong id.
static_assert(storedAs(FUnknown::iid, "0000000000000000C000000000000046"));
static_assert(storedAs(IBStream::iid, "C3BF6EA2309947529B6BF9901EE33E9B"));
static_assert(storedAs(IPluginFactory::iid, "7A4D811C52114A1FAED9D2EE0B43BF9F"));
static_assert(storedAs(IPluginFactory2::iid, "0007B650F24B4C0BA464EDB9F00B2ABB"));
static_assert(storedAs(IPluginFactory3::iid, "4555A2ABC1234E579B12291036878931"));
static_assert(storedAs(IPluginBase::iid, "22888DDB156E45AE8358B34808190625"));
static_assert(storedAs(IComponent::iid, "E831FF31F2D54301928EBBEE25697802"));
static_assert(storedAs(IAudioProcessor::iid, "42043F99B7DA453CA569E79D9AAEC33D"));
static_assert(storedAs(IEditController::iid, "DCD7BBE37742448DA874AACC979C759E"));
static_assert(storedAs(IAttributeList::iid, "1E5F0AEBCC7F4533A254401138AD5EE4"));
static_assert(storedAs(IMessage::iid, "936F033BC6C047DBBB0882F813C1E613"));
static_assert(storedAs(IConnectionPoint::iid, "70A4156F6E6E4026989148BFAA60D8D1"));
static_assert(storedAs(IHostApplication::iid, "58E595CCDB2D49698B6AAF8C36A664E5"));
static_assert(storedAs(IParamValueQueue::iid, "01263A18ED074F6F98C9D3564686F9BA"));
static_assert(storedAs(IParameterChanges::iid, "A47796630BB64A56B44384A8466FEB9D"));
static_assert(storedAs(IEventList::iid, "3A2C4214346349FEB2C4F397B9695A44"));

// The same sixteen interfaces checked above must each be polymorphic, have no virtual destructor
// and be one pointer in size, so an object is nothing but the vtable pointer that crosses the
// library boundary.
static_assert(isBareInterface<FUnknown> && isBareInterface<IBStream> &&
              isBareInterface<IPluginFactory> && isBareInterface<IPluginFactory2> &&
              isBareInterface<IPluginFactory3> && isBareInterface<IPluginBase> &&
              isBareInterface<IComponent> && isBareInterface<IAudioProcessor> &&
              isBareInterface<IEditController> && isBareInterface<IAttributeList> &&
              isBareInterface<IMessage> && isBareInterface<IConnectionPoint> &&
              isBareInterface<IHostApplication> && isBareInterface<IParamValueQueue> &&
              isBareInterface<IParameterChanges> && isBareInterface<IEventList>);

// Text units are UTF-16 code units; flags and ids are the widths the interface gives them.
static_assert(sizeof(char16) == 2 && sizeof(String128) == 256 && sizeof(TBool) == 1);
// Both are 16 bytes, so the 16-byte id arrays in the class infos convert to Uid without
// truncation.
static_assert(sizeof(Uid) == 16 && sizeof(TUID) == 16);

// The offsets give each field's width: url runs 64 to 320 (256 bytes), email 320 to 448 (128), and
// the 4-byte flags end at 452, with no tail padding.
static_assert(sizeof(PFactoryInfo) == 452 && offsetof(PFactoryInfo, url) == 64 &&
              offsetof(PFactoryInfo, email) == 320 && offsetof(PFactoryInfo, flags) == 448);
// cid takes bytes 0 to 16, cardinality 16 to 20, category 20 to 52 (32 bytes), and name 52 to 116
// (64 bytes).
static_assert(sizeof(PClassInfo) == 116 && offsetof(PClassInfo, cardinality) == 16 &&
              offsetof(PClassInfo, category) == 20 && offsetof(PClassInfo, name) == 52);
// The struct begins with the 116 bytes of PClassInfo. Then come classFlags at 116 and
// subCategories from 120 to 248 (128 bytes), and vendor, version and sdkVersion take 64 bytes
// each, ending at 440.
static_assert(sizeof(PClassInfo2) == 440 && offsetof(PClassInfo2, classFlags) == 116 &&
              offsetof(PClassInfo2, subCategories) == 120 && offsetof(PClassInfo2, vendor) == 248 &&
              offsetof(PClassInfo2, version) == 312 && offsetof(PClassInfo2, sdkVersion) == 376);
// name holds UTF-16 text, so its 64 units span 128 bytes, from 52 to 180. subCategories stays at
// 128 bytes, and vendor, version and sdkVersion take 128 bytes each, ending at 696.
static_assert(sizeof(PClassInfoW) == 696 && offsetof(PClassInfoW, name) == 52 &&
              offsetof(PClassInfoW, classFlags) == 180 &&
              offsetof(PClassInfoW, subCategories) == 184 && offsetof(PClassInfoW, vendor) == 312 &&
              offsetof(PClassInfoW, version) == 440 && offsetof(PClassInfoW, sdkVersion) == 568);
// name is a String128 of 256 bytes from 12 to 268, followed by two 4-byte fields at 268 and 272.
static_assert(sizeof(BusInfo) == 276 && offsetof(BusInfo, channelCount) == 8 &&
              offsetof(BusInfo, name) == 12 && offsetof(BusInfo, busType) == 268 &&
              offsetof(BusInfo, flags) == 272);
// Twelve bytes with no padding.
static_assert(sizeof(RoutingInfo) == 12);
// Each of the three String128 texts takes 256 bytes (4, 260, 516). The double at 776 is already
// 8-aligned after stepCount, and the total of 792 is a multiple of 8, so there is no tail padding.
static_assert(sizeof(ParameterInfo) == 792 && offsetof(ParameterInfo, title) == 4 &&
              offsetof(ParameterInfo, shortTitle) == 260 && offsetof(ParameterInfo, units) == 516 &&
              offsetof(ParameterInfo, stepCount) == 772 &&
              offsetof(ParameterInfo, defaultNormalizedValue) == 776 &&
              offsetof(ParameterInfo, unitId) == 784 && offsetof(ParameterInfo, flags) == 788);
// sampleRate must land at 16, on its 8-byte alignment, whatever fills 8 to 16 before it.
static_assert(sizeof(ProcessSetup) == 24 && offsetof(ProcessSetup, maxSamplesPerBlock) == 8 &&
              offsetof(ProcessSetup, sampleRate) == 16);
// silenceFlags at 8 and the buffer pointer at 16 make each entry 24 bytes in the arrays process
// receives.
static_assert(sizeof(AudioBusBuffers) == 24 && offsetof(AudioBusBuffers, silenceFlags) == 8 &&
              offsetof(AudioBusBuffers, channelBuffers32) == 16);
// Offsets are checked field by field, so any change in padding between the 8-byte and 4-byte
// fields shows up at the field that moved.
static_assert(sizeof(ProcessContext) == 112 && offsetof(ProcessContext, sampleRate) == 8 &&
              offsetof(ProcessContext, projectTimeSamples) == 16 &&
              offsetof(ProcessContext, continousTimeSamples) == 32 &&
              offsetof(ProcessContext, projectTimeMusic) == 40 &&
              offsetof(ProcessContext, tempo) == 72 &&
              offsetof(ProcessContext, timeSigNumerator) == 80 &&
              offsetof(ProcessContext, timeSigDenominator) == 84 &&
              offsetof(ProcessContext, chord) == 88 &&
              offsetof(ProcessContext, smpteOffsetSubframes) == 92 &&
              offsetof(ProcessContext, frameRate) == 96 &&
              offsetof(ProcessContext, samplesToNextClock) == 104);
// From 24 on, each pointer takes 8 bytes, from inputs at 24 to processContext at 72, which ends
// the struct at 80.
static_assert(sizeof(ProcessData) == 80 && offsetof(ProcessData, numSamples) == 8 &&
              offsetof(ProcessData, numOutputs) == 16 && offsetof(ProcessData, inputs) == 24 &&
              offsetof(ProcessData, outputs) == 32 &&
              offsetof(ProcessData, inputParameterChanges) == 40 &&
              offsetof(ProcessData, outputParameterChanges) == 48 &&
              offsetof(ProcessData, inputEvents) == 56 &&
              offsetof(ProcessData, outputEvents) == 64 &&
              offsetof(ProcessData, processContext) == 72);
// pitch at 2 follows a 2-byte field, and tuning, velocity, length and noteId follow in 4-byte
// steps up to 20.
static_assert(sizeof(NoteOnEvent) == 20 && offsetof(NoteOnEvent, pitch) == 2 &&
              offsetof(NoteOnEvent, tuning) == 4 && offsetof(NoteOnEvent, velocity) == 8 &&
              offsetof(NoteOnEvent, length) == 12 && offsetof(NoteOnEvent, noteId) == 16);
// Sixteen bytes in four 4-byte slots, with noteId and tuning last.
static_assert(sizeof(NoteOffEvent) == 16 && offsetof(NoteOffEvent, velocity) == 4 &&
              offsetof(NoteOffEvent, noteId) == 8 && offsetof(NoteOffEvent, tuning) == 12);
// noteOn at 24 shows the payload starts on an 8-byte boundary after the 2-byte type at 18, which
// leaves the bytes 20 to 24 as padding.
static_assert(sizeof(Event) == 48 && offsetof(Event, sampleOffset) == 4 &&
              offsetof(Event, ppqPosition) == 8 && offsetof(Event, flags) == 16 &&
              offsetof(Event, type) == 18 && offsetof(Event, noteOn) == 24);

#else
#error "The VST 3 declarations are checked for x86-64 Linux only; check them before porting."
#endif

} // namespace quorvale::vst3
