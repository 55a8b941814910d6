// The objects our host hands to plug-ins, driven through their interfaces as a plug-in would.
#include "vst3/host_context.h"
#include "vst3/interface_ptr.h"
#include "vst3/memory_stream.h"
#include "vst3/process_queues.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>

namespace quorvale::vst3 {
namespace {

// Both TUID arguments carry the interface's own iid, so the host is asked for a class and an
// interface of the same id. If creation fails, the EXPECT records it and the returned wrapper
// holds null, which each caller stops on with ASSERT_TRUE.
template <typename Interface>
InterfacePtr<Interface> createFromHost() {
    TUID id;
    // createInstance takes non-const TUID arrays, so the 16 iid bytes are copied out of the
    // constexpr Uid first.
    std::memcpy(id, Interface::iid.data(), 16);
    void* object = nullptr;
    EXPECT_EQ(hostContext()->createInstance(id, id, &object), kResultOk);
    return InterfacePtr<Interface>::adopt(static_cast<Interface*>(object));
}

TEST(Vst3HostContext, CreatesMessagesWithAttributesThatKeepWhatIsSet) {
    auto message = createFromHost<IMessage>();
    ASSERT_TRUE(message);
    message->setMessageID("hello");
    EXPECT_STREQ(message->getMessageID(), "hello");
    IAttributeList* attributes = message->getAttributes();
    ASSERT_NE(attributes, nullptr);

    EXPECT_EQ(attributes->setString("name", u"Quorvale"), kResultOk);
    // Five char16 units are ten bytes, the size getString is given; that leaves room for four
    // characters and the terminator, so the eight-character value comes back as four.
    char16 shortBuffer[5];
    EXPECT_EQ(attributes->getString("name", shortBuffer, sizeof shortBuffer), kResultOk);
    EXPECT_EQ(std::u16string(shortBuffer), u"Quor"); // cut to fit, still terminated

    const unsigned char bytes[] = {1, 0, 255};
    EXPECT_EQ(attributes->setBinary("blob", bytes, sizeof bytes), kResultOk);
    const void* data = nullptr;
    uint32 size = 0;
    EXPECT_EQ(attributes->getBinary("blob", data, size), kResultOk);
    ASSERT_EQ(size, 3u);
    EXPECT_EQ(std::memcmp(data, bytes, 3), 0);

    int64 integer = 0;
    double real = 0;
    EXPECT_EQ(attributes->setFloat("gain", 0.25), kResultOk);
    EXPECT_EQ(attributes->getFloat("gain", real), kResultOk);
    EXPECT_EQ(real, 0.25);
    EXPECT_EQ(attributes->getInt("gain", integer), kResultFalse) << "a float is not an integer";
    // A missing key answers kResultFalse, the same as a key stored with another type.
    EXPECT_EQ(attributes->getInt("missing", integer), kResultFalse);
}

TEST(Vst3HostContext, NamesItselfAndRefusesClassesItDoesNotMake) {
    String128 name{};
    EXPECT_EQ(hostContext()->getName(name), kResultOk);
    EXPECT_EQ(std::u16string(name), u"Quorvale");
    TUID component;
    std::memcpy(component, IComponent::iid.data(), 16);
    // object starts non-null so the check below shows that the refusal clears it.
    void* object = &name;
    EXPECT_EQ(hostContext()->createInstance(component, component, &object), kNoInterface);
    EXPECT_EQ(object, nullptr);
}

TEST(Vst3ParameterChanges, KeepsOneQueuePerParameterWithPointsInOffsetOrder) {
    ParameterChanges changes;
    int32 first = -1;
    int32 again = -1;
    IParamValueQueue* queue = changes.addParameterData(7, first);
    EXPECT_EQ(changes.addParameterData(7, again), queue);
    EXPECT_EQ(first, again);
    int32 index = -1;
    // Points arrive out of order: the one at offset 0 takes index 0, ahead of the earlier point at
    // 64, and a second point at 64 changes that point's value instead of adding one.
    queue->addPoint(64, 0.5, index);
    queue->addPoint(0, 0.25, index);
    EXPECT_EQ(index, 0);
    queue->addPoint(64, 0.75, index); // replaces the point at 64
    ASSERT_EQ(queue->getPointCount(), 2);
    int32 offset = -1;
    double value = -1;
    EXPECT_EQ(queue->getPoint(1, offset, value), kResultOk);
    EXPECT_EQ(offset, 64);
    EXPECT_EQ(value, 0.75);
    // Index 2 equals the point count, one past the last point.
    EXPECT_EQ(queue->getPoint(2, offset, value), kInvalidArgument);
    // Only one queue exists, since both adds used id 7.
    EXPECT_EQ(changes.getParameterData(1), nullptr);
}

TEST(Vst3MemoryStream, ReadsBackWhatWasWrittenAfterASeek) {
    MemoryStream stream;
    char text[] = "state";
    int32 written = 0;
    EXPECT_EQ(stream.write(text, 5, &written), kResultOk);
    EXPECT_EQ(written, 5);
    int64 position = -1;
    EXPECT_EQ(stream.seek(1, kIBSeekSet, &position), kResultOk);
    EXPECT_EQ(position, 1);
    char read[8] = {};
    int32 count = 0;
    // Eight bytes are asked for, but only four remain after position 1 of five, so count is 4 and
    // the zeroed buffer keeps the text terminated.
    EXPECT_EQ(stream.read(read, 8, &count), kResultOk);
    EXPECT_EQ(count, 4);
    EXPECT_STREQ(read, "tate");
    EXPECT_EQ(stream.tell(&position), kResultOk);
    EXPECT_EQ(position, 5);
    // From the end of five bytes, −6 would land at −1, before the start.
    EXPECT_EQ(stream.seek(-6, kIBSeekEnd, nullptr), kInvalidArgument);
}

} // namespace
} // namespace quorvale::vst3
