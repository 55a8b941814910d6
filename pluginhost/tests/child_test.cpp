// The scan and render modes against real children: the host built with short time limits runs
// the misbehaving fixture plug-ins, one per way a child can end.
#include "cli/child_probe.h"
#include "cli/child_render.h"
#include "cli/own_copy.h"
#include "support/host_process.h"

#include <algorithm>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <thread>

namespace quorvale {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::fixturePath;

// A build of the host with short child time limits, and those limits as text for the expected
// timeout messages.
constexpr const char* shortLimitsHost = QUORVALE_SHORT_LIMITS_HOST;
const std::string probeLimitText = std::to_string(QUORVALE_TEST_PROBE_LIMIT_SECONDS);
const std::string renderLimitText = std::to_string(QUORVALE_TEST_RENDER_LIMIT_SECONDS);

// Runs a host binary to the end under a 120-second limit and returns what it wrote; any other
// outcome fails the test and yields an empty ChildFinished.
ChildFinished runHost(const char* program, const std::vector<std::string>& args,
                      const std::optional<std::string>& input = std::nullopt) {
    const auto outcome = runChild({.executable = program, .arguments = args}, input, 120s);
    EXPECT_TRUE(std::holds_alternative<ChildFinished>(outcome));
    return std::holds_alternative<ChildFinished>(outcome) ? std::get<ChildFinished>(outcome)
                                                          : ChildFinished{};
}

// Processes, other than zombies, whose command line holds `text`.
std::vector<pid_t> livingProcessesMentioning(const std::string& text) {
    std::vector<pid_t> found;
    // Reads Linux /proc, where only the directories named by digits alone are processes.
    for (const auto& entry : fs::directory_iterator("/proc")) {
        const std::string name = entry.path().filename();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::string commandLine = testing::readFile(entry.path() / "cmdline");
        // cmdline separates arguments with NUL bytes; turning them into spaces lets a search text
        // span several arguments, such as "probe <path>".
        std::replace(commandLine.begin(), commandLine.end(), '\0', ' ');
        const std::string stat = testing::readFile(entry.path() / "stat");
        // The state letter follows the last ") " in stat, because the command name in parentheses
        // may itself contain ") ".
        const auto state = stat.rfind(") ");
        // Zombies are skipped because a killed child stays listed until its parent reaps it.
        const bool zombie = state != std::string::npos && stat[state + 2] == 'Z';
        if (!zombie && commandLine.find(text) != std::string::npos)
            found.push_back(std::stoi(name));
    }
    return found;
}

// A scratch folder of fixture files, removed with all its contents when the tree goes out of
// scope.
class FixtureTree {
public:
    FixtureTree()
        : root_(testing::makeTempDir()) {}
    ~FixtureTree() { fs::remove_all(root_); }

