/*
 * Runs the plug-in host's render-worker command end to end against fixture plug-ins. Each test
 * checks the raw float output file, the one-line reply on standard output, the error line, the
 * exit code and the call log each fixture writes. jobFor builds the JSON job. runRender writes the
 * input audio, runs the host with the fixture log pointed into a temporary folder, then splits
 * that log into lines and per-call frame counts before it removes the folder. The tests then
 * inspect the resulting RenderRun for latency compensation, channel mapping, parameter and note
 * placement, tails, empty renders, failures and absurd sizes.
 */
#include "support/host_process.h"
#include "support/render_support.h"

#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sstream>

namespace quorvale {
namespace {

using Job = nlohmann::ordered_json;
using testing::bytesOf;
using testing::distinctSignal;
using testing::fixturePath;
using testing::renderReply;
using testing::samplesOf;

// Everything one render leaves behind. output and log come back empty when the host wrote no
// output file or the fixture kept no log, because readFile then yields no bytes.
struct RenderRun {
    testing::HostRun host;
    std::vector<float> output;
    std::vector<std::string> log; // the fixture's record of the host's calls
    // The frame count of each process call, in order, taken from the number after "process " in
    // the log: "process 40 in=1 out=1" gives 40.
    std::vector<std::uint32_t> processCalls;
};

// Builds a job at 48000 Hz with equal input and output channel counts and empty file names, which
// runRender fills in. ordered_json keeps keys in the order written, which the params test relies
// on.
Job jobFor(const std::string& fixture, const std::string& pluginId, std::uint32_t channels,
           std::uint64_t frames, std::uint32_t blockSize) {
    return Job{{"path", fixturePath(fixture)},
               {"pluginId", pluginId},
               {"inputFile", ""},
               {"outputFile", ""},
               {"sampleRate", 48000},
               {"inChannels", channels},
               {"outChannels", channels},
               {"frames", frames},
               {"blockSize", blockSize}};
}

// Job for the gain fixture, used wherever a test needs a plug-in that passes audio through.
Job gainJob(std::uint32_t channels, std::uint64_t frames, std::uint32_t blockSize) {
    return jobFor("gain.clap", "org.quorvale.fixture.gain", channels, frames, blockSize);
}

// Writes the input, fills in the file names the job leaves empty, and runs render-worker.
RenderRun runRender(Job job, const std::vector<float>& input) {
    const std::string dir = testing::makeTempDir();
    // A test that sets its own inputFile or outputFile keeps it; that is how the failure cases aim
    // the host at missing folders. in.raw is written either way.
    if (job["inputFile"] == "") job["inputFile"] = dir + "/in.raw";
    if (job["outputFile"] == "") job["outputFile"] = dir + "/out.raw";
    testing::writeFile(dir + "/in.raw", bytesOf(input));
    RenderRun run;
    run.host =
        testing::runHost({"render-worker"}, job.dump(), {"QUORVALE_FIXTURE_LOG=" + dir + "/log"});
    // Reads the job's output path rather than dir, so an overridden output file is the one read
    // back; a file never written gives no samples.
    run.output = samplesOf(testing::readFile(job["outputFile"].get<std::string>()));
    std::istringstream log(testing::readFile(dir + "/log"));
    for (std::string line; std::getline(log, line);) {
        run.log.push_back(line);
        // rfind at position 0 tests only for the prefix, and stoul stops at the space after the
        // number.
        if (line.rfind("process ", 0) == 0) run.processCalls.push_back(std::stoul(line.substr(8)));
    }
    std::system(("rm -rf '" + dir + "'").c_str());
    return run;
}

// Renders 1000 frames through the latency fixture, whose reply reports 64 samples of latency. The
// host must feed 1064 frames in blocks no larger than blockSize and drop the first 64 output
// frames, so the output equals the input sample for sample.
TEST(Render, CompensatesLatencySampleExactly) {
    const std::uint32_t frames = 1000;
    const auto input = distinctSignal(2, frames);
    // 1 makes 1064 single-frame calls, 63, 64 and 65 sit around the latency length, and 4096
    // covers all 1064 frames in one call.
    for (const std::uint32_t blockSize : {512u, 1u, 7u, 63u, 64u, 65u, 4096u}) {
        const auto run = runRender(
            jobFor("latency.clap", "org.quorvale.fixture.latency", 2, frames, blockSize), input);
        // ASSERT stops at the first block size whose render failed and prints the host's error
        // text with it.
        ASSERT_EQ(run.host.exitCode, 0) << blockSize << ": " << run.host.err;
        EXPECT_EQ(run.host.out, renderReply(frames, 64)) << blockSize;
        EXPECT_EQ(run.output, input) << "null test, blockSize " << blockSize;
        std::uint64_t processed = 0;
        for (const auto call : run.processCalls) {
            EXPECT_LE(call, blockSize);
            processed += call;
        }
        EXPECT_EQ(processed, frames + 64) << blockSize;
        // The first log line shows the sample rate and the job's block size the plug-in was
        // activated with.
        EXPECT_EQ(run.log.front(), "activate 48000 1 " + std::to_string(blockSize));
    }
    const auto run =
        runRender(jobFor("latency.clap", "org.quorvale.fixture.latency", 2, frames, 512), input);
    // With blocks of 512 the 1064 frames split as 512 + 512 + 40, and the full log shows exactly
    // one start and one stop around them.
    EXPECT_EQ(run.processCalls, (std::vector<std::uint32_t>{512, 512, 40}));
    EXPECT_EQ(run.log,
              (std::vector<std::string>{"activate 48000 1 512", "start", "process 512 in=1 out=1",
                                        "process 512 in=1 out=1", "process 40 in=1 out=1", "stop",
                                        "deactivate", "destroy"}));
}

// Checks how file channels reach the plug-in's main ports and back. Surplus input channels are
// dropped, and output channels with no matching port channel or input are written as zeros; -1 in
// sources marks such a channel.
TEST(Render, MapsFileChannelsOntoTheMainPorts) {
    const std::uint32_t frames = 300;
    const struct {
        const char* fixture;
        const char* id;
        std::uint32_t inChannels;
        std::uint32_t outChannels;
        std::vector<int> sources; // per output channel: the input channel it carries, or -1
    } cases[] = {
        // the gain fixture has stereo main ports and passes audio unchanged at 0 dB
        {"gain.clap", "org.quorvale.fixture.gain", 1, 2, {0, -1}},
        {"gain.clap", "org.quorvale.fixture.gain", 2, 1, {0}},
        {"gain.clap", "org.quorvale.fixture.gain", 3, 3, {0, 1, -1}},
        {"gain.clap", "org.quorvale.fixture.gain", 2, 0, {}},
        {"gain.clap", "org.quorvale.fixture.gain", 0, 2, {-1, -1}},
        // without the audio-ports extension the ports take the job's channel counts
        {"noports.clap", "org.quorvale.fixture.noports", 1, 3, {0, -1, -1}},
        {"noports.clap", "org.quorvale.fixture.noports", 3, 2, {0, 1}},
    };
    for (const auto& c : cases) {
        const auto input = distinctSignal(c.inChannels, frames);
        Job job = jobFor(c.fixture, c.id, c.inChannels, frames, 128);
        job["outChannels"] = c.outChannels;
        const auto run = runRender(job, input);
        const std::string label = std::string(c.fixture) + " " + std::to_string(c.inChannels) +
                                  "->" + std::to_string(c.outChannels);
        ASSERT_EQ(run.host.exitCode, 0) << label << ": " << run.host.err;
        EXPECT_EQ(run.host.out, renderReply(frames, 0)) << label;
        // Output is interleaved frame by frame. For 3->3 on the stereo gain fixture, frame j
        // becomes in[3j], in[3j+1], 0.
        std::vector<float> expected;
        for (std::uint32_t j = 0; j < frames; ++j)
            for (const int source : c.sources)
                expected.push_back(source < 0 ? 0.0f : input[j * c.inChannels + source]);
        EXPECT_EQ(run.output, expected) << label;
    }
}

// Of the eight entries, only "+7" and "0" reach the plug-in. "-7", "7.0", "" and "4294967296" are
// not plain 32-bit decimals, and neither 4294967295 nor the null value is sent. Both events come
// at time 0 in the first call, after its process line and in key order. The second call, of 100 -
// 64 = 36 frames, gets none.
TEST(Render, SendsParameterValuesOnTheFirstBlockOnly) {
    const std::uint32_t frames = 100;
    const auto input = distinctSignal(2, frames);
    Job job = gainJob(2, frames, 64);
    job["params"] = {{"+7", 0.5},       {"-7", 1},         {"7.0", 1},  {"", 1},
                     {"4294967296", 1}, {"4294967295", 1}, {"0", -100}, {"1", nullptr}};
    const auto run = runRender(job, input);
    ASSERT_EQ(run.host.exitCode, 0) << run.host.err;
    EXPECT_EQ(run.log, (std::vector<std::string>{
                           "activate 48000 1 64", "start", "process 64 in=1 out=1",
                           "param time=0 id=7 value=0.5 note=-1 port=-1 channel=-1 key=-1",
                           "param time=0 id=0 value=-100 note=-1 port=-1 channel=-1 key=-1",
                           "process 36 in=1 out=1", "stop", "deactivate", "destroy"}));
    // The plain value reaches the plug-in unclamped: -100 dB although its range ends at -60.
    const float gain = static_cast<float>(std::pow(10.0, -100.0 / 20.0));
    ASSERT_EQ(run.output.size(), input.size());
    // The gain is 10^(-100/20) = 1e-5 as a float, and every output sample must equal the input
    // times it exactly.
    for (std::size_t i = 0; i < input.size(); ++i)
        ASSERT_EQ(run.output[i], input[i] * gain) << i;
}

// Twelve frames in blocks of 4 start at frames 0, 4 and 8, so an event at frame f lands in block f
// / 4 at time f % 4. Key 60 turns on at frame 2, block 0 time 2, and off at 2 + 4 = 6, block 1
// time 2. Velocities are clamped into 0..1, so 2.0 becomes 1 and -1 becomes 0. Ids are the note's
// index. An event at frame 12 or later is never sent, which is why key 65 and the off of key 64
// are absent.
TEST(Render, PlacesNoteEventsInsideTheirBlocks) {
    Job job = jobFor("instrument.clap", "org.quorvale.fixture.instrument", 0, 12, 4);
    job["outChannels"] = 2;
    job["notes"] = Job::array({
        {{"key", 60}, {"velocity", 0.5}, {"startFrame", 2}, {"lengthFrames", 4}},
        {{"key", 62}, {"velocity", 2.0}, {"startFrame", 6}, {"lengthFrames", 0}},
        {{"key", 64}, {"velocity", -1}, {"startFrame", 10}, {"lengthFrames", 1000}},
        {{"key", 65}, {"velocity", 1}, {"startFrame", 100}, {"lengthFrames", 1}},
        {{"key", 67}, {"velocity", 0.25}, {"startFrame", 4}, {"lengthFrames", 4}, {"channel", 20}},
    });
    const auto run = runRender(job, {});
    ASSERT_EQ(run.host.exitCode, 0) << run.host.err;
    EXPECT_EQ(run.host.out, renderReply(12, 0));
    // Events within a block are in time order. At time 2 of block 1 the on of key 62 precedes both
    // offs, and each off repeats its note's clamped velocity.
    EXPECT_EQ(run.log, (std::vector<std::string>{
                           "activate 48000 1 4",
                           "start",
                           "process 4 in=1 out=1",
                           "on time=2 id=0 port=0 channel=0 key=60 velocity=0.5",
                           "process 4 in=1 out=1",
                           "on time=0 id=4 port=0 channel=20 key=67 velocity=0.25",
                           "on time=2 id=1 port=0 channel=0 key=62 velocity=1",
                           "off time=2 id=0 port=0 channel=0 key=60 velocity=0.5",
                           "off time=2 id=1 port=0 channel=0 key=62 velocity=1",
                           "process 4 in=1 out=1",
                           "off time=0 id=4 port=0 channel=20 key=67 velocity=0.25",
                           "on time=2 id=2 port=0 channel=0 key=64 velocity=0",
                           "stop",
                           "deactivate",
                           "destroy",
                       }));
    // The instrument writes the sum of held keys left and of their velocities right.
    const std::vector<float> expected{0,  0,    0,  0,    60, 0.5, 60, 0.5, 127, 0.75, 127, 0.75,
                                      67, 0.25, 67, 0.25, 0,  0,   0,  0,   64,  0,    64,  0};
    // Frames 4-5 hold 60 + 67 = 127 and 0.5 + 0.25 = 0.75. Key 62 adds nothing because it is
    // released on the frame it starts, and key 64 adds its key with velocity 0.
    EXPECT_EQ(run.output, expected);
}

// With zero frames and no input, tailFrames alone sets the length: 48000 frames are written. The
// single output channel holds the key sum, 60 while key 60 is held from frame 100 to 1099.
TEST(Render, RendersTheTailOfAnInstrumentWithoutInput) {
    Job job = jobFor("instrument.clap", "org.quorvale.fixture.instrument", 0, 0, 512);
    job["outChannels"] = 1;
    job["tailFrames"] = 48000;
    job["notes"] =
        Job::array({{{"key", 60}, {"velocity", 1}, {"startFrame", 100}, {"lengthFrames", 1000}}});
    const auto run = runRender(job, {});
    ASSERT_EQ(run.host.exitCode, 0) << run.host.err;
    EXPECT_EQ(run.host.out, renderReply(48000, 0));
    ASSERT_EQ(run.output.size(), 48000u);
    for (std::size_t j = 0; j < run.output.size(); ++j)
        ASSERT_EQ(run.output[j], j >= 100 && j < 1100 ? 60.0f : 0.0f) << j;
}

// A zero-length render still creates and destroys the plug-in but never calls process, and its
// empty output file reads back as no samples.
TEST(Render, ZeroFramesMakeNoProcessCallAndAnEmptyFile) {
    const auto run = runRender(gainJob(2, 0, 512), {});
    ASSERT_EQ(run.host.exitCode, 0) << run.host.err;
    EXPECT_EQ(run.host.out, renderReply(0, 0));
    EXPECT_TRUE(run.processCalls.empty());
    EXPECT_TRUE(run.output.empty());
    EXPECT_EQ(run.log.back(), "destroy");
}

// Each failure must leave exit code 1, nothing on standard output and exactly its message plus a
// newline on standard error. The log tail shows which teardown calls the host still made: after a
// refused activation only destroy, and after a refused start deactivate and destroy but no stop.
// An empty tail means validation failed before any plug-in was created, so the whole log must be
// empty.
TEST(Render, FailsWithOneLineAndFinishesThePlugin) {
    const auto input = distinctSignal(2, 1000);
    const std::string missing = "/nonexistent-quorvale/in.raw";
    const struct {
        const char* label;
        Job job;
        std::string message;
        std::vector<std::string> logTail; // the last calls the plug-in saw
    } cases[] = {
        {"block size 0",
         [] {
             auto j = gainJob(2, 1000, 0);
             return j;
         }(),
         "blockSize must be greater than zero",
         {}},
        {"no channels",
         [] {
             auto j = gainJob(0, 1000, 64);
             return j;
         }(),
         "a render needs at least one channel",
         {}},
        {"rate 0",
         [] {
             auto j = gainJob(2, 1000, 64);
             j["sampleRate"] = 0;
             return j;
         }(),
         "sampleRate 0 is not a usable rate",
         {}},
        {"negative rate",
         [] {
             auto j = gainJob(2, 1000, 64);
             j["sampleRate"] = -44100;
             return j;
         }(),
         "sampleRate -44100 is not a usable rate",
         {}},
        {"missing input",
         [&] {
             // The missing input is noticed after activation but before start, so its tail holds
             // no start or stop.
             auto j = gainJob(2, 1000, 64);
             j["inputFile"] = missing;
             return j;
         }(),
         "cannot read " + missing + ": No such file or directory",
         {"activate 48000 1 64", "deactivate", "destroy"}},
        {"unwritable output",
         [] {
             auto j = gainJob(2, 1000, 64);
             j["outputFile"] = "/nonexistent-quorvale/out.raw";
             return j;
         }(),
         "cannot write /nonexistent-quorvale/out.raw: No such file or directory",
         {"deactivate", "destroy"}},
        {"short input",
         gainJob(2, 1001, 100),
         "the input audio ended early: failed to fill whole buffer",
         {"stop", "deactivate", "destroy"}},
        {"unknown id",
         jobFor("gain.clap", "nope", 2, 10, 64),
         "bundle does not contain plugin id nope",
         {}},
        {"missing bundle",
         jobFor("absent.clap", "x", 2, 10, 64),
         "could not load " + fixturePath("absent.clap") +
             ": cannot open shared object file: No such file or directory",
         {}},
        {"process error",
         jobFor("processerror.clap", "org.quorvale.fixture.processerror", 2, 10, 64),
         "the plugin failed while processing: ProcessingFailed",
         {"stop", "deactivate", "destroy"}},
        {"refused start",
         jobFor("nostart.clap", "org.quorvale.fixture.nostart", 2, 10, 64),
         "the plugin refused to start processing: StartProcessingFailed",
         {"start", "deactivate", "destroy"}},
        {"refused activation",
         jobFor("noactivate.clap", "org.quorvale.fixture.noactivate", 2, 10, 64),
         "the plugin refused to activate: PluginActivationFailed",
         {"activate 48000 1 64", "destroy"}},
    };
    // In the short-input case, 1001 frames in blocks of 100 need an eleventh block of one frame.
    // The input holds only 1000 frames, so the failure comes after processing started and the host
    // still stops the plug-in.
    for (const auto& c : cases) {
        const auto run = runRender(c.job, input);
        EXPECT_EQ(run.host.exitCode, 1) << c.label;
        EXPECT_EQ(run.host.out, "") << c.label;
        EXPECT_EQ(run.host.err, c.message + "\n") << c.label;
        // Guards the slice below: subtracting a tail longer than the log from log.end() would
        // point before begin.
        ASSERT_GE(run.log.size(), c.logTail.size()) << c.label;
        EXPECT_EQ(std::vector<std::string>(run.log.end() - c.logTail.size(), run.log.end()),
                  c.logTail)
            << c.label;
        if (c.logTail.empty()) {
            EXPECT_TRUE(run.log.empty()) << c.label << ": the plug-in must not have been created";
        }
    }
}

// 450 frames in blocks of 100 give 400 frames, or 800 samples, before the fifth block asks for 100
// frames while only 50 remain. The host reports the error but leaves those 800 samples in the
// file.
TEST(Render, KeepsWhatWasWrittenBeforeTheInputEnded) {
    const auto input = distinctSignal(2, 450);
    const auto run = runRender(gainJob(2, 1000, 100), input);
    EXPECT_EQ(run.host.err, "the input audio ended early: failed to fill whole buffer\n");
    // Four whole blocks were rendered before the fifth could not be read.
    EXPECT_EQ(run.output, std::vector<float>(input.begin(), input.begin() + 2 * 400));
}

// A block of 4294967295 frames may or may not be allocatable, so both outcomes pass. A render of
// 18446744073709551615 frames with 8 input frames must end with the short-input message once two
// blocks of 4 have used up the input.
TEST(Render, RefusesAbsurdSizesWithoutDying) {
    const auto input = distinctSignal(2, 8);
    const auto hugeBlock = runRender(gainJob(2, 8, 4294967295u), input);
    // Either the allocator refuses the buffers or it hands out untouched pages; never a crash.
    if (hugeBlock.host.exitCode == 0) {
        EXPECT_EQ(hugeBlock.output, input);
    } else {
        EXPECT_EQ(hugeBlock.host.exitCode, 1);
        // rfind at 0 checks only that the message starts with "cannot allocate ".
        EXPECT_EQ(hugeBlock.host.err.rfind("cannot allocate ", 0), 0u) << hugeBlock.host.err;
    }
    const auto hugeFrames = runRender(gainJob(2, 18446744073709551615ull, 4), input);
    EXPECT_EQ(hugeFrames.host.exitCode, 1);
    EXPECT_EQ(hugeFrames.host.err, "the input audio ended early: failed to fill whole buffer\n");
}

} // namespace
} // namespace quorvale
