// Renders through VST3 fixtures: in render-worker, through the render child, and the adapter's
// own checks in process.
#include "support/host_process.h"
#include "support/render_support.h"
#include "vst3/render_instance.h"

#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>
#include <nlohmann/json.hpp>

namespace quorvale {
namespace {

using Job = nlohmann::ordered_json;
using testing::distinctSignal;
using testing::fixturePath;
using testing::renderReply;
using testing::runHost;

// One render's files in a folder of their own, and the job that names them.
class RenderFiles {
public:
    // Writes input as raw samples to in.raw in a fresh temporary folder and builds a job pointing
    // at it, with the sample rate fixed at 48000; out.raw is where the render writes its result.
    RenderFiles(const std::string& fixture, std::uint32_t inChannels, std::uint32_t outChannels,
                std::uint64_t frames, std::uint32_t blockSize, const std::vector<float>& input)
        : dir_(testing::makeTempDir()) {
        testing::writeFile(dir_ + "/in.raw", testing::bytesOf(input));
        job = Job{{"path", fixturePath(fixture)},  {"pluginId", "org.example.no-such-class"},
                  {"inputFile", dir_ + "/in.raw"}, {"outputFile", dir_ + "/out.raw"},
                  {"sampleRate", 48000},           {"inChannels", inChannels},
                  {"outChannels", outChannels},    {"frames", frames},
                  {"blockSize", blockSize}};
    }
    // Removes the folder and everything in it through the shell once the object goes out of scope.
    ~RenderFiles() { std::system(("rm -rf '" + dir_ + "'").c_str()); }

    // mode is the host's only argument and the job is passed as its JSON text; render-worker
    // renders in this host process, while render goes through the render child.
    testing::HostRun run(const char* mode = "render-worker") const {
        return runHost({mode}, job.dump());
    }
    // Reads out.raw back as float samples, so it is meant to be called after run.
    std::vector<float> output() const {
        return testing::samplesOf(testing::readFile(dir_ + "/out.raw"));
    }

    // Public so each test can add params, notes or tailFrames before calling run.
    Job job;

private:
    std::string dir_;
};

// The effect delays by 64 frames and reports it; compensated, its output is its input. The job
// names no class of the bundle, which a VST3 render does not consult.
TEST(Vst3Render, CompensatesLatencySampleExactly) {
    const std::uint32_t frames = 1000;
    const auto input = distinctSignal(2, frames);
    // The block sizes straddle the 64-frame latency (63, 64, 65), go down to a single frame and
    // reach past the whole 1000-frame render (4096), so compensation must hold both across block
    // boundaries and within one block.
    for (const std::uint32_t blockSize : {512u, 1u, 63u, 64u, 65u, 4096u}) {
        RenderFiles files("effect.vst3", 2, 2, frames, blockSize, input);
        const auto run = files.run();
        ASSERT_EQ(run.exitCode, 0) << blockSize << ": " << run.err;
        EXPECT_EQ(run.out, renderReply(frames, 64)) << blockSize;
        // Exact vector equality: a single sample of misalignment fails the check.
        EXPECT_EQ(files.output(), input) << "null test, blockSize " << blockSize;
    }
}

// The effect scales by twice the Gain value it receives: 1.7 arriving as 1.0 doubles the
// signal, -3 arriving as 0.0 silences it. Keys that are not ids are skipped.
TEST(Vst3Render, ClampsParameterValuesToTheNormalisedRange) {
    const std::uint32_t frames = 700;
    const auto input = distinctSignal(2, frames);
    std::vector<float> doubled;
    for (const float sample : input)
        doubled.push_back(2.0f * sample);
    // In the first case only "0" names a parameter: "zero" is not a number, and 4294967296 is
    // 2^32, one past the largest 32-bit ParamID. In the second case "+0" is read as id 0, so −3
    // reaches Gain.
    const struct {
        Job params;
        std::vector<float> expected;
    } cases[] = {
        {{{"0", 1.7}, {"zero", 0.25}, {"4294967296", 0.25}}, doubled},
        {{{"+0", -3}}, std::vector<float>(input.size(), 0.0f)},
    };
    for (const auto& c : cases) {
        RenderFiles files("effect.vst3", 2, 2, frames, 256, input);
        files.job["params"] = c.params;
        const auto run = files.run();
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(files.output(), c.expected) << c.params.dump();
    }
}

// The instrument writes the velocity it received on channel 0 and channel × 128 + key on
// channel 1, until the note's note-off.
TEST(Vst3Render, SendsNotesAsSevenBitVelocitiesWithClampedKeysAndChannels) {
    // No input channels and zero frames, so the whole output is the 60 tail frames; that is why
    // the reply reports 60 frames and latency 0.
    RenderFiles files("synth.vst3", 0, 2, 0, 16, {});
    files.job["tailFrames"] = 60;
    // The second note's velocity 1.7 clamps to 127 on channel 1. The third note's key 200 clamps
    // to 127 and its channel 20 to 15, and its velocity 0.001 (0.127 of a step) still arrives as
    // 1, as does the last note's velocity 0.
    files.job["notes"] = Job::parse(R"([
        {"key":60,"velocity":0.5,"startFrame":0,"lengthFrames":5},
        {"key":61,"velocity":1.7,"startFrame":5,"lengthFrames":5,"channel":1},
        {"key":200,"velocity":0.001,"startFrame":10,"lengthFrames":20,"channel":20},
        {"key":0,"velocity":0,"startFrame":40,"lengthFrames":5}])");
    const auto run = files.run();
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, renderReply(60, 0));
    std::vector<float> expected;
    // Builds the expected output frame by frame: velocity / 127 on channel 0 and channel × 128 +
    // key on channel 1, with zeros where no note sounds (frames 30 to 39 and 45 onward).
    for (int frame = 0; frame < 60; ++frame) {
        std::pair<float, float> sounding{0.0f, 0.0f};
        if (frame < 5)
            sounding = {64 / 127.0f, 60}; // 0.5 × 127 = 63.5 rounds to 64
        else if (frame < 10)
            sounding = {127 / 127.0f, 128 + 61};
        else if (frame < 30)
            sounding = {1 / 127.0f, 15 * 128 + 127};
        else if (frame >= 40 && frame < 45)
            sounding = {1 / 127.0f, 0};
        // Channel 0 comes first in each frame's pair, matching the interleaved output file.
        expected.push_back(sounding.first);
        expected.push_back(sounding.second);
    }
    EXPECT_EQ(files.output(), expected);
}