    const std::string& root() const { return root_; }
    std::string path(const std::string& relative) const { return root_ + "/" + relative; }
    void copy(const std::string& fixture, const std::string& relative) const {
        fs::create_directories(fs::path(path(relative)).parent_path());
        fs::copy_file(fixturePath(fixture), path(relative));
    }
    // Creates a file whose content is no plug-in, for names the scan must leave out of its reply.
    void add(const std::string& relative) const {
        fs::create_directories(fs::path(path(relative)).parent_path());
        testing::writeFile(path(relative), "not a plug-in");
    }

private:
    std::string root_;
};

// Short name for failedProbe, used to build the expected records.
BundleProbe failed(const std::string& path, const std::string& error, bool crashed) {
    return failedProbe(path, error, crashed);
}

// Nine files go in, but only the six with the .clap extension are expected as bundles, in the
// order the checks below assert; gain.vst, readme.txt and gain.clap.bak are absent.
TEST(Scan, SurvivesCrashingAndHangingPluginsInSortedOrder) {
    FixtureTree tree;
    tree.copy("gain.clap", "a/gain.clap");
    tree.copy("hangload.clap", "a-hang/hangload.clap");
    tree.copy("crashload.clap", "crashload.clap");
    tree.copy("recordcrash.clap", "recordcrash.clap");
    tree.copy("stderrflood.clap", "stderrflood.clap");
    tree.copy("stdoutnoise.clap", "stdoutnoise.clap");
    tree.copy("gain.clap", "old/gain.clap.bak");
    tree.add("readme.txt");
    tree.add("gain.vst");

    // One scan of the whole tree; each bundle is probed in its own child of the short-limit host.
    const auto scan = runHost(shortLimitsHost, {"scan", tree.root()});

    EXPECT_EQ(scan.exitCode, 0) << scan.err;
    ASSERT_TRUE(scan.out.ends_with("\n"));
    // The reply is a single JSON line: its only newline is the last byte.
    EXPECT_EQ(scan.out.find('\n'), scan.out.size() - 1);
    const nlohmann::json reply = nlohmann::json::parse(scan.out);
    EXPECT_EQ(reply["searched"], nlohmann::json::array({tree.root()}));
    // Reads one bundle entry back into a record, so it can be compared through toJson with the
    // expected record.
    const auto bundle = [&](std::size_t index) {
        auto record = readBundleProbe(reply["bundles"].at(index).dump());
        EXPECT_TRUE(record) << record.error();
        return record ? record.value() : BundleProbe{};
    };
    ASSERT_EQ(reply["bundles"].size(), 6u) << scan.out;
    // Runs probe mode directly on one bundle and returns its record as JSON, or the parse error,
    // so that a scan entry can be compared with what the child itself wrote.
    const auto probeRecord = [&](const std::string& relative, std::int32_t exitCode) {
        const auto probe = runHost(shortLimitsHost, {"probe", tree.path(relative)});
        EXPECT_EQ(probe.exitCode, exitCode) << relative;
        auto record = readBundleProbe(probe.out);
        return record ? toJson(record.value()) : record.error();
    };
    // Loads fine: the child's record stands unchanged.
    EXPECT_TRUE(bundle(0).ok);
    EXPECT_EQ(toJson(bundle(0)), probeRecord("a/gain.clap", 0));
    // Timed out.
    EXPECT_EQ(toJson(bundle(1)), toJson(failed(tree.path("a-hang/hangload.clap"),
                                               "the plugin did not respond within " +
                                                   probeLimitText + " seconds and was stopped",
                                               true)));
    // Crashed without a record: a null write is signal 11.
    EXPECT_EQ(toJson(bundle(2)),
              toJson(failed(tree.path("crashload.clap"),
                            "the plugin crashed while loading (exit code -11)", true)));
    // Aborted after writing its record: the record stands, crashed false as written.
    EXPECT_TRUE(bundle(3).ok);
    EXPECT_FALSE(bundle(3).crashed);
    // Expected exit code -SIGABRT, since a child ended by signal N reports -N.
    EXPECT_EQ(toJson(bundle(3)), probeRecord("recordcrash.clap", -SIGABRT));
    // Megabytes on standard error do not stall the child.
    EXPECT_TRUE(bundle(4).ok);
    EXPECT_EQ(bundle(4).plugins.at(0).pluginId, "org.quorvale.fixture.stderrflood");
    // Debugging text before the record.
    EXPECT_EQ(toJson(bundle(5)),
              toJson(failed(tree.path("stdoutnoise.clap"),
                            "the probe returned unreadable output: " +
                                readBundleProbe("loading the misbehaving fixture\n{}").error(),
                            false)));

    // No probe child may outlive the scan: no living process may still name the tree root.
    EXPECT_EQ(livingProcessesMentioning(tree.root()), std::vector<pid_t>{});
}

// Every argument after scan is a root, even one that looks like an option; roots that do not exist
// are listed as searched, give no bundles and no error text.
TEST(Scan, ListsRootsThatDoNotExist) {
    const auto scan = runHost(shortLimitsHost, {"scan", "--version", "/nonexistent/plugins"});
    EXPECT_EQ(scan.exitCode, 0);
    EXPECT_EQ(scan.out, "{\"bundles\":[],\"searched\":[\"--version\",\"/nonexistent/plugins\"]}\n");
    EXPECT_EQ(scan.err, "");
}

TEST(Scan, WithoutRootsSearchesClapPathAndTheUsualFoldersOnce) {
    FixtureTree tree;
    tree.copy("gain.clap", "home/.clap/gain.clap");
    // The user's folder named again through CLAP_PATH, spelled identically: probed once.
    const std::string clapPath = tree.path("home/.clap") + ":" + tree.path("missing");
    ::setenv("CLAP_PATH", clapPath.c_str(), 1);
    ::setenv("HOME", tree.path("home").c_str(), 1);
    ::unsetenv("VST3_PATH");
    ::unsetenv("CommonProgramFiles");
    ::unsetenv("LOCALAPPDATA");

    // The scan child chooses its default roots from CLAP_PATH and HOME as set above.
    const auto scan = runHost(shortLimitsHost, {"scan"});

    EXPECT_EQ(scan.exitCode, 0) << scan.err;
    const nlohmann::json reply = nlohmann::json::parse(scan.out);
    // searched lists every root in order, including the missing one, and lists the user's folder
    // twice; that the folder is probed only once is checked through fromTree.
    EXPECT_EQ(
        reply["searched"],
        nlohmann::json::array({tree.path("home/.clap"), tree.path("missing"),
                               tree.path("home/.clap"), "/usr/lib/clap", "/usr/local/lib/clap",
                               tree.path("home/.vst3"), "/usr/lib/vst3", "/usr/local/lib/vst3"}));
    // Plug-ins installed on this machine may appear too; the tree holds one bundle.
    std::vector<std::string> fromTree;
    for (const auto& bundle : reply["bundles"])
        if (bundle["path"].get<std::string>().starts_with(tree.root()))
            fromTree.push_back(bundle["path"]);
    EXPECT_EQ(fromTree, std::vector<std::string>{tree.path("home/.clap/gain.clap")});
}

// Checks that the host's probe child lives in the host's own process group, so that killing that
// group ends a hanging probe.
TEST(Scan, TheShellsGroupKillEndsAHangingProbe) {
    FixtureTree tree;
    tree.copy("hangload.clap", "hangload.clap");
    // Started the way the shell starts it: leader of a process group of its own. This is the
    // shipped program with its 30-second probe limit.
    posix_spawnattr_t attributes;
    // setpgroup 0 with POSIX_SPAWN_SETPGROUP makes the host the leader of a new group whose id is
    // its pid, so -host names the whole group below.
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    std::string program = QUORVALE_PLUGINHOST;
    std::string mode = "scan";
    std::string root = tree.root();
    char* argv[] = {program.data(), mode.data(), root.data(), nullptr};
    // The host starts with an empty environment.
    char* envp[] = {nullptr};
    pid_t host = -1;
    ASSERT_EQ(::posix_spawn(&host, program.c_str(), nullptr, &attributes, argv, envp), 0);
    posix_spawnattr_destroy(&attributes);

    const std::string probeCommand = "probe " + tree.path("hangload.clap");
    std::vector<pid_t> probes;
    // Polls up to 500 times at 10 ms each, about five seconds, for exactly one probe child to
    // appear.
    for (int attempt = 0; attempt < 500 && probes.empty(); ++attempt) {
        std::this_thread::sleep_for(10ms);
        probes = livingProcessesMentioning(probeCommand);
    }
    ASSERT_EQ(probes.size(), 1u);

    ::kill(-host, SIGKILL);
    ::waitpid(host, nullptr, 0);
    // After the group kill, the probe child must vanish within about three seconds of polling.
    for (int attempt = 0; attempt < 300 && !probes.empty(); ++attempt) {
        std::this_thread::sleep_for(10ms);
        probes = livingProcessesMentioning(probeCommand);
    }
    EXPECT_EQ(probes, std::vector<pid_t>{});
}

TEST(OwnCopy, PassesOnlyTheListedVariablesInTheirOrder) {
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
    for (const auto& [name, value] : set)
        ::setenv(name, value, 1);
    ::unsetenv("LANG");
    ::unsetenv("DYLD_FALLBACK_LIBRARY_PATH");
    // HOME and PATH keep the test runner's values and are expected only when set.
    const std::string home = std::getenv("HOME") ? std::getenv("HOME") : "";
    const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";

    // Builds the command for a child copy of the running program, which here is the test binary.
    auto command = ownCopy({});
    ASSERT_TRUE(command) << command.error();
    EXPECT_TRUE(command->executable.ends_with("/pluginhost_tests")) << command->executable;
    // The copy is expected to share this process's group, as the group-kill test relies on.
    EXPECT_EQ(command->group, ProcessGroup::shared);
    // With the executable swapped for env, the child prints exactly the environment it was given,
    // one variable per line.
    command->executable = "/usr/bin/env";
    const auto child = runChild(command.value(), std::nullopt, 20s);
    ASSERT_TRUE(std::holds_alternative<ChildFinished>(child));

    std::string expected;
    if (!home.empty()) expected += "HOME=" + home + "\n";
    if (!path.empty()) expected += "PATH=" + path + "\n";
    // The expected order is the list's own, not the order set above; VST3_PATH,
    // CommonProgramFiles, LOCALAPPDATA and QUORVALE_SECRET are set but must not be passed, and
    // LANG and the DYLD variable are unset so they cannot appear.
    expected += "TMPDIR=/tmp/x\nCLAP_PATH=/a:/b\nLC_ALL=C.UTF-8\nLD_LIBRARY_PATH=/opt/lib\n"
                "DISPLAY=:3\nXDG_RUNTIME_DIR=/run/user/7\n";
    EXPECT_EQ(std::get<ChildFinished>(child).out, expected);
    EXPECT_EQ(std::get<ChildFinished>(child).exitCode, 0);
    // Removes the variables again so that later tests see the environment they started with.
    for (const auto& [name, value] : set)
        ::unsetenv(name);
}

TEST(ProbeInChild, MapsOutcomesWithoutOutput) {
    const std::string path = "/plugins/Some.VST3";
    // A missing executable yields ChildNotStarted, which is mapped with crashed false and the
    // system's error text.
    const auto notStarted =
        runChild({.executable = "/nonexistent/quorvale-pluginhost"}, std::nullopt, 5s);
    EXPECT_EQ(
        toJson(probeFromOutcome(path, notStarted)),
        toJson(failed(path, "could not start the plugin host: No such file or directory", false)));
    // With SIGCHLD ignored the system reaps the child itself, so the wait finds no child (ECHILD)
    // and the outcome is ChildNotFinished; the previous handler is restored right after.
    const auto previous = std::signal(SIGCHLD, SIG_IGN);
    const auto notFinished = runChild({.executable = "/bin/true"}, std::nullopt, 5s);
    std::signal(SIGCHLD, previous);
    EXPECT_EQ(toJson(probeFromOutcome(path, notFinished)),
              toJson(failed(path, "the plugin host did not finish: No child processes", false)));
    // Even a failed record names the format, here "vst3" from the upper-case ".VST3" extension.
    EXPECT_EQ(probeFromOutcome(path, notFinished).format, "vst3");
}

// A render job over one block of a stereo ramp, staged in a fresh folder.
class RenderJobFiles {
public:
    // Stages the input file and the job text for the given fixture in a fresh temporary folder.
    explicit RenderJobFiles(const std::string& fixture)
        : dir_(testing::makeTempDir()) {
        std::string input;
        // 2 * frames interleaved stereo floats: sample i is i / 1024, so the values run from 0 to
        // 1999/1024, all of them exact in float.
        for (int i = 0; i < 2 * frames; ++i) {
            const float sample = static_cast<float>(i) / 1024.0f;
            // Written as raw 32-bit floats in the machine's byte order.
            input.append(reinterpret_cast<const char*>(&sample), sizeof sample);
        }
        input_ = input;
        testing::writeFile(dir_ + "/in.raw", input);
        // The plug-in id comes from the fixture's file name: "gain.clap" gives
        // "org.quorvale.fixture.gain".
        const std::string id = fs::path(fixture).stem().string();
        // ordered_json keeps the keys in the order written here in the job text.
        job_ = nlohmann::ordered_json{
            {"path", fixturePath(fixture)},
            {"pluginId", "org.quorvale.fixture." + id},
            {"inputFile", dir_ + "/in.raw"},
            {"outputFile", dir_ + "/out.raw"},
            {"sampleRate", 48000.0},
            {"inChannels", 2},
            {"outChannels", 2},
            {"frames", frames},
            {"blockSize",
             256}}.dump();
    }
    ~RenderJobFiles() { fs::remove_all(dir_); }

