#pragma once

#include "native/result.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace quorvale {

// Which process group a child joins, which decides what ends with it.
enum class ProcessGroup {
    // This process's group: whoever stops that group (the shell at its time limit) stops the
    // child too. At its own time limit only the child is killed.
    shared,
    // A new group led by the child. At the time limit, and as soon as the child has ended, the
    // whole group is killed, so nothing the child started outlives its answer.
    own,
};

struct ChildCommand {
    std::string executable{};
    std::vector<std::string> arguments{};
    // The only variables of this process's environment that the child sees, in this order;
    // without a list the child sees all of them.
    std::optional<std::vector<std::string>> variables{};
    ProcessGroup group = ProcessGroup::shared;
    // How often the waiting thread asks, without blocking, whether the child has ended.
    std::chrono::milliseconds pollInterval{5};
};

// The child ran to its end; a child ended by signal N reports exit code -N.
struct ChildFinished {
    std::string out;
    std::string err;
    std::int32_t exitCode = 0;
    // Why its input could not be written whole, when it could not (the child closed it early).
    std::optional<std::string> inputError{};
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

// The one-sentence texts of the outcomes that carry no output of the child. Every child either
// program starts is a plug-in host, so the texts say so.
std::string outcomeMessage(const ChildTimedOut& outcome);
std::string outcomeMessage(const ChildNotStarted& outcome);
std::string outcomeMessage(const ChildNotFinished& outcome);

// The finished child, or the message of the outcome that carries no output.
Result<ChildFinished> finishedOrMessage(ChildOutcome outcome);

// Runs the command and collects both of its output streams whole. Standard input is the null
// device, or a pipe carrying `input` (then closed) when given. Both output streams are drained at
// once, so a child that fills one of them never stalls.
ChildOutcome runChild(const ChildCommand& command, const std::optional<std::string>& input,
                      std::chrono::seconds limit);

// The running program's own executable file, as the system reports it.
Result<std::string> ownExecutable();

} // namespace quorvale