// A failing render exits 1 with nothing on stdout and the adapter's message plus a newline on
// stderr. fail-setprocessing, usable for a probe, fails here, and loading failures read "could not
// open" rather than the probe's "could not load".
TEST(Vst3Render, FailsWithTheAdaptersMessages) {
    const struct {
        const char* fixture;
        const char* message;
    } cases[] = {
        {"fail-setprocessing.vst3",
         "the plugin refused to start processing: setProcessing returned kResultFalse"},
        {"fail-process.vst3",
         "the plugin failed while processing: process returned kInternalError"},
        {"fail-initialize.vst3", "could not open $P: initialize returned kResultFalse"},
        {"fail-setactive.vst3", "could not open $P: setActive returned kInternalError"},
        {"noaudioclass.vst3", "could not open $P: the factory has no Audio Module Class"},
        {"nofactory.vst3", "could not open $P: the library exports no GetPluginFactory"},
        {"nolibrary.vst3",
         "could not open $P: the bundle has no library at Contents/x86_64-linux/nolibrary.so"},
    };
    for (const auto& c : cases) {
        RenderFiles files(c.fixture, 2, 2, 100, 64, distinctSignal(2, 100));
        const auto run = files.run();
        std::string message = c.message;
        // Replaces the first $P, the only one any of these messages has, with the fixture's full
        // path.
        if (const auto at = message.find("$P"); at != std::string::npos)
            message.replace(at, 2, fixturePath(c.fixture));
        EXPECT_EQ(run.exitCode, 1) << c.fixture;
        EXPECT_EQ(run.out, "") << c.fixture;
        EXPECT_EQ(run.err, message + "\n") << c.fixture;
    }
}

// The engine rejects these before creating an instance; the adapter guards itself as well.
TEST(Vst3RenderInstance, ChecksItsOwnPreconditions) {
    const std::string path = fixturePath("effect.vst3");
    const struct {
        double sampleRate;
        std::uint32_t blockSize;
        const char* message;
    } cases[] = {
        {48000, 0, "max block size must be greater than zero"},
        {0, 512, "sample rate 0 is not usable"},
        {-44100, 512, "sample rate -44100 is not usable"},
        {std::numeric_limits<double>::infinity(), 512, "sample rate inf is not usable"},
    };
    // A zero block size and each unusable sample rate must come back as an error result with the
    // exact message, the value printed as 0, -44100 or inf.
    for (const auto& c : cases) {
        const auto created = vst3::createRenderInstance(path, c.sampleRate, c.blockSize, 2, 2);
        ASSERT_FALSE(created.ok()) << c.message;
        EXPECT_EQ(created.error(), c.message);
    }
}

// scan and render reach VST3 bundles through their child processes exactly as probe and
// render-worker do in this one.
TEST(Vst3InChild, ScanAndRenderMatchTheInProcessModes) {
    const testing::TempDir temp;
    const std::string& root = temp.path();
    // Copies three bundles into one folder, one of them unusable, so the scan must list failed
    // bundles too.
    std::system(("cp -r '" + fixturePath("effect.vst3") + "' '" + fixturePath("synth.vst3") +
                 "' '" + fixturePath("noaudioclass.vst3") + "' '" + root + "/'")
                    .c_str());
    const auto scan = runHost({"scan", root});
    ASSERT_EQ(scan.exitCode, 0) << scan.err;
    std::string bundles;
    // The names are in sorted order, the order the scan's bundles array must follow.
    for (const char* name : {"effect.vst3", "noaudioclass.vst3", "synth.vst3"}) {
        const auto probe = runHost({"probe", root + "/" + name});
        // substr drops the last character of each probe line, its newline, before the records are
        // joined with commas.
        bundles += (bundles.empty() ? "" : ",") + probe.out.substr(0, probe.out.size() - 1);
    }
    // The scan replies with one line: the probe records in a bundles array, plus the folder it
    // searched.
    EXPECT_EQ(scan.out, R"({"bundles":[)" + bundles + R"(],"searched":[")" + root + "\"]}\n");

    const auto input = distinctSignal(2, 500);
    RenderFiles files("effect.vst3", 2, 2, 500, 128, input);
    // render runs the job through the child process; its reply and samples must equal those of the
    // in-process run.
    const auto render = files.run("render");
    EXPECT_EQ(render.exitCode, 0) << render.err;
    EXPECT_EQ(render.out, renderReply(500, 64));
    EXPECT_EQ(files.output(), input);

    RenderFiles failing("fail-process.vst3", 2, 2, 100, 64, distinctSignal(2, 100));
    // A process failure inside the child surfaces with the same exit code and message as in
    // process.
    const auto failed = failing.run("render");
    EXPECT_EQ(failed.exitCode, 1);
    EXPECT_EQ(failed.err, "the plugin failed while processing: process returned kInternalError\n");
}

} // namespace
} // namespace quorvale