    const std::string& job() const { return job_; }
    const std::string& input() const { return input_; }
    std::string output() const { return testing::readFile(dir_ + "/out.raw"); }

    // 1000 frames in blocks of 256 leave a last partial block of 1000 - 3 * 256 = 232 frames.
    static constexpr int frames = 1000;

private:
    std::string dir_;
    std::string job_;
    std::string input_;
};

// The render mode's reply must equal the worker's byte for byte, since the relay writes standard
// output unchanged.
TEST(RenderInChild, RelaysTheWorkersReplyUnchanged) {
    RenderJobFiles files("gain.clap");
    // The worker is run directly first, to give the reply the render mode must reproduce.
    const auto worker = runHost(shortLimitsHost, {"render-worker"}, files.job());
    ASSERT_EQ(worker.exitCode, 0) << worker.err;
    const auto render = runHost(shortLimitsHost, {"render"}, files.job());
    EXPECT_EQ(render.exitCode, 0) << render.err;
    EXPECT_EQ(render.out, worker.out);
    EXPECT_EQ(render.out, "{\"framesWritten\":1000,\"latencySamples\":0}\n");
    EXPECT_EQ(render.err, "");
    // At its default of 0 dB the gain fixture passes the audio through.
    EXPECT_EQ(files.output(), files.input());
}

TEST(RenderInChild, TheFilesNamedOnTheCommandLineTakeThePlaceOfTheJobs) {
    RenderJobFiles files("gain.clap");
    nlohmann::ordered_json job = nlohmann::ordered_json::parse(files.job());
    const std::string input = job["inputFile"];
    const std::string output = job["outputFile"];
    // Names the job's real files on the command line, in the reverse of the job's order.
    const std::vector<std::string> named{"render", "--output-file", output, "--input-file", input};

    // The job's own entries now point at missing paths, so success shows that the named files were
    // used.
    job["inputFile"] = "/nonexistent/in.raw";
    job["outputFile"] = "/nonexistent/out.raw";
    const auto replaced = runHost(shortLimitsHost, named, job.dump());
    EXPECT_EQ(replaced.exitCode, 0) << replaced.err;
    EXPECT_EQ(replaced.out, "{\"framesWritten\":1000,\"latencySamples\":0}\n");
    EXPECT_EQ(files.output(), files.input());

    // With both keys removed, the named files alone complete the job.
    job.erase("inputFile");
    job.erase("outputFile");
    // Removes the output first, so the comparison below sees a file written by this run.
    fs::remove(output);
    const auto leftOut = runHost(shortLimitsHost, named, job.dump());
    EXPECT_EQ(leftOut.exitCode, 0) << leftOut.err;
    EXPECT_EQ(files.output(), files.input());

    // Without named files the job must name them itself.
    const auto unnamed = runHost(shortLimitsHost, {"render"}, job.dump());
    // The worker rejects the job, and render relays that message as its single error line.
    EXPECT_EQ(unnamed.exitCode, 1);
    EXPECT_EQ(unnamed.err, "the render job was not valid JSON: missing key \"inputFile\"\n");
}

// Each fixture makes the worker fail in a different way: ended by signal 6, a message of its own
// on standard error, or a hang past the render limit; out must stay empty and err hold one line.
TEST(RenderInChild, AnswersEveryFailureOfTheWorkerOnOneLine) {
    const struct {
        const char* fixture;
        std::string err;
    } cases[] = {
        {"crashprocess.clap", "the plugin crashed while rendering (exit code -6)"},
        {"stderrcrash.clap", "the filter state exploded at frame 0"},
        {"hangprocess.clap",
         "the plugin did not respond within " + renderLimitText + " seconds and was stopped"},
    };
    for (const auto& c : cases) {
        RenderJobFiles files(c.fixture);
        const auto render = runHost(shortLimitsHost, {"render"}, files.job());
        EXPECT_EQ(render.exitCode, 1) << c.fixture;
        EXPECT_EQ(render.out, "") << c.fixture;
        EXPECT_EQ(render.err, c.err + "\n") << c.fixture;
    }
    // A job that is not valid JSON is rejected by the worker, and the expected text is built from
    // readRenderJob's own error.
    const auto invalid = runHost(shortLimitsHost, {"render"}, std::string("{\"path\": 7"));
    EXPECT_EQ(invalid.exitCode, 1);
    EXPECT_EQ(invalid.out, "");
    EXPECT_EQ(invalid.err,
              "the render job was not valid JSON: " + readRenderJob("{\"path\": 7").error() + "\n");
}

// The two outcomes without output, this time with job text on standard input; both answers go to
// err in order, and out stays empty.
TEST(RenderInChild, MapsOutcomesWithoutOutput) {
    std::ostringstream out;
    std::ostringstream err;
    const auto notStarted =
        runChild({.executable = "/nonexistent/quorvale-pluginhost"}, std::string("{}"), 5s);
    EXPECT_EQ(relayRenderOutcome(notStarted, out, err), 1);
    // As in the probe test, ignoring SIGCHLD lets the system reap the child, so the wait fails
    // with ECHILD.
    const auto previous = std::signal(SIGCHLD, SIG_IGN);
    const auto notFinished = runChild({.executable = "/bin/true"}, std::string("{}"), 5s);
    std::signal(SIGCHLD, previous);
    EXPECT_EQ(relayRenderOutcome(notFinished, out, err), 1);
    EXPECT_EQ(out.str(), "");
    EXPECT_EQ(err.str(), "could not start the plugin host: No such file or directory\n"
                         "the plugin host did not finish: No child processes\n");
}

TEST(RenderInChild, DecodesAWorkersInvalidTextLossily) {
    std::ostringstream out;
    std::ostringstream err;
    // 0xFF cannot lead a sequence, so the relayed reply carries U+FFFD in its place.
    EXPECT_EQ(relayRenderOutcome(ChildFinished{"{\"a\":\"\xff\"}\n", "", 0}, out, err), 0);
    // Standard error is decoded and then trimmed: " \t", C3, "(" and a newline give U+FFFD
    // followed by "(".
    EXPECT_EQ(relayRenderOutcome(ChildFinished{"", " \t\xc3(\n", 1}, out, err), 1);
    // Whitespace-only error text counts as none, so the exit-code message is used; 139 is a plain
    // exit code, shown as it stands.
    EXPECT_EQ(relayRenderOutcome(ChildFinished{"", " \n ", 139}, out, err), 1);
    EXPECT_EQ(out.str(), "{\"a\":\"\xef\xbf\xbd\"}\n");
    EXPECT_EQ(err.str(), "\xef\xbf\xbd(\nthe plugin crashed while rendering (exit code 139)\n");
}

} // namespace
} // namespace quorvale
