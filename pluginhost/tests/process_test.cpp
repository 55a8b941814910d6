/*
 * Exercises runChild, which runs a program with an argument list, optional standard input and a
 * time limit, and returns an outcome variant; outcomeMessage and ownExecutable are tested as well.
 * Most tests go through runShell and then finished, which unwraps the ChildFinished alternative.
 * Others inspect ChildTimedOut, ChildNotStarted or ChildNotFinished directly. The cases cover the
 * filtered environment, draining both output streams at once, feeding large input, deaths by
 * signal as negative exit codes, the time limit, and children whose descendants keep the pipes
 * open.
 */
#include "platform/process.h"

#include <csignal>
#include <cstdlib>
#include <gtest/gtest.h>
#include <unistd.h>

namespace quorvale::platform {
namespace {

using namespace std::chrono_literals;

ChildOutcome runShell(const std::string& script, const std::optional<std::string>& input = {},
                      std::chrono::seconds limit = 20s) {
    return runChild("/bin/sh", {"-c", script}, input, limit);
}

// Records a failure when the outcome is any other alternative, then returns an empty
// ChildFinished. Later EXPECTs in the caller then compare against defaults instead of std::get
// throwing.
ChildFinished finished(const ChildOutcome& outcome) {
    EXPECT_TRUE(std::holds_alternative<ChildFinished>(outcome)) << outcome.index();
    return std::holds_alternative<ChildFinished>(outcome) ? std::get<ChildFinished>(outcome)
                                                          : ChildFinished{};
}

TEST(RunChild, PassesOnlyTheListedVariablesInTheirOrder) {
    // Set in the reverse of the listed order, so that the parent's order cannot pass for ours.
    const std::pair<const char*, const char*> set[] = {{"XDG_RUNTIME_DIR", "/run/user/7"},
                                                       {"DISPLAY", ":3"},
                                                       {"LD_LIBRARY_PATH", "/opt/lib"},
                                                       {"LC_ALL", "C.UTF-8"},
                                                       {"CLAP_PATH", "/a:/b"},
                                                       {"TMPDIR", "/tmp/x"},
                                                       {"VST3_PATH", "/v"},
                                                       {"CommonProgramFiles", "C:\\Common"},
                                                       {"LOCALAPPDATA", "C:\\Local"},
                                                       {"QUORVALE_SECRET", "x"}};
    // The environment is process-wide, so each listed variable is unset again at the end and later
    // tests do not see it.
    for (const auto& [name, value] : set)
        ::setenv(name, value, 1);
    ::unsetenv("LANG");
    ::unsetenv("DYLD_FALLBACK_LIBRARY_PATH");
    // HOME and PATH come from the test's own environment and appear in the expected text only when
    // they are set and non-empty.
    const std::string home = std::getenv("HOME") ? std::getenv("HOME") : "";
    const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";

    const ChildFinished child = finished(runChild("/usr/bin/env", {}, std::nullopt, 20s));

    std::string expected;
    if (!home.empty()) expected += "HOME=" + home + "\n";
    if (!path.empty()) expected += "PATH=" + path + "\n";
    // After HOME and PATH, the expected lines run TMPDIR, CLAP_PATH, LC_ALL, LD_LIBRARY_PATH,
    // DISPLAY, XDG_RUNTIME_DIR. VST3_PATH, CommonProgramFiles, LOCALAPPDATA and QUORVALE_SECRET
    // were set but must not reach the child.
    expected += "TMPDIR=/tmp/x\nCLAP_PATH=/a:/b\nLC_ALL=C.UTF-8\nLD_LIBRARY_PATH=/opt/lib\n"
                "DISPLAY=:3\nXDG_RUNTIME_DIR=/run/user/7\n";
    EXPECT_EQ(child.out, expected);
    EXPECT_EQ(child.exitCode, 0);
    for (const auto& [name, value] : set)
        ::unsetenv(name);
}

TEST(RunChild, DrainsBothStreamsAtOnce) {
    // Three megabytes on standard error before anything on standard output: a reader that
    // waited for one stream to end first would leave the child stalled on a full pipe.
    const ChildFinished child = finished(
        runShell("head -c 3000000 /dev/zero | tr '\\0' e >&2; head -c 2000000 /dev/zero; echo"));
    EXPECT_EQ(child.exitCode, 0);
    EXPECT_EQ(child.err, std::string(3000000, 'e'));
    // head writes 2,000,000 zero bytes without translation, and echo adds the final newline.
    EXPECT_EQ(child.out, std::string(2000000, '\0') + "\n");
}

TEST(RunChild, FeedsTheJobTextOrTheNullDevice) {
    // More than a pipe holds, written while the child echoes it back.
    std::string job;
    // Appends lines of the form {"note":i} until the text reaches at least 1,000,000 bytes.
    for (int i = 0; job.size() < 1000000; ++i)
        job += "{\"note\":" + std::to_string(i) + "}\n";
    EXPECT_EQ(finished(runShell("cat", job)).out, job);
    // An empty job still gives cat an immediate end of input. With no job at all, cat ends at once
    // too, so only "end" arrives.
    EXPECT_EQ(finished(runShell("cat", std::string())).out, "");
    EXPECT_EQ(finished(runShell("cat; echo end")).out, "end\n");
}

TEST(RunChild, ReportsExitCodesAndSignalsAsSignedNumbers) {
    EXPECT_EQ(finished(runShell("exit 3")).exitCode, 3);
    // kill $$ sends the signal to the shell itself, so the outcome is that signal's number
    // negated. Output written before the signal is still collected, as aborted.out shows.
    EXPECT_EQ(finished(runShell("echo out; echo err >&2; kill -SEGV $$")).exitCode, -SIGSEGV);
    const ChildFinished aborted = finished(runShell("printf kept; kill -ABRT $$"));
    EXPECT_EQ(aborted.exitCode, -SIGABRT);
    EXPECT_EQ(aborted.out, "kept");
}

TEST(RunChild, AChildThatIgnoresItsInputStillEnds) {
    // The child never reads these 1,048,576 bytes. runChild must stop writing the input once the
    // child has exited instead of blocking on the full pipe.
    const std::string job(1 << 20, 'j');
    EXPECT_EQ(finished(runShell("exit 4", job)).exitCode, 4);
}

TEST(RunChild, StopsAChildAtItsTimeLimit) {
    const auto started = std::chrono::steady_clock::now();
    // exec makes sleep run as the shell's own process, so stopping the child stops the sleep. The
    // elapsed-time bounds show the stop comes at about the limit, not after 30 seconds.
    const ChildOutcome outcome = runShell("echo partial; exec sleep 30", std::nullopt, 1s);
    const auto elapsed = std::chrono::steady_clock::now() - started;
    ASSERT_TRUE(std::holds_alternative<ChildTimedOut>(outcome));
    EXPECT_EQ(std::get<ChildTimedOut>(outcome).limit, 1s);
    EXPECT_GE(elapsed, 1s);
    EXPECT_LT(elapsed, 5s);
}

TEST(RunChild, AnswersWhenTheChildEndsEvenIfWhatItStartedHoldsItsStreams) {
    // The background sleep keeps both pipes open after the shell itself has exited.
    const auto started = std::chrono::steady_clock::now();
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

TEST(RunChild, ReportsAChildThatCannotStart) {
    const ChildOutcome outcome = runChild("/nonexistent/quorvale-pluginhost", {}, std::nullopt, 5s);
    ASSERT_TRUE(std::holds_alternative<ChildNotStarted>(outcome));
    EXPECT_EQ(outcomeMessage(std::get<ChildNotStarted>(outcome)),
              "could not start the plugin host: No such file or directory");
}

TEST(RunChild, ReportsAChildThatCannotBeWaitedFor) {
    // With SIGCHLD ignored the system reaps children itself, so asking about one fails.
    const auto previous = std::signal(SIGCHLD, SIG_IGN);
    const ChildOutcome outcome = runShell("exit 0");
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
    EXPECT_TRUE(path->ends_with("/pluginhost_tests")) << *path;
}

} // namespace
} // namespace quorvale::platform
