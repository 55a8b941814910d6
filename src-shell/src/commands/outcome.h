#pragma once

#include <string>
#include <utility>
#include <variant>

namespace quorvale::commands {

// A failure is one lower-case sentence that the interface shows unchanged.
struct Failure {
    std::string message;
};

// The result of a shell routine: a value, or the sentence explaining why there is none.
template <class T>
class Outcome {
public:
    Outcome(T value)
        : state_(std::move(value)) {}
    Outcome(Failure failure)
        : state_(std::move(failure)) {}

    bool ok() const { return std::holds_alternative<T>(state_); }
    const T& value() const& { return std::get<T>(state_); }
    T&& value() && { return std::get<T>(std::move(state_)); }
    const std::string& error() const { return std::get<Failure>(state_).message; }
    Failure failure() const { return std::get<Failure>(state_); }

private:
    std::variant<T, Failure> state_;
};

// For routines that either succeed with nothing to report or fail.
struct Done {};

} // namespace quorvale::commands
