#pragma once

#include <string>
#include <utility>
#include <variant>

namespace quorvale {

// A failure as the one lower-case sentence the caller shows unchanged.
struct Error {
    std::string message;
};

// A value or the sentence that explains why there is none.
template <typename T>
class [[nodiscard]] Result {
public:
    Result(T value)
        : state_(std::move(value)) {}
    Result(Error error)
        : state_(std::move(error)) {}

    bool ok() const { return std::holds_alternative<T>(state_); }
    explicit operator bool() const { return ok(); }

    T& value() & { return std::get<T>(state_); }
    const T& value() const& { return std::get<T>(state_); }
    T&& value() && { return std::get<T>(std::move(state_)); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }
    T& operator*() & { return value(); }

    const std::string& error() const { return std::get<Error>(state_).message; }

private:
    std::variant<T, Error> state_;
};

// Success carries nothing.
struct Done {};
using Status = Result<Done>;

inline Status success() {
    return Done{};
}
inline Error fail(std::string message) {
    return Error{std::move(message)};
}

} // namespace quorvale
