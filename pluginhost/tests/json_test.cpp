/*
 * Tests the JSON writer and readers behind the host's records: number text, string escaping,
 * strict parsing with positioned errors, the render-job reader with its per-field messages, and
 * the round trip of probe and reply records. Numbers are written as the shortest text that reads
 * back to the same double, always with a fraction or exponent, and non-finite values become null.
 * Parsing rejects duplicate keys at any depth and any trailing text. Record readers name the
 * faulty field by a dotted or indexed path and ignore keys they do not know.
 */
#include "core/json.h"
#include "core/records.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace quorvale {
namespace {

TEST(JsonNumbers, AreShortestRoundTripWithAFractionOrExponent) {
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {1.0, "1.0"},
        {0.25, "0.25"},
        {1e-7, "1e-7"},
        {48000.0, "48000.0"},
        {-0.0, "-0.0"},
        {1e300, "1e300"},
        {1e21, "1e21"},
        {-44100.0, "-44100.0"},
        {0.1, "0.1"},
        {123456789012345680000.0, "1.2345678901234568e20"},
        {5e-324, "5e-324"},
        {0.0001, "0.0001"},
        {0.00001, "1e-5"},
        {9999999999999998.0, "9999999999999998.0"},
        {1e16, "1e16"},
        {std::numeric_limits<double>::quiet_NaN(), "null"},
        {std::numeric_limits<double>::infinity(), "null"},
        {-std::numeric_limits<double>::infinity(), "null"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(json::numberText(c.value), c.text) << c.text;
        // The round trip is checked for finite values only, since "null" does not read back as a
        // number.
        if (std::isfinite(c.value)) {
            EXPECT_EQ(std::strtod(c.text, nullptr), c.value) << c.text;
        }
    }
}

TEST(JsonStrings, EscapeOnlyWhatJsonRequires) {
    const struct {
        std::string text;
        const char* literal;
    } cases[] = {
        {"plain", R"("plain")"},
        {"say \"hi\"", R"("say \"hi\"")"},
        {"C:\\Plugins", R"("C:\\Plugins")"},
        {"a/b", R"("a/b")"},
        {"line\nbreak\ttab\r\b\f", R"("line\nbreak\ttab\r\b\f")"},
        {std::string("nul\0x", 5), R"("nul\u0000x")"},
        {"\x1f\x7f", "\"\\u001f\x7f\""},
        {"Fenêtre ♪ 音", "\"Fenêtre ♪ 音\""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(json::stringLiteral(c.text), c.literal);
}

TEST(JsonParse, RejectsDuplicatesTrailingTextAndBrokenSyntax) {
    const struct {
        const char* text;
        const char* messagePart; // null: must parse
    } cases[] = {
        {R"({"a":1,"b":2})", nullptr},
        {"  \n{\"a\":[1,2]}\r\n\t ", nullptr},
        {R"({"a":{"x":1},"b":{"x":2}})", nullptr},
        {R"({"a":1,"a":2})", R"(duplicate key "a")"},
        {R"({"outer":{"k":1,"k":1}})", R"(duplicate key "k")"},
        {R"({"a":1} x)", "expected end of input"},
        {"{\"a\":1}\n{}", "line 2, column 1"},
        {"", "unexpected end of input"},
        {"{\"a\":\n  tru}", "line 2"},
    };
    for (const auto& c : cases) {
        const auto parsed = json::parse(c.text);
        if (!c.messagePart) {
            EXPECT_TRUE(parsed.ok()) << c.text << ": " << (parsed.ok() ? "" : parsed.error());
            continue;
        }
        ASSERT_FALSE(parsed.ok()) << c.text;
        EXPECT_NE(parsed.error().find(c.messagePart), std::string::npos) << parsed.error();
        // Messages must not expose the underlying library's exception name.
        EXPECT_EQ(parsed.error().find("json.exception"), std::string::npos) << parsed.error();
    }
}

// One job that uses every field: frames at the unsigned 64-bit maximum, parameter keys that are
// not plain numbers, a null parameter value, a note without a channel, and an unknown key
// "addedLater" that the reader must ignore.
constexpr const char* fullJob =
    R"({"path":"/p/gain.clap","pluginId":"gain","inputFile":"/tmp/in.raw","outputFile":"/tmp/out.raw",)"
    R"("sampleRate":48000,"inChannels":2,"outChannels":1,"frames":18446744073709551615,"blockSize":512,)"
    R"("params":{"7":0.5,"+1":-3,"x":null},"tailFrames":96000,)"
    R"("notes":[{"key":60,"velocity":0.8,"startFrame":0,"lengthFrames":100,"channel":3},)"
    R"({"key":64,"velocity":1,"startFrame":10,"lengthFrames":0}],"addedLater":{"any":[1]}})";

TEST(RenderJobReader, ReadsEveryFieldAndDefaults) {
    const auto job = readRenderJob(fullJob);
    ASSERT_TRUE(job.ok()) << job.error();
    EXPECT_EQ(job->path, "/p/gain.clap");
    EXPECT_EQ(job->pluginId, "gain");
    EXPECT_EQ(job->inputFile, "/tmp/in.raw");
    EXPECT_EQ(job->outputFile, "/tmp/out.raw");
    EXPECT_EQ(job->sampleRate, 48000.0);
    EXPECT_EQ(job->inChannels, 2u);
    EXPECT_EQ(job->outChannels, 1u);
    EXPECT_EQ(job->frames, std::numeric_limits<std::uint64_t>::max());
    EXPECT_EQ(job->blockSize, 512u);
    ASSERT_EQ(job->params.size(), 3u);
    // Parameters are kept in byte order of their keys, so "+1" (0x2B) comes before "7" (0x37) and
    // "x".
    EXPECT_EQ(job->params.begin()->first, "+1"); // byte order
    EXPECT_EQ(job->params.at("7"), 0.5);
    // A null parameter value is read as NaN.
    EXPECT_TRUE(std::isnan(job->params.at("x")));
    EXPECT_EQ(job->tailFrames, 96000u);
    ASSERT_EQ(job->notes.size(), 2u);
    EXPECT_EQ(job->notes[0].channel, 3);
    EXPECT_EQ(job->notes[1].key, 64);
    EXPECT_EQ(job->notes[1].velocity, 1.0);
    EXPECT_EQ(job->notes[1].channel, 0) << "a note without channel plays on channel 0";

    // params, tailFrames and notes are optional and default to empty or zero. A fractional sample
    // rate and zero input channels are accepted.
    const auto minimal = readRenderJob(
        R"({"path":"a","pluginId":"b","inputFile":"c","outputFile":"d","sampleRate":1.5,)"
        R"("inChannels":0,"outChannels":1,"frames":0,"blockSize":1})");
    ASSERT_TRUE(minimal.ok()) << minimal.error();
    EXPECT_TRUE(minimal->params.empty());
    EXPECT_EQ(minimal->tailFrames, 0u);
    EXPECT_TRUE(minimal->notes.empty());
}

// Each case fixes the exact message. Integers must fit their width (4294967296 is one past the
// 32-bit range, and -1 is negative). A fraction or a quoted number is a type error. Nested fields
// are named as "notes[0].key" or "params.1". A duplicate "frames" is reported ahead of its
// out-of-range value.
TEST(RenderJobReader, NamesWhatIsWrong) {
    const std::string base =
        R"("path":"a","pluginId":"b","inputFile":"c","outputFile":"d","sampleRate":48000,)"
        R"("inChannels":2,"outChannels":2,"frames":10)";
    const struct {
        std::string text;
        const char* message;
    } cases[] = {
        {"{" + base + "}", R"(missing key "blockSize")"},
        {"{" + base + R"(,"blockSize":4294967296})",
         R"("blockSize" is out of range for an unsigned 32-bit integer)"},
        {"{" + base + R"(,"blockSize":-1})",
         R"("blockSize" is out of range for an unsigned 32-bit integer)"},
        {"{" + base + R"(,"blockSize":512.0})",
         R"("blockSize" must be an unsigned 32-bit integer)"},
        {"{" + base + R"(,"blockSize":"512"})",
         R"("blockSize" must be an unsigned 32-bit integer)"},
        {"{" + base + R"(,"blockSize":1,"frames":18446744073709551616})",
         R"(duplicate key "frames")"},
        {R"({"path":"a","pluginId":"b","inputFile":"c","outputFile":"d","sampleRate":48000,)"
         R"("inChannels":2,"outChannels":2,"frames":18446744073709551616,"blockSize":1})",
         R"("frames" must be an unsigned 64-bit integer)"},
        {"{" + base + R"(,"blockSize":1,"notes":[{"velocity":1,"startFrame":0,"lengthFrames":1}]})",
         R"(missing key "notes[0].key")"},
        {"{" + base +
             R"(,"blockSize":1,"notes":[{"key":65536,"velocity":1,"startFrame":0,"lengthFrames":1}]})",
         R"("notes[0].key" is out of range for an unsigned 16-bit integer)"},
        {"{" + base + R"(,"blockSize":1,"params":{"1":"loud"}})", R"("params.1" must be a number)"},
        {"{" + base + R"(,"blockSize":1,"params":[]})", R"("params" must be an object)"},
        {R"({"path":7})", R"("path" must be text)"},
        {"[]", "the record must be a JSON object"},
    };
    for (const auto& c : cases) {
        const auto job = readRenderJob(c.text);
        ASSERT_FALSE(job.ok()) << c.text;
        EXPECT_EQ(job.error(), c.message) << c.text;
    }
}

// ParamInfo's infinite max is written as null and its unset default as 0.0. The "error" key is
// written only when an error is set, between "ok" and "crashed". "crashed" is required when
// reading.
TEST(BundleProbeRecord, RoundTripsAndOmitsAnAbsentError) {
    BundleProbe probe;
    probe.path = "/plugins/x.clap";
    probe.format = "clap";
    probe.ok = true;
    PluginInfo plugin;
    plugin.uid = "clap:/plugins/x.clap:x";
    plugin.format = "clap";
    plugin.path = probe.path;
    plugin.pluginId = "x";
    plugin.name = "X";
    plugin.vendor = "Unknown";
    plugin.features = {"audio-effect"};
    plugin.audioInputs = 2;
    plugin.inputPorts = {{"Main", 2, true}};
    ParamInfo param;
    param.id = "4";
    param.min = -1;
    param.max = std::numeric_limits<double>::infinity();
    param.valueText = "0 dB";
    param.stepLabels = {"a", "b"};
    plugin.params = {param};
    probe.plugins = {plugin};

    const std::string text = toJson(probe);
    EXPECT_EQ(text.find("\"error\""), std::string::npos);
    EXPECT_NE(text.find(R"("max":null,"default":0.0)"), std::string::npos) << text;
    const auto read = readBundleProbe(text);
    ASSERT_TRUE(read.ok()) << read.error();
    // Writing the read record must reproduce the first text byte for byte, so field order, number
    // text and the null max all survive the round trip.
    EXPECT_EQ(toJson(read.value()), text);

    probe.error = "one; two";
    probe.ok = false;
    const std::string withError = toJson(probe);
    EXPECT_NE(withError.find(R"("ok":false,"error":"one; two","crashed":false)"),
              std::string::npos);
    EXPECT_EQ(toJson(readBundleProbe(withError).value()), withError);

    EXPECT_EQ(readBundleProbe(R"({"path":"p","format":"clap","ok":true,"plugins":[]})").error(),
              R"(missing key "crashed")");
}

// Output has no spaces and keys follow the record's field order. failedProbe fills in the error
// and crash flag, sets ok to false, leaves plugins empty and takes "vst3" from ".VST3" regardless
// of case.
TEST(ReplyRecords, AreCompactWithKeysInOrder) {
    EXPECT_EQ(toJson(RenderReply{1064, 64}), R"({"framesWritten":1064,"latencySamples":64})");
    ScanReply scan;
    scan.searched = {"/a", "/b c"};
    scan.bundles.push_back(failedProbe("/a/Thing.VST3", "broke", true));
    EXPECT_EQ(toJson(scan),
              R"({"bundles":[{"path":"/a/Thing.VST3","format":"vst3","ok":false,"error":"broke",)"
              R"("crashed":true,"plugins":[]}],"searched":["/a","/b c"]})");
}

} // namespace
} // namespace quorvale
