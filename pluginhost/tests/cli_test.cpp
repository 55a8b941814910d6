/*
 * Checks the command-line front end by calling runCommandLine with in-memory streams and comparing
 * the exit code, standard output and standard error against exact text, plus one run of the built
 * program through testing::runHost. The cases pin down several behaviours: the usage line, the
 * version flags, exact-case mode names, the single-line error for each bad render job, and the
 * rule that render takes both file options or neither. run passes its input string as standard
 * input, so render-worker cases can hand over a job without touching disk.
 */
#include "cli/cli.h"
#include "support/host_process.h"

#include <gtest/gtest.h>
#include <sstream>

namespace quorvale {
namespace {

// Outcome of one call: the exit status and the full text written to each of the two output
// streams.
struct CliRun {
    int exitCode;
    std::string out;
    std::string err;
};

// Fresh string streams for every call keep output from leaking between cases. The input defaults
// to empty, which a reader sees as immediate end of input.
CliRun run(const std::vector<std::string>& args, const std::string& input = "") {
    std::istringstream in(input);
    std::ostringstream out;
    std::ostringstream err;
    const int exitCode = runCommandLine(args, in, out, err);
    return {exitCode, out.str(), err.str()};
}

// Only the first argument selects the mode, and it must match exactly: "-v", "Scan", "PROBE" and
// "--Version" all give the unknown-mode message. "--version ignored" still prints the version, so
// arguments after a version flag are not checked.
TEST(CommandLine, AnswersEachModeWithItsTextAndExitCode) {
    const struct {
        std::vector<std::string> args;
        int exitCode;
        const char* out;
        const char* err;
    } cases[] = {
        {{}, 1, "", "usage: quorvale-pluginhost <scan|probe|render> [args]\n"},
        {{"-V"}, 0, "0.1.0\n", ""},
        {{"--version", "ignored"}, 0, "0.1.0\n", ""},
        {{"-v"}, 1, "", "unknown mode: -v\n"},
        {{"Scan"}, 1, "", "unknown mode: Scan\n"},
        {{"PROBE", "x.clap"}, 1, "", "unknown mode: PROBE\n"},
        {{"--Version"}, 1, "", "unknown mode: --Version\n"},
        {{"probe"}, 1, "", "probe needs a path\n"},
    };
    for (const auto& c : cases) {
        const CliRun result = run(c.args);
        // Each failure is tagged with its first argument, or "(none)" for an empty list, so the
        // failing row can be identified.
        const std::string label = c.args.empty() ? "(none)" : c.args.front();
        EXPECT_EQ(result.exitCode, c.exitCode) << label;
        EXPECT_EQ(result.out, c.out) << label;
        EXPECT_EQ(result.err, c.err) << label;
    }
}

// A version flag counts only in first position; after a mode it is just one more argument to that
// mode.
TEST(CommandLine, VersionAfterAnotherArgumentIsNoVersionRequest) {
    EXPECT_NE(run({"scan", "--version"}).out, "0.1.0\n");
    EXPECT_NE(run({"probe", "--version"}).out, "0.1.0\n");
}

// Each rejection must go only to standard error, start with one of two fixed prefixes and fit on
// one line. "cannot read" marks input whose text is not valid UTF-8; the other prefix covers
// syntax, shape and missing or duplicate keys.
TEST(CommandLine, RenderWorkerRejectsBadJobsOnOneLine) {
    const struct {
        std::string input;
        const char* prefix;
        const char* detail;
    } cases[] = {
        {"", "the render job was not valid JSON: ", "unexpected end of input"},
        {"{\"path\":", "the render job was not valid JSON: ", "line 1, column 9"},
        {R"({"path":"a","pluginId":"b","inputFile":"c","outputFile":"d","sampleRate":1,)"
         R"("inChannels":1,"outChannels":1,"frames":1})",
         "the render job was not valid JSON: ", R"(missing key "blockSize")"},
        {"{\"path\":\"\xC3\"}", "cannot read the render job: ", "UTF-8"},
        // The one reader of render jobs: the shell hands on whatever the page sent.
        {R"({"path":"a","pluginId":"b","path":"c"})",
         "the render job was not valid JSON: ", R"(duplicate key "path")"},
        {"[1]", "the render job was not valid JSON: ", "the record must be a JSON object"},
        {"null", "the render job was not valid JSON: ", "the record must be a JSON object"},
        {"{\"a\":", "the render job was not valid JSON: ",
         "parse error at line 1, column 6: syntax error while parsing value - unexpected end of "
         "input; expected '[', '{', or a literal"},
    };
    for (const auto& c : cases) {
        const CliRun result = run({"render-worker"}, c.input);
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_EQ(result.out, "");
        // rfind starting at position 0 can only match at the very start, so this tests whether err
        // begins with the prefix.
        EXPECT_EQ(result.err.rfind(c.prefix, 0), 0u) << result.err;
        EXPECT_NE(result.err.find(c.detail), std::string::npos) << result.err;
        // The first newline must be the last character, so the message is one line ending in a
        // newline.
        EXPECT_EQ(result.err.find('\n'), result.err.size() - 1) << "one line: " << result.err;
    }
}

// Both render modes must reject, with the same usage line, several argument mistakes. These are a
// lone file option, an option without its value, a repeated option, bare positional paths and a
// miscased option name. Standard input holds "{}", yet err must be exactly the usage line, so the
// argument check alone decides these outcomes.
TEST(CommandLine, RenderTakesBothFilesOrNeither) {
    const std::string usage =
        "usage: quorvale-pluginhost render [--input-file <path> --output-file <path>]\n";
    const std::vector<std::string> wrong[] = {
        {"--input-file", "in.raw"},
        {"--output-file", "out.raw"},
        {"--input-file", "in.raw", "--output-file"},
        {"--input-file", "a", "--input-file", "b"},
        {"--input-file", "in.raw", "--output-file", "out.raw", "--output-file", "x"},
        {"in.raw", "out.raw"},
        {"--Input-file", "in.raw", "--output-file", "out.raw"},
    };
    // Each literal is copied into a std::string so it can start the argument vector.
    for (const std::string mode : {"render", "render-worker"}) {
        for (const auto& files : wrong) {
            std::vector<std::string> args{mode};
            args.insert(args.end(), files.begin(), files.end());
            const CliRun result = run(args, "{}");
            EXPECT_EQ(result.exitCode, 1) << mode << " " << files.front();
            EXPECT_EQ(result.out, "");
            EXPECT_EQ(result.err, usage) << mode << " " << files.front();
        }
    }
}

// Runs the compiled executable as a child process, showing that its real entry point passes
// runCommandLine's text and status to the process's own streams and exit code.
TEST(CommandLine, TheBuiltProgramSpeaksOnItsStandardStreams) {
    const auto version = testing::runHost({"--version"});
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.out, "0.1.0\n");
    const auto none = testing::runHost({});
    EXPECT_EQ(none.exitCode, 1);
    EXPECT_EQ(none.out, "");
    EXPECT_EQ(none.err, "usage: quorvale-pluginhost <scan|probe|render> [args]\n");
}

} // namespace
} // namespace quorvale
