/*
 * Declares the VST 3 types, ids, constants and interfaces the host uses on both sides of a
 * plug-in. A library's exported entry symbols lead to an IPluginFactory, whose later versions add
 * fuller class descriptions and whose createInstance takes a class id and an interface id as
 * pointers to 16 Uid bytes. The component, audio processor and edit controller it creates are set
 * up with ProcessSetup and then fed ProcessData blocks carrying bus buffers, parameter-change
 * queues, event lists and a time context. IHostApplication, IMessage with IAttributeList, IBStream
 * and IParameterChanges are also the interfaces the host's own objects present to plug-ins.
 */
#pragma once

// The parts of the VST 3 binary interface that this program uses, declared in our own words.
// Interfaces are C++ classes of pure virtual functions without a virtual destructor, so that
// each one is a single vtable pointer whose slots follow the declaration order, exactly as in
// the published interface; on x86-64 Linux their calling convention is the platform's default.
// Layouts, interface ids and constants must match the published ABI so that plug-ins built by
// anyone load; vst3/abi_layout.cpp pins the x86-64 sizes, offsets and ids.

#include <array>
#include <cstdint>
#include <cstring>

namespace quorvale::vst3 {

using int16 = std::int16_t;
using int32 = std::int32_t;
using int64 = std::int64_t;
using uint16 = std::uint16_t;
using uint32 = std::uint32_t;
using uint64 = std::uint64_t;
using tresult = std::int32_t;
using TBool = std::uint8_t;
using char16 = char16_t;
using String128 = char16[128];
using ParamID = std::uint32_t;
using ParamValue = double;
using SpeakerArrangement = std::uint64_t;
using MediaType = std::int32_t;
using BusDirection = std::int32_t;
using FIDString = const char*;

// Result codes on Linux, where the interface is not COM-compatible.
inline constexpr tresult kNoInterface = -1;
// kResultTrue is the same value as kResultOk, so a "true" answer counts as success, while
// kResultFalse is a distinct refusal that is not an error.
inline constexpr tresult kResultOk = 0;
inline constexpr tresult kResultTrue = kResultOk;
inline constexpr tresult kResultFalse = 1;
inline constexpr tresult kInvalidArgument = 2;
inline constexpr tresult kNotImplemented = 3;
inline constexpr tresult kInternalError = 4;
inline constexpr tresult kNotInitialized = 5;
inline constexpr tresult kOutOfMemory = 6;

// A 16-byte interface or class id. On Linux the four 32-bit words of an id are stored most
// significant byte first (the non-COM order); Windows stores the first three fields of a GUID
// little-endian instead, which is why ids read from a plug-in are never reinterpreted here.
struct Uid {
    // Zero-filled until one of the factory functions below writes the 16 bytes.
    std::array<unsigned char, 16> bytes{};

    // Writes each word most significant byte first, with shifts of 24, 16, 8 and 0: 0xC3BF6EA2
    // becomes C3, BF, 6E, A2 in bytes 0 to 3. Being constexpr, it lets every iid below be a
    // compile-time constant.
    static constexpr Uid fromWords(uint32 w1, uint32 w2, uint32 w3, uint32 w4) {
        Uid uid;
        const uint32 words[4] = {w1, w2, w3, w4};
        for (int word = 0; word < 4; ++word)
            for (int byte = 0; byte < 4; ++byte)
                uid.bytes[word * 4 + byte] =
                    static_cast<unsigned char>(words[word] >> (24 - 8 * byte));
        return uid;
    }
    // Copies 16 bytes as they lie, with no reordering and no null check, so raw must point at 16
    // readable bytes.
    static Uid fromBytes(const char* raw) {
        Uid uid;
        std::memcpy(uid.bytes.data(), raw, 16);
        return uid;
    }

