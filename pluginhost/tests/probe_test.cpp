/*
 * Checks the plug-in host's probe command against the CLAP fixture bundles by comparing its whole
 * output record, and checks that bundles that cannot be used still produce a record. The first
 * test gives each fixture the exact JSON line it must produce, with "$P" for the bundle path. The
 * second builds each expected line with unusableProbeRecord from a format and an error message,
 * and writes its unusable files into a TempDir. The third runs the host directly with runHost and
 * searches its output.
 */
#include "support/host_process.h"

#include <gtest/gtest.h>

namespace quorvale {
namespace {

using testing::fixturePath;
using testing::runHost;

// The whole line each fixture must produce; "$P" stands for the bundle path.
TEST(Probe, DescribesEveryFixtureExactly) {
    // Each case pairs a fixture bundle name, resolved through fixturePath, with the record the
    // probe must print for it; adjacent raw strings join into one line.
    const struct {
        const char* fixture;
        // The records pin down fallbacks. In multi.clap, plugins that fail to instantiate are left
        // out of the list but are named in "error", while "ok" stays true. A plugin without a name
        // or vendor is reported under its id and "Unknown". noports.clap gets one two-channel
        // "Main" port in each direction.
        const char* record;
    } cases[] = {
        {"gain.clap",
         R"x({"path":"$P","format":"clap","ok":true,"crashed":false,"plugins":[{"uid":"clap:$P:org.quorvale.fixture.gain","format":"clap","path":"$P","pluginId":"org.quorvale.fixture.gain","name":"Fixture Gain","vendor":"Quorvale Fixtures","version":"1.2.0","features":["audio-effect","stereo"],"audioInputs":2,"audioOutputs":2,"inputPorts":[{"name":"Main In","channels":2,"isMain":true}],"outputPorts":[{"name":"Main Out","channels":2,"isMain":true}],"isInstrument":false,"latencySamples":0,"params":[{"id":"0","name":"Gain","module":"Main","min":-60.0,"max":12.0,"default":0.0,"stepped":false,"valueText":"0.0 dB","minText":"-60.0 dB","maxText":"12.0 dB","stepLabels":[]},)x"
         R"x({"id":"1","name":"Mode","module":"Main/Character","min":0.0,"max":2.0,"default":0.0,"stepped":true,"valueText":"Clean","minText":"Clean","maxText":"Hot","stepLabels":["Clean","Warm","Hot"]},)x"
         R"x({"id":"7","name":"Trim","module":"","min":-1.0,"max":1.0,"default":0.25,"stepped":false,"valueText":null,"minText":null,"maxText":null,"stepLabels":[]}]}]})x"},
        {"multi.clap",
         R"x({"path":"$P","format":"clap","ok":true,"error":"could not instantiate org.quorvale.fixture.multi.broken: InstantiationFailed; could not instantiate org.quorvale.fixture.multi.orphan: PluginNotFound","crashed":false,"plugins":[{"uid":"clap:$P:org.quorvale.fixture.multi.first","format":"clap","path":"$P","pluginId":"org.quorvale.fixture.multi.first","name":"First","vendor":"Quorvale Fixtures","version":"2.0","features":["audio-effect"],"audioInputs":2,"audioOutputs":2,"inputPorts":[{"name":"Main","channels":2,"isMain":true}],"outputPorts":[{"name":"Main","channels":2,"isMain":true}],"isInstrument":false,"latencySamples":0,"params":[]},)x"
         R"x({"uid":"clap:$P:org.quorvale.fixture.multi.unnamed","format":"clap","path":"$P","pluginId":"org.quorvale.fixture.multi.unnamed","name":"org.quorvale.fixture.multi.unnamed","vendor":"Unknown","version":"","features":[],"audioInputs":2,"audioOutputs":2,"inputPorts":[{"name":"Main","channels":2,"isMain":true}],"outputPorts":[{"name":"Main","channels":2,"isMain":true}],"isInstrument":false,"latencySamples":0,"params":[]},)x"
         R"x({"uid":"clap:$P:org.quorvale.fixture.multi.caf�","format":"clap","path":"$P","pluginId":"org.quorvale.fixture.multi.caf�","name":"Caf� Bleu","vendor":"Fenêtre","version":"1.0","features":[],"audioInputs":2,"audioOutputs":2,"inputPorts":[{"name":"Main","channels":2,"isMain":true}],"outputPorts":[{"name":"Main","channels":2,"isMain":true}],"isInstrument":false,"latencySamples":0,"params":[]}]})x"},
        {"instrument.clap",
         R"x({"path":"$P","format":"clap","ok":true,"crashed":false,"plugins":[{"uid":"clap:$P:org.quorvale.fixture.instrument","format":"clap","path":"$P","pluginId":"org.quorvale.fixture.instrument","name":"Fixture Synth","vendor":"Quorvale Fixtures","version":"0.9.1","features":["instrument","synthesizer"],"audioInputs":2,"audioOutputs":2,"inputPorts":[{"name":"Sidechain","channels":2,"isMain":true}],"outputPorts":[{"name":"Output","channels":2,"isMain":true}],"isInstrument":true,"latencySamples":0,"params":[{"id":"10","name":"Voices","module":"","min":0.0,"max":23.0,"default":7.0,"stepped":true,"valueText":"8","minText":"1","maxText":"24","stepLabels":["1","2","3","4","5","6","7","8","9","10","11","12","13","14","15","16","17","18","19","20","21","22","23","24"]},)x"
         R"x({"id":"11","name":"Octave","module":"","min":0.0,"max":24.0,"default":12.0,"stepped":true,"valueText":"13","minText":"1","maxText":"25","stepLabels":[]},)x"
         R"x({"id":"12","name":"Fixed","module":"","min":3.0,"max":3.0,"default":3.0,"stepped":true,"valueText":"4","minText":"4","maxText":"4","stepLabels":[]}]}]})x"},
        {"noports.clap",
         R"x({"path":"$P","format":"clap","ok":true,"crashed":false,"plugins":[{"uid":"clap:$P:org.quorvale.fixture.noports","format":"clap","path":"$P","pluginId":"org.quorvale.fixture.noports","name":"No Ports","vendor":"Quorvale Fixtures","version":"1.0","features":["audio-effect"],"audioInputs":2,"audioOutputs":2,"inputPorts":[{"name":"Main","channels":2,"isMain":true}],"outputPorts":[{"name":"Main","channels":2,"isMain":true}],"isInstrument":false,"latencySamples":0,"params":[]}]})x"},
        {"badport.clap",
         R"x({"path":"$P","format":"clap","ok":true,"crashed":false,"plugins":[{"uid":"clap:$P:org.quorvale.fixture.badport","format":"clap","path":"$P","pluginId":"org.quorvale.fixture.badport","name":"Bad Port","vendor":"Quorvale Fixtures","version":"1.0","features":["drum-machine"],"audioInputs":0,"audioOutputs":1,"inputPorts":[],"outputPorts":[{"name":"Left Out","channels":1,"isMain":true},)x"
         R"x({"name":"Aux �","channels":2,"isMain":false},)x"
         R"x({"name":"Port 2","channels":0,"isMain":false}],"isInstrument":true,"latencySamples":0,"params":[]}]})x"},
        {"noactivate.clap",
         R"x({"path":"$P","format":"clap","ok":true,"crashed":false,"plugins":[{"uid":"clap:$P:org.quorvale.fixture.noactivate","format":"clap","path":"$P","pluginId":"org.quorvale.fixture.noactivate","name":"No Activate","vendor":"Quorvale Fixtures","version":"1.0","features":["audio-effect"],"audioInputs":2,"audioOutputs":2,"inputPorts":[{"name":"Main","channels":2,"isMain":true}],"outputPorts":[{"name":"Main","channels":2,"isMain":true}],"isInstrument":false,"latencySamples":0,"params":[]}]})x"},
        {"latency.clap",
         R"x({"path":"$P","format":"clap","ok":true,"crashed":false,"plugins":[{"uid":"clap:$P:org.quorvale.fixture.latency","format":"clap","path":"$P","pluginId":"org.quorvale.fixture.latency","name":"Fixture Latency","vendor":"Quorvale Fixtures","version":"1.0","features":["audio-effect","delay"],"audioInputs":2,"audioOutputs":2,"inputPorts":[{"name":"In","channels":2,"isMain":true}],"outputPorts":[{"name":"Out","channels":2,"isMain":true}],"isInstrument":false,"latencySamples":64,"params":[]}]})x"},
    };
    // Other rules these records fix: Voices, with 24 values, gets 24 step labels while Octave,
    // with 25, gets none. audioInputs and audioOutputs match the main ports' channels, so
    // badport.clap, with no inputs and a one-channel main output, reports 0 and 1. latency.clap
    // reports 64 latency samples.
    for (const auto& c : cases)
        testing::expectProbeRecord(fixturePath(c.fixture), c.record);
}

// Each record must contain only the failure. It is reported under the clap format even for a file
// with no extension and for a directory.
TEST(Probe, ReportsUnusableBundlesInsideTheRecord) {
    const testing::TempDir temp;
    const std::string& dir = temp.path();
    // A text file with the bundle extension and one with no extension both fail at loading with
    // "file too short", so the extension does not decide the outcome.
    testing::writeFile(dir + "/notes.clap", "just some text\n");
    testing::writeFile(dir + "/README", "no extension\n");
    // error holds "$P" like the records above, and the bundle path takes its place.
    const struct {
        std::string path;
        std::string error;
    } cases[] = {
        {dir + "/missing.clap",
         "could not load $P: cannot open shared object file: No such file or directory"},
        {dir + "/notes.clap", "could not load $P: file too short"},
        {dir + "/README", "could not load $P: file too short"},
        {dir, "could not load $P: cannot read file data: Is a directory"},
        {fixturePath("noentry.clap"), "could not load $P: the library exports no clap_entry"},
        {fixturePath("nofactory.clap"), "bundle exposes no plugin factory"},
    };
    // noentry.clap fails while loading because it exports no clap_entry. nofactory.clap loads and
    // fails later, which its message shows by lacking the "could not load" prefix.
    for (const auto& c : cases)
        testing::expectProbeRecord(c.path, testing::unusableProbeRecord("clap", c.error));
}

// A bare name could be resolved along the dynamic loader's library search path. The probe must
// instead treat it as a file relative to the working directory, where none exists.
TEST(Probe, RelativePathsAreFilesNotLibrarySearches) {
    // "libc.so.6" without a slash must not find the system's C library.
    const auto run = runHost({"probe", "libc.so.6"});
    // An unloadable bundle is still a successful probe: the failure goes into the record as
    // "ok":false, not into the exit code.
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_NE(run.out.find(R"("ok":false,"error":"could not load libc.so.6: cannot open)"),
              std::string::npos)
        << run.out;
}

} // namespace
} // namespace quorvale
