/*
 * Tests starting children and running them under a time limit, using /bin/sh scripts. The cases
 * cover exit codes and signals, draining both output streams together, feeding input larger than a
 * pipe holds, and stopping a child's whole process group. run_shell picks a null standard input
 * when there is nothing to send and a pipe otherwise.
 */
#include "commands/child_process.h"
#include "temporary_folder.h"

#include <csignal>
#include <gtest/gtest.h>

namespace quorvale::commands {
namespace {
using namespace std::chrono_literals;
using testing::read_text;
using testing::TemporaryFolder;

// Running, not a zombie waiting for whoever adopted it.
bool is_running(pid_t pid) {
    // The state letter follows the last ") " because the command name in parentheses may itself
    // contain spaces or parentheses.
    const std::string stat = read_text("/proc/" + std::to_string(pid) + "/stat");
    const auto state = stat.rfind(") ");
    return state != std::string::npos && stat[state + 2] != 'Z';
}

ChildResult run_shell(const std::string& script, std::string_view input = {},
                      std::chrono::seconds limit = 20s) {
    auto child = start_child("/bin/sh", {"-c", script},
                             input.empty() ? StandardInput::null_device : StandardInput::pipe);
    EXPECT_TRUE(child.ok());
    Child started = std::move(child).value();
    auto result = run_with_time_limit(started, limit, input);
    EXPECT_TRUE(result.ok()) << (result.ok() ? "" : result.error());
    // On failure the test is already marked failed, and an empty result lets the caller's checks
    // go on.
    return result.ok() ? std::move(result).value() : ChildResult{};
}

TEST(RunWithTimeLimit, ReportsExitCodesAndBothStreams) {
    const ChildResult result = run_shell("printf out; printf err >&2; exit 3");
    EXPECT_EQ(result.exit_code, 3);
    EXPECT_EQ(result.output, "out");
    EXPECT_EQ(result.errors, "err");
}

TEST(RunWithTimeLimit, ReportsASignalAsANegativeCode) {
    // A child killed by signal 9 is reported as -9, which keeps signal deaths apart from ordinary
    // exit codes.
    EXPECT_EQ(run_shell("kill -9 $$").exit_code, -9);
}

TEST(RunWithTimeLimit, DrainsBothStreamsSoAChattyChildNeverStalls) {
    // Two megabytes on standard error before anything on standard output: far beyond a pipe's
    // buffer, so reading one stream after the other would hang.
    const ChildResult result =
        run_shell("head -c 2097152 /dev/zero >&2; head -c 1048576 /dev/zero; exit 0");
    EXPECT_EQ(result.errors.size(), 2097152u);
    EXPECT_EQ(result.output.size(), 1048576u);
}

TEST(RunWithTimeLimit, FeedsTheInputAndClosesIt) {
    std::string input(300000, 'j'); // more than a pipe holds
    input += "end";
    const ChildResult result = run_shell("wc -c", input);
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_EQ(std::stoul(result.output), input.size());
    EXPECT_EQ(result.input_error, std::nullopt);
}

TEST(RunWithTimeLimit, ReportsInputThatCouldNotBeSent) {
    // The script closes its standard input, so writing 300000 bytes meets a broken pipe. The run
    // still succeeds and reports this as input_error.
    const ChildResult result = run_shell("exec 0<&-; exit 0", std::string(300000, 'x'));
    EXPECT_EQ(result.input_error, "Broken pipe");
}

TEST(RunWithTimeLimit, StopsTheWholeGroupAtTheLimit) {
    TemporaryFolder folder;
    const auto pid_file = folder.path() / "grandchild";
    // The child starts a grandchild that would outlive it, then hangs.
    auto child = start_child("/bin/sh",
                             {"-c", "sleep 300 & echo $! > '" + pid_file.string() + "'; sleep 300"},
                             StandardInput::null_device);
    ASSERT_TRUE(child.ok());
    Child started = std::move(child).value();
    const auto begin = std::chrono::steady_clock::now();
    // With a one-second limit the run turns into an error result, and it must end well under the
    // 10-second bound checked below.
    const auto result = run_with_time_limit(started, 1s);
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error(), "the plugin did not respond within 1 seconds and was stopped");
    EXPECT_LT(std::chrono::steady_clock::now() - begin, 10s);
    const std::string grandchild = read_text(pid_file);
    // The grandchild may take a moment to die after the group is signalled, so this polls up to
    // 100 times at 20 ms, about two seconds.
    for (int i = 0; i < 100 && is_running(std::stoi(grandchild)); ++i) {
        std::this_thread::sleep_for(20ms);
    }
    EXPECT_FALSE(is_running(std::stoi(grandchild))) << "the grandchild outlived the time limit";
}

TEST(StartChild, FailsWithTheOperatingSystemText) {
    // The error is the operating system's message alone, without the path.
    const auto child = start_child("/nonexistent/host", {}, StandardInput::null_device);
    ASSERT_FALSE(child.ok());
    EXPECT_EQ(child.error(), "No such file or directory");
}

} // namespace
} // namespace quorvale::commands