    // The form the interface passes: a pointer to the 16 bytes.
    const char* data() const { return reinterpret_cast<const char*>(bytes.data()); }
    // A null raw pointer counts as a mismatch rather than being read.
    bool matches(const char* raw) const {
        return raw && std::memcmp(bytes.data(), raw, bytes.size()) == 0;
    }
    // Compares the 16 bytes, the struct's only member.
    bool operator==(const Uid&) const = default;
};

using TUID = char[16];

// Linux module entry points of a VST 3 library.
inline constexpr const char* moduleEntrySymbol = "ModuleEntry";
// The entry function receives the library handle and the exit function receives nothing; both
// answer with a bool.
inline constexpr const char* moduleExitSymbol = "ModuleExit";
// A library without this export is reported as unusable.
inline constexpr const char* factorySymbol = "GetPluginFactory";
using ModuleEntryFunction = bool (*)(void* libraryHandle);
using ModuleExitFunction = bool (*)();

// Compared with the category field of class records: the factory must list a class of this
// category, while controller classes are passed over when choosing the plug-in.
inline constexpr const char* audioModuleCategory = "Audio Module Class";
inline constexpr const char* controllerCategory = "Component Controller Class";

// Media types, bus directions and bus types.
inline constexpr MediaType kAudio = 0;
inline constexpr MediaType kEvent = 1;
inline constexpr BusDirection kInput = 0;
inline constexpr BusDirection kOutput = 1;
inline constexpr int32 kMain = 0;
inline constexpr int32 kAux = 1;
// A bit of BusInfo::flags.
inline constexpr uint32 kDefaultActive = 1u << 0;

// The offline processing mode and 32-bit samples.
inline constexpr int32 kOffline = 2;
// The symbolic sample size asked of canProcessSampleSize and set in ProcessSetup and ProcessData.
inline constexpr int32 kSample32 = 0;

// The mono speaker; an arrangement has one bit per speaker, left and right being bits 0 and 1.
inline constexpr SpeakerArrangement kSpeakerM = 1u << 19;

// vendor, url and email are fixed char arrays inside the struct rather than pointers, so the
// factory fills storage the caller owns.
struct PFactoryInfo {
    char vendor[64];
    char url[256];
    char email[128];
    int32 flags;
};

// The first-version class record: a 16-byte class id, how many instances may exist, a category
// string compared with the constants above, and a name.
struct PClassInfo {
    unsigned char cid[16];
    int32 cardinality;
    char category[32];
    char name[64];
};

// Adds flags, sub-categories, vendor and version text to PClassInfo's fields; the sub-categories
// can mark a class as an instrument even when it has an audio input.
struct PClassInfo2 {
    unsigned char cid[16];
    int32 cardinality;
    char category[32];
    char name[64];
    uint32 classFlags;
    char subCategories[128];
    char vendor[64];
    char version[64];
    char sdkVersion[64];
};

// Same field order as PClassInfo2, but name, vendor, version and sdkVersion are UTF-16 arrays of
// twice the byte size, while category and subCategories stay narrow.
struct PClassInfoW {
    unsigned char cid[16];
    int32 cardinality;
    char category[32];
    char16 name[64];
    uint32 classFlags;
    char subCategories[128];
    char16 vendor[64];
    char16 version[64];
    char16 sdkVersion[64];
};

// Filled in by IComponent::getBusInfo for a given media type, direction and bus index.
struct BusInfo {
    MediaType mediaType;
    BusDirection direction;
    int32 channelCount;
    String128 name;
    int32 busType;
    uint32 flags;
};

struct RoutingInfo {
    MediaType mediaType;
    int32 busIndex;
    int32 channel;
};

// A stepCount of 0 means a continuous parameter, and n steps give n + 1 values, as the probe's
// 24-step parameter with 25 labels shows; defaultNormalizedValue lies in the 0 to 1 range.
struct ParameterInfo {
    ParamID id;
    String128 title;
    String128 shortTitle;
    String128 units;
    int32 stepCount;
    ParamValue defaultNormalizedValue;
    int32 unitId;
    int32 flags;
};

// The three int32 fields fill 12 bytes, then 4 bytes of padding put the double at offset 16 on
// x86-64, making the struct 24 bytes.
struct ProcessSetup {
    int32 processMode;
    int32 symbolicSampleSize;
    int32 maxSamplesPerBlock;
    double sampleRate;
};

// numChannels sits at offset 0, silenceFlags 8-byte aligned at 8 and the pointer union at 16; the
// symbolic sample size in use decides which union member is valid, kSample32 meaning
// channelBuffers32.
struct AudioBusBuffers {
    int32 numChannels;
    uint64 silenceFlags;
    union {
        float** channelBuffers32;
        double** channelBuffers64;
    };
};

struct Chord {
    std::uint8_t keyNote;
    std::uint8_t rootNote;
    int16 chordMask;
};

struct FrameRate {
    uint32 framesPerSecond;
    uint32 flags;
};

// Most fields only hold meaning when the matching bit is set in state; kTempoValid, for instance,
// vouches for tempo.
struct ProcessContext {
    uint32 state;
    double sampleRate;
    int64 projectTimeSamples;
    int64 systemTime;
    int64 continousTimeSamples;
    double projectTimeMusic;
    double barPositionMusic;
    double cycleStartMusic;
    double cycleEndMusic;
    double tempo;
    int32 timeSigNumerator;
    int32 timeSigDenominator;
    Chord chord;
    int32 smpteOffsetSubframes;
    FrameRate frameRate;
    int32 samplesToNextClock;
};

// ProcessContext::state flags.
inline constexpr uint32 kPlaying = 1u << 1;
inline constexpr uint32 kProjectTimeMusicValid = 1u << 9;
inline constexpr uint32 kTempoValid = 1u << 10;
inline constexpr uint32 kTimeSigValid = 1u << 13;
inline constexpr uint32 kContTimeValid = 1u << 17;

// Declared ahead so ProcessData can hold pointers to interfaces defined further down.
class IParameterChanges;
class IEventList;

// One block of work for IAudioProcessor::process: numSamples frames, arrays of numInputs and
// numOutputs bus buffers, parameter-change queues and event lists for each direction, and the
// timing context.
struct ProcessData {
    int32 processMode;
    int32 symbolicSampleSize;
    int32 numSamples;
    int32 numInputs;
    int32 numOutputs;
    AudioBusBuffers* inputs;
    AudioBusBuffers* outputs;
    IParameterChanges* inputParameterChanges;
    IParameterChanges* outputParameterChanges;
    IEventList* inputEvents;
    IEventList* outputEvents;
    ProcessContext* processContext;
};

// velocity is a float; the render tests read velocities back as multiples of 1/127.
struct NoteOnEvent {
    int16 channel;
    int16 pitch;
    float tuning;
    float velocity;
    int32 length;
    int32 noteId;
};

// After pitch the field order differs from NoteOnEvent: velocity comes third and tuning moves to
// the end, so neither event can be read through the other's members.
struct NoteOffEvent {
    int16 channel;
    int16 pitch;
    float velocity;
    int32 noteId;
    float tuning;
};

// The largest member of the event union; only its size matters here.
struct NoteExpressionTextEvent {
    uint32 typeId;
    int32 noteId;
    uint32 textLen;
    const char16* text;
};

// busIndex and sampleOffset sit at offsets 0 and 4, ppqPosition at 8, flags and type at 16 and 18,
// and the 8-byte-aligned union at 24. NoteExpressionTextEvent's three 32-bit fields, 4 bytes of
// padding and a pointer make the union 24 bytes, so an Event is 48 bytes. type picks the union
// member: kNoteOnEvent or kNoteOffEvent.
struct Event {
    int32 busIndex;
    int32 sampleOffset;
    double ppqPosition;
    uint16 flags;
    uint16 type;
    union {
        NoteOnEvent noteOn;
        NoteOffEvent noteOff;
        NoteExpressionTextEvent noteExpressionText;
    };
};

inline constexpr uint16 kNoteOnEvent = 0;
inline constexpr uint16 kNoteOffEvent = 1;

// Interfaces. The static `iid` members are not part of the object layout.

class FUnknown {
public:
    // Looks up another interface of the same object by its 16-byte iid and writes the pointer into
    // object; on success the caller holds a reference it must release.
    virtual tresult queryInterface(const TUID iid, void** object) = 0;
    virtual uint32 addRef() = 0;
    virtual uint32 release() = 0;
    static constexpr Uid iid = Uid::fromWords(0x00000000, 0x00000000, 0xC0000000, 0x00000046);
};

class IBStream : public FUnknown {
public:
    // read and write report, through their last pointer, how many bytes actually moved.
    virtual tresult read(void* buffer, int32 numBytes, int32* numBytesRead) = 0;
    virtual tresult write(void* buffer, int32 numBytes, int32* numBytesWritten) = 0;
    virtual tresult seek(int64 position, int32 mode, int64* result) = 0;
    virtual tresult tell(int64* position) = 0;
    static constexpr Uid iid = Uid::fromWords(0xC3BF6EA2, 0x30994752, 0x9B6BF990, 0x1EE33E9B);
};
// Seek origins: from the start, from the current position and from the end.
inline constexpr int32 kIBSeekSet = 0;
inline constexpr int32 kIBSeekCur = 1;
inline constexpr int32 kIBSeekEnd = 2;

// createInstance takes the class and interface ids as pointers to 16 bytes, as Uid::data supplies.
class IPluginFactory : public FUnknown {
public:
    virtual tresult getFactoryInfo(PFactoryInfo* info) = 0;
    virtual int32 countClasses() = 0;
    virtual tresult getClassInfo(int32 index, PClassInfo* info) = 0;
    virtual tresult createInstance(FIDString cid, FIDString iid, void** object) = 0;
    static constexpr Uid iid = Uid::fromWords(0x7A4D811C, 0x52114A1F, 0xAED9D2EE, 0x0B43BF9F);
};

// Each factory version only appends slots to the previous vtable, so getClassInfo2 may only be
// called through a pointer obtained by querying this iid; a first-version factory lacks the slot.
class IPluginFactory2 : public IPluginFactory {
public:
    virtual tresult getClassInfo2(int32 index, PClassInfo2* info) = 0;
    static constexpr Uid iid = Uid::fromWords(0x0007B650, 0xF24B4C0B, 0xA464EDB9, 0xF00B2ABB);
};

class IPluginFactory3 : public IPluginFactory2 {
public:
    virtual tresult getClassInfoUnicode(int32 index, PClassInfoW* info) = 0;
    virtual tresult setHostContext(FUnknown* context) = 0;
    static constexpr Uid iid = Uid::fromWords(0x4555A2AB, 0xC1234E57, 0x9B122910, 0x36878931);
};

class IPluginBase : public FUnknown {
public:
    // initialize receives the host context as a plain FUnknown; the probe reports a failing return
    // as "could not open".
    virtual tresult initialize(FUnknown* context) = 0;
    virtual tresult terminate() = 0;
    static constexpr Uid iid = Uid::fromWords(0x22888DDB, 0x156E45AE, 0x8358B348, 0x08190625);
};

class IComponent : public IPluginBase {
public:
    // Writes the controller's class id into the caller's 16 bytes; a component may have no
    // separate controller.
    virtual tresult getControllerClassId(TUID classId) = 0;
    virtual tresult setIoMode(int32 mode) = 0;
    virtual int32 getBusCount(MediaType type, BusDirection direction) = 0;
    virtual tresult getBusInfo(MediaType type, BusDirection direction, int32 index,
                               BusInfo& bus) = 0;
    virtual tresult getRoutingInfo(RoutingInfo& inInfo, RoutingInfo& outInfo) = 0;
    virtual tresult activateBus(MediaType type, BusDirection direction, int32 index,
                                TBool state) = 0;
    virtual tresult setActive(TBool state) = 0;
    virtual tresult setState(IBStream* state) = 0;
    virtual tresult getState(IBStream* state) = 0;
    static constexpr Uid iid = Uid::fromWords(0xE831FF31, 0xF2D54301, 0x928EBBEE, 0x25697802);
};

// A separate interface, not derived from IPluginBase, reached from the same object through
// queryInterface.
class IAudioProcessor : public FUnknown {
public:
    virtual tresult setBusArrangements(SpeakerArrangement* inputs, int32 numIns,
                                       SpeakerArrangement* outputs, int32 numOuts) = 0;
    virtual tresult getBusArrangement(BusDirection direction, int32 index,
                                      SpeakerArrangement& arrangement) = 0;
    virtual tresult canProcessSampleSize(int32 symbolicSampleSize) = 0;
    // The latency the render compensates for: 64 frames for the effect fixture.
    virtual uint32 getLatencySamples() = 0;
    virtual tresult setupProcessing(ProcessSetup& setup) = 0;
    virtual tresult setProcessing(TBool state) = 0;
    virtual tresult process(ProcessData& data) = 0;
    virtual uint32 getTailSamples() = 0;
    static constexpr Uid iid = Uid::fromWords(0x42043F99, 0xB7DA453C, 0xA569E79D, 0x9AAEC33D);
};

class IComponentHandler;
class IPlugView;

// Normalised values run from 0 to 1; getParamStringByValue turns one into the text the probe
// records.
class IEditController : public IPluginBase {
public:
    virtual tresult setComponentState(IBStream* state) = 0;
    virtual tresult setState(IBStream* state) = 0;
    virtual tresult getState(IBStream* state) = 0;
    virtual int32 getParameterCount() = 0;
    virtual tresult getParameterInfo(int32 paramIndex, ParameterInfo& info) = 0;
    virtual tresult getParamStringByValue(ParamID id, ParamValue valueNormalized,
                                          String128 string) = 0;
    virtual tresult getParamValueByString(ParamID id, char16* string,
                                          ParamValue& valueNormalized) = 0;
    virtual ParamValue normalizedParamToPlain(ParamID id, ParamValue valueNormalized) = 0;
    virtual ParamValue plainParamToNormalized(ParamID id, ParamValue plainValue) = 0;
    virtual ParamValue getParamNormalized(ParamID id) = 0;
    virtual tresult setParamNormalized(ParamID id, ParamValue value) = 0;
    virtual tresult setComponentHandler(IComponentHandler* handler) = 0;
    virtual IPlugView* createView(FIDString name) = 0;
    static constexpr Uid iid = Uid::fromWords(0xDCD7BBE3, 0x7742448D, 0xA874AACC, 0x979C759E);
};

// Values are keyed by a narrow-string id; getString's size is counted in bytes, and getBinary
// hands back a pointer and size rather than copying into the caller's buffer.
class IAttributeList : public FUnknown {
public:
    using AttrID = const char*;
    virtual tresult setInt(AttrID id, int64 value) = 0;
    virtual tresult getInt(AttrID id, int64& value) = 0;
    virtual tresult setFloat(AttrID id, double value) = 0;
    virtual tresult getFloat(AttrID id, double& value) = 0;
    virtual tresult setString(AttrID id, const char16* string) = 0;
    virtual tresult getString(AttrID id, char16* string, uint32 sizeInBytes) = 0;
    virtual tresult setBinary(AttrID id, const void* data, uint32 sizeInBytes) = 0;
    virtual tresult getBinary(AttrID id, const void*& data, uint32& sizeInBytes) = 0;
    static constexpr Uid iid = Uid::fromWords(0x1E5F0AEB, 0xCC7F4533, 0xA2544011, 0x38AD5EE4);
};

class IMessage : public FUnknown {
public:
    virtual FIDString getMessageID() = 0;
    virtual void setMessageID(FIDString id) = 0;
    virtual IAttributeList* getAttributes() = 0;
    static constexpr Uid iid = Uid::fromWords(0x936F033B, 0xC6C047DB, 0xBB0882F8, 0x13C1E613);
};

class IConnectionPoint : public FUnknown {
public:
    virtual tresult connect(IConnectionPoint* other) = 0;
    virtual tresult disconnect(IConnectionPoint* other) = 0;
    virtual tresult notify(IMessage* message) = 0;
    static constexpr Uid iid = Uid::fromWords(0x70A4156F, 0x6E6E4026, 0x989148BF, 0xAA60D8D1);
};

// Unlike the factory's version, createInstance here takes non-const TUID arrays rather than
// FIDString.
class IHostApplication : public FUnknown {
public:
    virtual tresult getName(String128 name) = 0;
    virtual tresult createInstance(TUID cid, TUID iid, void** object) = 0;
    static constexpr Uid iid = Uid::fromWords(0x58E595CC, 0xDB2D4969, 0x8B6AAF8C, 0x36A664E5);
};

// A queue holds one parameter's points, each a sample offset within the block paired with a
// normalised value.
class IParamValueQueue : public FUnknown {
public:
    virtual ParamID getParameterId() = 0;
    virtual int32 getPointCount() = 0;
    virtual tresult getPoint(int32 index, int32& sampleOffset, ParamValue& value) = 0;
    virtual tresult addPoint(int32 sampleOffset, ParamValue value, int32& index) = 0;
    static constexpr Uid iid = Uid::fromWords(0x01263A18, 0xED074F6F, 0x98C9D356, 0x4686F9BA);
};

// addParameterData answers with a queue and its index; the host's implementation gives back the
// existing queue when an id repeats.
class IParameterChanges : public FUnknown {
public:
    virtual int32 getParameterCount() = 0;
    virtual IParamValueQueue* getParameterData(int32 index) = 0;
    virtual IParamValueQueue* addParameterData(const ParamID& id, int32& index) = 0;
    static constexpr Uid iid = Uid::fromWords(0xA4779663, 0x0BB64A56, 0xB44384A8, 0x466FEB9D);
};

// Events are passed in and out by reference to an Event value.
class IEventList : public FUnknown {
public:
    virtual int32 getEventCount() = 0;
    virtual tresult getEvent(int32 index, Event& event) = 0;
    virtual tresult addEvent(Event& event) = 0;
    static constexpr Uid iid = Uid::fromWords(0x3A2C4214, 0x346349FE, 0xB2C4F397, 0xB9695A44);
};

} // namespace quorvale::vst3
