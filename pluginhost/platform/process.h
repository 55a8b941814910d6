#pragma once

#include "../src/result.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace quorvale::platform {

// The child ran to its end; a child ended by signal N reports exit code -N.
struct ChildFinished {
    std::string out;
    std::string err;
    std::int32_t exitCode = 0;
};

// The child was still running at its time limit and has been killed.
struct ChildTimedOut {
    std::chrono::seconds limit;
};

struct ChildNotStarted {
    std::string reason;
};

struct ChildNotFinished {
    std::string reason;
};

using ChildOutcome = std::variant<ChildFinished, ChildTimedOut, ChildNotStarted, ChildNotFinished>;

// The one-sentence texts of the outcomes that carry no output of the child.
std::string outcomeMessage(const ChildTimedOut& outcome);
std::string outcomeMessage(const ChildNotStarted& outcome);
std::string outcomeMessage(const ChildNotFinished& outcome);

// Runs `executable` with `arguments` and a cleared environment into which only a fixed list of
// variables is copied. Standard input is the null device, or a pipe carrying `input` when given;
// both output streams are collected whole. The child stays in this process's group, so whoever
// stops that group (the shell at its own time limit) stops the child too.
ChildOutcome runChild(const std::string& executable, const std::vector<std::string>& arguments,
                      const std::optional<std::string>& input, std::chrono::seconds limit);

// The running program's own executable file, as the system reports it.
Result<std::string> ownExecutable();

} // namespace quorvale::platform
