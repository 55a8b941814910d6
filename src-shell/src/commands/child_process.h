#pragma once

#include "outcome.h"

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace quorvale::commands {

enum class StandardInput { null_device, pipe };

// A started child process, leader of a process group of its own so that everything it starts
// can be stopped with it. Destroying a child that was not waited for kills its group.
class Child {
public:
    Child(pid_t pid, int input, int output, int errors);
    Child(Child&& other) noexcept;
    Child& operator=(Child&&) = delete;
    ~Child();

private:
    friend class ChildWaiter;
    pid_t pid_;
    int input_;
    int output_;
    int errors_;
};

// Starts `program` with `arguments`, inheriting the environment; standard output and standard
// error are captured. Fails with the operating system's error text.
Outcome<Child> start_child(const std::filesystem::path& program,
                           const std::vector<std::string>& arguments, StandardInput input);

struct ChildResult {
    int exit_code; // a child ended by signal N reports -N
    std::string output;
    std::string errors;
    std::optional<std::string> input_error; // writing `input` failed with this text
};

// Feeds `input` to the child's standard input (then closes it), drains both output streams at
// once, and waits for the child, polling every 10 ms. At the limit the child's whole process group
// is killed and the failure is "the plugin did not respond within <n> seconds and was stopped".
Outcome<ChildResult> run_with_time_limit(Child& child, std::chrono::seconds limit,
                                         std::string_view input = {});

} // namespace quorvale::commands
