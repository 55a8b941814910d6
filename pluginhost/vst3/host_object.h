#pragma once

#include "abi.h"

#include <atomic>

namespace quorvale::vst3 {

namespace detail {
template <typename Interface>
tresult answerQuery(Interface* self, const TUID iid, void** object) {
    if (FUnknown::iid.matches(iid) || Interface::iid.matches(iid)) {
        self->addRef();
        *object = self;
        return kResultOk;
    }
    *object = nullptr;
    return kNoInterface;
}
} // namespace detail

// A host object that the host owns for longer than any plug-in may hold it (the host context,
// the queues handed to process). Reference counts are answered but never end its life.
template <typename Interface>
class HostOwned : public Interface {
public:
    tresult queryInterface(const TUID iid, void** object) override {
        return detail::answerQuery<Interface>(this, iid, object);
    }
    uint32 addRef() override { return 1; }
    uint32 release() override { return 1; }
};

// A host object handed over to the plug-in (messages it asks the host to create): it is deleted
// when the last reference is released.
template <typename Interface>
class Shared : public Interface {
public:
    tresult queryInterface(const TUID iid, void** object) override {
        return detail::answerQuery<Interface>(this, iid, object);
    }
    uint32 addRef() override { return ++references_; }
    uint32 release() override {
        const uint32 left = --references_;
        if (left == 0) delete this;
        return left;
    }

protected:
    virtual ~Shared() = default;

private:
    std::atomic<uint32> references_{1};
};

} // namespace quorvale::vst3
