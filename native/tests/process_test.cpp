/*
 * Tests runChild end to end by running small `/bin/sh -c` scripts and real tools, and checks what
 * comes back in each ChildOutcome: the environment the child sees, both output streams drained
 * together, the input pipe or the null device, signed exit codes, time limits, process groups and
 * the two ways a child can fail to run. Most tests go through runShell and finished.
 * TemporaryFolder and isRunning let the group tests find a grandchild through a pid file and check
 * that it is gone. The last test checks ownExecutable against the test binary's file name.
 */
#include "native/process.h"

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <thread>
#include <unistd.h>

namespace quorvale {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Every call runs `/bin/sh -c script`; the 20 second default is only a backstop so that a broken
// test fails instead of hanging.
ChildOutcome runShell(const std::string& script, const std::optional<std::string>& input = {},
                      std::chrono::seconds limit = 20s, ProcessGroup group = ProcessGroup::shared) {
    return runChild({.executable = "/bin/sh", .arguments = {"-c", script}, .group = group}, input,
                    limit);
}

// Records a failure with the variant index (in ChildOutcome's order, 1 for timed out) instead of
// throwing, and hands back an empty ChildFinished so the following checks still run and print
// readable values.
ChildFinished finished(const ChildOutcome& outcome) {
    EXPECT_TRUE(std::holds_alternative<ChildFinished>(outcome)) << outcome.index();
    return std::holds_alternative<ChildFinished>(outcome) ? std::get<ChildFinished>(outcome)
                                                          : ChildFinished{};
}

// A file that cannot be opened reads as an empty string, which isRunning then treats as a process
// that is gone.
std::string readText(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// Running, not a zombie waiting for whoever adopted it.
bool isRunning(pid_t pid) {
    const std::string stat = readText("/proc/" + std::to_string(pid) + "/stat");
    // The command name in the stat line sits in parentheses and may itself contain ") ", so the
    // last one is taken; the state letter is two bytes after it, as in "42 (sleep) S".
    const auto state = stat.rfind(") ");
    return state != std::string::npos && stat[state + 2] != 'Z';
}

// A fresh folder for one test, removed with everything in it afterwards.
class TemporaryFolder {
public:
    // mkdtemp replaces the X's in place, so the pattern must live in a writable buffer.
    TemporaryFolder() {
        std::string pattern = fs::temp_directory_path() / "quorvale-test-XXXXXX";
        path_ = ::mkdtemp(pattern.data());
    }
    ~TemporaryFolder() {
        // The error_code overload keeps the destructor from throwing when removal fails.
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

TEST(RunChild, PassesOnlyTheListedVariablesInTheirOrderOrAllOfThem) {
    // Set in the reverse of the listed order, so that the parent's order cannot pass for ours.
    ::setenv("QUORVALE_SECOND", "2", 1);
    ::setenv("QUORVALE_FIRST", "1", 1);
    ::setenv("QUORVALE_SECRET", "x", 1);
    ::unsetenv("QUORVALE_UNSET");
    // QUORVALE_UNSET is listed but not set, so listedVariables skips it and only two lines come
    // back, in the listed order.
    const ChildFinished listed =
        finished(runChild({.executable = "/usr/bin/env",
                           .variables = std::vector<std::string>{"QUORVALE_FIRST", "QUORVALE_UNSET",
                                                                 "QUORVALE_SECOND"}},
                          std::nullopt, 20s));
    EXPECT_EQ(listed.out, "QUORVALE_FIRST=1\nQUORVALE_SECOND=2\n");

    // Without a list the whole environment is passed, which holds other variables too, so only the
    // presence of one entry is checked.
    const ChildFinished inherited = finished(runChild({.executable = "/usr/bin/env"}, {}, 20s));
    EXPECT_NE(inherited.out.find("QUORVALE_SECRET=x\n"), std::string::npos) << inherited.out;
    // Unset again so that later tests and repeated runs start from the same environment.
    for (const char* name : {"QUORVALE_FIRST", "QUORVALE_SECOND", "QUORVALE_SECRET"})
        ::unsetenv(name);
}

TEST(RunChild, DrainsBothStreamsAtOnce) {
    // Three megabytes on standard error before anything on standard output: a reader that
    // waited for one stream to end first would leave the child stalled on a full pipe.
    for (const ProcessGroup group : {ProcessGroup::shared, ProcessGroup::own}) {
        // Both groups are run because only the own group kills the pipeline's leftovers; the
        // output holds NUL bytes, so the comparison checks length and content together.
        const ChildFinished child = finished(
            runShell("head -c 3000000 /dev/zero | tr '\\0' e >&2; head -c 2000000 /dev/zero; echo",
                     {}, 20s, group));
        EXPECT_EQ(child.exitCode, 0);
        EXPECT_EQ(child.err, std::string(3000000, 'e'));
        EXPECT_EQ(child.out, std::string(2000000, '\0') + "\n");
    }
}

TEST(RunChild, FeedsTheInputOrTheNullDevice) {
    // More than a pipe holds, written while the child echoes it back.
    std::string job;
    // The loop stops at the first size of at least 1000000 bytes.
    for (int i = 0; job.size() < 1000000; ++i)
        job += "{\"note\":" + std::to_string(i) + "}\n";
    const ChildFinished echoed = finished(runShell("cat", job));
    EXPECT_EQ(echoed.out, job);
    EXPECT_EQ(echoed.inputError, std::nullopt);
    // An empty input still opens the pipe, but the pump closes it at once, so cat sees end of file
    // and writes nothing.
    EXPECT_EQ(finished(runShell("cat", std::string())).out, "");
    // Without input the child reads the null device, so cat ends at once and only the echo is
    // seen.
    EXPECT_EQ(finished(runShell("cat; echo end")).out, "end\n");
    // wc may pad its count with spaces, which stoul skips.
    EXPECT_EQ(std::stoul(finished(runShell("wc -c", job, 20s, ProcessGroup::own)).out), job.size());
}

TEST(RunChild, ReportsExitCodesAndSignalsAsSignedNumbers) {
    EXPECT_EQ(finished(runShell("exit 3")).exitCode, 3);
    // `$$` is the shell that runChild started, so the signal ends the direct child; what it
    // printed before dying is still collected.
    const ChildFinished segfault = finished(runShell("printf out; printf err >&2; kill -SEGV $$"));
    EXPECT_EQ(segfault.exitCode, -SIGSEGV);
    EXPECT_EQ(segfault.out, "out");
    EXPECT_EQ(segfault.err, "err");
    const ChildFinished aborted = finished(runShell("printf kept; kill -ABRT $$"));
    EXPECT_EQ(aborted.exitCode, -SIGABRT);
    EXPECT_EQ(aborted.out, "kept");
    EXPECT_EQ(finished(runShell("kill -9 $$", {}, 20s, ProcessGroup::own)).exitCode, -9);
}

// A mebibyte is more than the pipe can hold, so input is still pending when the child exits; the
// write then fails with EPIPE rather than raising SIGPIPE, and that error text is what inputError
// keeps.
TEST(RunChild, AChildThatIgnoresItsInputStillEndsAndSaysWhyTheInputFailed) {
    const std::string job(1 << 20, 'j');
    const ChildFinished ignored = finished(runShell("exit 4", job));
    EXPECT_EQ(ignored.exitCode, 4);
    EXPECT_EQ(ignored.inputError, "Broken pipe");
    const ChildFinished closed =
        finished(runShell("exec 0<&-; exit 0", std::string(300000, 'x'), 20s, ProcessGroup::own));
    EXPECT_EQ(closed.exitCode, 0);
    EXPECT_EQ(closed.inputError, "Broken pipe");
}

// `exec` makes the sleep the child itself, so killing only the pid in the shared group is enough;
// the echoed output is lost because ChildTimedOut carries none.
TEST(RunChild, StopsAChildAtItsTimeLimit) {
    const auto started = std::chrono::steady_clock::now();
    const ChildOutcome outcome = runShell("echo partial; exec sleep 30", std::nullopt, 1s);
    const auto elapsed = std::chrono::steady_clock::now() - started;
    ASSERT_TRUE(std::holds_alternative<ChildTimedOut>(outcome));
    EXPECT_EQ(std::get<ChildTimedOut>(outcome).limit, 1s);
    // The deadline is the start time plus the limit, so the answer cannot come sooner; the upper
    // bound leaves room for polling and reaping.
    EXPECT_GE(elapsed, 1s);
    EXPECT_LT(elapsed, 5s);
    EXPECT_EQ(finishedOrMessage(outcome).error(),
              "the plugin did not respond within 1 seconds and was stopped");
}

// The background sleep writes its pid to the file before the shell hangs; the group kill at the
// limit must end it too.
TEST(RunChild, AChildOfItsOwnGroupTakesWhatItStartedWithItAtTheLimit) {
    TemporaryFolder folder;
    const auto pidFile = folder.path() / "grandchild";
    // The child starts a grandchild that would outlive it, then hangs.
    const auto begin = std::chrono::steady_clock::now();
    const ChildOutcome outcome = runShell(
        "sleep 300 & echo $! > '" + pidFile.string() + "'; sleep 300", {}, 1s, ProcessGroup::own);
    ASSERT_TRUE(std::holds_alternative<ChildTimedOut>(outcome));
    EXPECT_LT(std::chrono::steady_clock::now() - begin, 10s);
    const pid_t grandchild = std::stoi(readText(pidFile));
    // Waits up to 100 × 20 ms for the killed grandchild to disappear; a zombie already counts as
    // not running.
    for (int i = 0; i < 100 && isRunning(grandchild); ++i)
        std::this_thread::sleep_for(20ms);
    EXPECT_FALSE(isRunning(grandchild)) << "the grandchild outlived the time limit";
}

TEST(RunChild, AnswersWhenTheChildEndsEvenIfWhatItStartedHoldsItsStreams) {
    // The background sleep keeps both pipes open after the shell itself has exited.
    const auto started = std::chrono::steady_clock::now();
    // The background sleep holds both pipes open for 3 seconds; the answer must come when the
    // shell exits, well before that.
    const ChildFinished child = finished(runShell("sleep 3 & echo done; exit 5"));
    EXPECT_LT(std::chrono::steady_clock::now() - started, 2s);
    EXPECT_EQ(child.out, "done\n");
    EXPECT_EQ(child.exitCode, 5);
    // One that writes without end cannot keep the reader busy either.
    const ChildFinished flooded = finished(runShell("yes flood & sleep 0.2; exit 6"));
    EXPECT_LT(std::chrono::steady_clock::now() - started, 4s);
    EXPECT_TRUE(flooded.out.starts_with("flood\nflood\n"));
    EXPECT_EQ(flooded.exitCode, 6);
}

TEST(RunChild, EndsWhatAChildOfItsOwnGroupLeftRunning) {
    TemporaryFolder folder;
    const auto pidFile = folder.path() / "grandchild";
    // The shell exits at once, and its group is killed after it ends, which must take the
    // background sleep with it.
    const ChildFinished child = finished(runShell(
        "sleep 300 & echo $! > '" + pidFile.string() + "'; exit 0", {}, 20s, ProcessGroup::own));
    EXPECT_EQ(child.exitCode, 0);
    const pid_t grandchild = std::stoi(readText(pidFile));
    for (int i = 0; i < 100 && isRunning(grandchild); ++i)
        std::this_thread::sleep_for(20ms);
    EXPECT_FALSE(isRunning(grandchild)) << "the grandchild outlived its parent's answer";
}

TEST(RunChild, ReportsAChildThatCannotStart) {
    const ChildOutcome outcome =
        runChild({.executable = "/nonexistent/quorvale-pluginhost"}, std::nullopt, 5s);
    ASSERT_TRUE(std::holds_alternative<ChildNotStarted>(outcome));
    // posix_spawn reports the missing file, and the reason is the system's text for that error.
    EXPECT_EQ(std::get<ChildNotStarted>(outcome).reason, "No such file or directory");
    EXPECT_EQ(finishedOrMessage(outcome).error(),
              "could not start the plugin host: No such file or directory");
}

TEST(RunChild, ReportsAChildThatCannotBeWaitedFor) {
    // With SIGCHLD ignored the system reaps children itself, so asking about one fails.
    const auto previous = std::signal(SIGCHLD, SIG_IGN);
    const ChildOutcome outcome = runShell("exit 0");
    // Restored before any ASSERT can return early, so later tests run with normal child handling.
    std::signal(SIGCHLD, previous);
    ASSERT_TRUE(std::holds_alternative<ChildNotFinished>(outcome));
    EXPECT_EQ(outcomeMessage(std::get<ChildNotFinished>(outcome)),
              "the plugin host did not finish: No child processes");
}

TEST(RunChild, NamesTheTimeLimitInItsMessage) {
    EXPECT_EQ(outcomeMessage(ChildTimedOut{30s}),
              "the plugin did not respond within 30 seconds and was stopped");
}

TEST(OwnExecutable, IsTheRunningProgram) {
    auto path = ownExecutable();
    ASSERT_TRUE(path) << path.error();
    // Depends on the test binary being named native_tests.
    EXPECT_TRUE(path->ends_with("/native_tests")) << *path;
}

} // namespace
} // namespace quorvale
