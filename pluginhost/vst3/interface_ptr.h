#pragma once

#include "abi.h"

#include <utility>

namespace quorvale::vst3 {

// Owns one reference to an interface and releases it when it goes.
template <typename Interface>
class InterfacePtr {
public:
    InterfacePtr() = default;
    // Takes over a reference the caller already holds (from createInstance or queryInterface).
    static InterfacePtr adopt(Interface* raw) {
        InterfacePtr owned;
        owned.raw_ = raw;
        return owned;
    }
    InterfacePtr(const InterfacePtr& other)
        : raw_(other.raw_) {
        if (raw_) raw_->addRef();
    }
    InterfacePtr(InterfacePtr&& other) noexcept
        : raw_(std::exchange(other.raw_, nullptr)) {}
    InterfacePtr& operator=(InterfacePtr other) noexcept {
        std::swap(raw_, other.raw_);
        return *this;
    }
    ~InterfacePtr() {
        if (raw_) raw_->release();
    }

    Interface* get() const { return raw_; }
    Interface* operator->() const { return raw_; }
    explicit operator bool() const { return raw_ != nullptr; }

    // The same object seen through another interface, or empty when it does not offer it.
    template <typename Other>
    InterfacePtr<Other> query() const {
        void* object = nullptr;
        if (!raw_ || raw_->queryInterface(Other::iid.data(), &object) != kResultOk || !object)
            return {};
        return InterfacePtr<Other>::adopt(static_cast<Other*>(object));
    }

private:
    Interface* raw_ = nullptr;
};

} // namespace quorvale::vst3
