/*
 * Provides the host objects a plug-in may ask for: a process-wide host application that names the
 * host and creates messages and attribute lists on request. An attribute list stores each value
 * under its string id in one map, with one kind per id. Setting an id again replaces both value
 * and kind, and a getter for a different kind reports kResultFalse. A message carries an id string
 * and owns one attribute list, which it releases when its own last reference goes.
 */
#include "host_context.h"

#include "host_object.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <variant>
#include <vector>

namespace quorvale::vst3 {

namespace {

// Created with one reference, which createInstance hands to the caller; Shared deletes it when
// that count reaches zero.
class AttributeList final : public Shared<IAttributeList> {
public:
    tresult setInt(AttrID id, int64 value) override { return put(id, value); }
    tresult getInt(AttrID id, int64& value) override { return take(id, value); }
    tresult setFloat(AttrID id, double value) override { return put(id, value); }
    tresult getFloat(AttrID id, double& value) override { return take(id, value); }

    tresult setString(AttrID id, const char16* string) override {
        if (!string) return kInvalidArgument;
        return put(id, std::u16string(string));
    }
    tresult getString(AttrID id, char16* string, uint32 sizeInBytes) override {
        const auto* text = find<std::u16string>(id);
        if (!text || !string || sizeInBytes < sizeof(char16)) return kResultFalse;
        // Room is counted in whole UTF-16 units less one for the terminator. With sizeInBytes 8
        // there is room for three units, so "abcdef" comes back as "abc". The size check above
        // keeps this count from going below zero.
        const std::size_t units = std::min<std::size_t>(text->size(), sizeInBytes / 2 - 1);
        std::memcpy(string, text->data(), units * sizeof(char16));
        string[units] = 0;
        return kResultOk;
    }

    tresult setBinary(AttrID id, const void* data, uint32 sizeInBytes) override {
        if (!data && sizeInBytes > 0) return kInvalidArgument;
        const auto* bytes = static_cast<const unsigned char*>(data);
        return put(id, std::vector<unsigned char>(bytes, bytes + sizeInBytes));
    }
    tresult getBinary(AttrID id, const void*& data, uint32& sizeInBytes) override {
        const auto* bytes = find<std::vector<unsigned char>>(id);
        if (!bytes) return kResultFalse;
        // The pointer refers to the stored vector, so it stays valid only until the id is set
        // again or the list is destroyed.
        data = bytes->data();
        sizeInBytes = static_cast<uint32>(bytes->size());
        return kResultOk;
    }

private:
    using Value = std::variant<int64, double, std::u16string, std::vector<unsigned char>>;

    tresult put(AttrID id, Value value) {
        // Null ids are refused; any other id is copied into the map as text.
        if (!id) return kInvalidArgument;
        values_[id] = std::move(value);
        return kResultOk;
    }
    template <typename T>
    const T* find(AttrID id) const {
        if (!id) return nullptr;
        const auto found = values_.find(id);
        // An id holding another kind yields nullptr, as with getFloat after setInt.
        return found == values_.end() ? nullptr : std::get_if<T>(&found->second);
    }
    template <typename T>
    tresult take(AttrID id, T& value) const {
        const T* found = find<T>(id);
        if (!found) return kResultFalse;
        value = *found;
        return kResultOk;
    }

    std::map<std::string, Value> values_;
};

class Message final : public Shared<IMessage> {
public:
    // The returned pointer stays valid only until the id is set again.
    FIDString getMessageID() override { return id_.c_str(); }
    void setMessageID(FIDString id) override { id_ = id ? id : ""; }
    IAttributeList* getAttributes() override { return attributes_; }

private:
    // Private, so the object ends only through release.
    ~Message() override { attributes_->release(); }

    std::string id_;
    // Starts with one reference, held by the message and given up in the destructor.
    AttributeList* attributes_ = new AttributeList;
};

class HostApplication final : public HostOwned<IHostApplication> {
public:
    tresult getName(String128 name) override {
        constexpr char16 hostName[] = u"Quorvale";
        // Copies all nine UTF-16 units, terminator included (18 bytes), into the 128-unit field.
        std::memcpy(name, hostName, sizeof hostName);
        return kResultOk;
    }

    tresult createInstance(TUID cid, TUID iid, void** object) override {
        if (!object) return kInvalidArgument;
        *object = nullptr;
        // An object is made only when cid and iid name the same interface; its starting reference
        // goes to the caller.
        if (IMessage::iid.matches(cid) && IMessage::iid.matches(iid))
            *object = static_cast<IMessage*>(new Message);
        else if (IAttributeList::iid.matches(cid) && IAttributeList::iid.matches(iid))
            *object = static_cast<IAttributeList*>(new AttributeList);
        return *object ? kResultOk : kNoInterface;
    }
};

} // namespace

IHostApplication* hostContext() {
    // Constructed on the first call; as a HostOwned object, reference counting never deletes it.
    static HostApplication host;
    return &host;
}

} // namespace quorvale::vst3
