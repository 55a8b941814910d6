// probe of VST3 bundles: the whole record of each fixture, and every way a bundle can be unusable.
#include "support/host_process.h"

#include <gtest/gtest.h>

namespace quorvale {
namespace {

using testing::fixturePath;
using testing::runHost;

// The whole line each fixture must produce; "$P" stands for the bundle path.
TEST(Vst3Probe, DescribesEveryFixtureExactly) {
    // Each case pairs a fixture bundle name with the one exact line its probe must print.
    const struct {
        const char* fixture;
        // In the synth record, Voices spans 1 to 25 in 24 steps, so its value text 8 sits at (8 −
        // 1) / 24 = 0.2916666666666667; Octave spans −12 to 13 in 25 steps, so 0 sits at 12 / 25 =
        // 0.48.
        const char* record;
    } cases
        [] =
            {
                // Wide name preferred, narrow version when the wide one is empty, the controller
                // class
                // listed first skipped, texts only through the connected controller, default
                // clamped.
                {"effect.vst3",
                 R"x({"path":"$P","format":"vst3","ok":true,"crashed":false,"plugins":[{"uid":"vst3:$P:1A2B3C4D5E6F708192A3B4C5D6E7F809","format":"vst3","path":"$P","pluginId":"1A2B3C4D5E6F708192A3B4C5D6E7F809","name":"Fixture Délai","vendor":"Quorvale Fixtures","version":"1.0.0","features":["fx","delay"],"audioInputs":2,"audioOutputs":2,"inputPorts":[{"name":"Main In","channels":2,"isMain":true}],"outputPorts":[{"name":"Main Out","channels":2,"isMain":true}],"isInstrument":false,"latencySamples":64,"params":[)x"
                 R"x({"id":"0","name":"Gain","module":"","min":0.0,"max":1.0,"default":0.5,"stepped":false,"valueText":"0.0 dB","minText":"-inf dB","maxText":"6.0 dB","stepLabels":[]},)x"
                 R"x({"id":"1","name":"Mode","module":"","min":0.0,"max":1.0,"default":0.0,"stepped":true,"valueText":"Clean","minText":"Clean","maxText":"Hot","stepLabels":["Clean","Warm","Hot"]},)x"
                 R"x({"id":"7","name":"Trim","module":"","min":0.0,"max":1.0,"default":1.0,"stepped":false,"valueText":null,"minText":null,"maxText":null,"stepLabels":[]}]}]})x"},
                // A single component; an instrument by its sub-categories although it has an input;
                // 24 steps give 25 labels, 25 steps none, one empty label none.
                {"synth.vst3",
                 R"x({"path":"$P","format":"vst3","ok":true,"crashed":false,"plugins":[{"uid":"vst3:$P:A0A1A2A3B0B1B2B3C0C1C2C3D0D1D2D3","format":"vst3","path":"$P","pluginId":"A0A1A2A3B0B1B2B3C0C1C2C3D0D1D2D3","name":"Fixture Synth","vendor":"Quorvale Fixtures","version":"0.9.1","features":["instrument","synth","poly"],"audioInputs":2,"audioOutputs":2,"inputPorts":[{"name":"Main In","channels":2,"isMain":true}],"outputPorts":[{"name":"Main Out","channels":2,"isMain":true},{"name":"Out 2","channels":1,"isMain":false}],"isInstrument":true,"latencySamples":0,"params":[)x"
                 R"x({"id":"10","name":"Voices","module":"","min":0.0,"max":1.0,"default":0.2916666666666667,"stepped":true,"valueText":"8","minText":"1","maxText":"25","stepLabels":["1","2","3","4","5","6","7","8","9","10","11","12","13","14","15","16","17","18","19","20","21","22","23","24","25"]},)x"
                 R"x({"id":"11","name":"Octave","module":"","min":0.0,"max":1.0,"default":0.48,"stepped":true,"valueText":"0","minText":"-12","maxText":"13","stepLabels":[]},)x"
                 R"x({"id":"12","name":"Shape","module":"","min":0.0,"max":1.0,"default":0.0,"stepped":true,"valueText":"Sine","minText":"Sine","maxText":"Square","stepLabels":[]}]}]})x"},
                // Unreadable arrangements, the first factory version only, no controller.
                {"nobuses.vst3",
                 R"x({"path":"$P","format":"vst3","ok":true,"crashed":false,"plugins":[{"uid":"vst3:$P:00000001000000020000000300000004","format":"vst3","path":"$P","pluginId":"00000001000000020000000300000004","name":"No Buses","vendor":"Quorvale Fixtures","version":"","features":[],"audioInputs":2,"audioOutputs":2,"inputPorts":[{"name":"Main","channels":2,"isMain":true}],"outputPorts":[{"name":"Main","channels":2,"isMain":true}],"isInstrument":false,"latencySamples":0,"params":[]}]})x"},
                // Describing does not start processing, so a plug-in that refuses to is still
                // usable.
                {"fail-setprocessing.vst3", R"x({"path":"$P","format":"vst3","ok":true,"crashed":false,"plugins":[{"uid":"vst3:$P:FA11FA11000000000000000000000001","format":"vst3","path":"$P","pluginId":"FA11FA11000000000000000000000001","name":"Failing","vendor":"Quorvale Fixtures","version":"1.0","features":["fx"],"audioInputs":2,"audioOutputs":2,"inputPorts":[{"name":"Main In","channels":2,"isMain":true}],"outputPorts":[{"name":"Main Out","channels":2,"isMain":true}],"isInstrument":false,"latencySamples":0,"params":[]}]})x"},
            };
    // expectProbeRecord is given the fixture's full path next to the expected record, which writes
    // that path as $P.
    for (const auto& c : cases)
        testing::expectProbeRecord(fixturePath(c.fixture), c.record);
}

// Failures before an audio class is reached read "could not load". A plug-in call that returns an
// error code reads "could not open", with the call and its result named.
TEST(Vst3Probe, ReportsUnusableBundlesInsideTheRecord) {
    const testing::TempDir temp;
    const std::string& dir = temp.path();
    // A plain text file with a bundle's extension, which the loader rejects as too short;
    // missing.vst3, by contrast, is never created at all.
    testing::writeFile(dir + "/notes.vst3", "just some text\n");
    // path is where the probe looks; error is the expected message, with $P marking that path.
    const struct {
        std::string path;
        std::string error;
    } cases[] = {
        {dir + "/missing.vst3",
         "could not load $P: cannot open shared object file: No such file or directory"},
        {dir + "/notes.vst3", "could not load $P: file too short"},
        {fixturePath("nolibrary.vst3"),
         "could not load $P: the bundle has no library at Contents/x86_64-linux/nolibrary.so"},
        {fixturePath("nofactory.vst3"),
         "could not load $P: the library exports no GetPluginFactory"},
        {fixturePath("noaudioclass.vst3"),
         "could not load $P: the factory has no Audio Module Class"},
        {fixturePath("fail-initialize.vst3"),
         "could not open $P: initialize returned kResultFalse"},
        {fixturePath("fail-canprocesssamplesize.vst3"),
         "could not open $P: canProcessSampleSize(32-bit) returned kResultFalse"},
        {fixturePath("fail-setupprocessing.vst3"),
         "could not open $P: setupProcessing returned kInvalidArgument"},
        {fixturePath("fail-setactive.vst3"),
         "could not open $P: setActive returned kInternalError"},
    };
    // unusableProbeRecord wraps the error in the record a failed probe prints for the vst3 format,
    // and expectProbeRecord checks the probe's output against it.
    for (const auto& c : cases)
        testing::expectProbeRecord(c.path, testing::unusableProbeRecord("vst3", c.error));
}

// The extension picks the format in any letter case; the library is named after the folder.
TEST(Vst3Probe, FindsTheLibraryWhateverTheBundlePathsSpelling) {
    // A fresh temporary folder keeps the renamed copy apart from the fixtures.
    const testing::TempDir temp;
    const std::string& dir = temp.path();
    // The extension is upper case and the folder's stem Echo differs from the fixture's, so the
    // library must be looked for as Contents/x86_64-linux/Echo.so.
    const std::string bundle = dir + "/Echo.VST3";
    // Copies the effect fixture under the new name and renames its library to match the folder, so
    // the only library present is Echo.so.
    std::system(("cp -r '" + fixturePath("effect.vst3") + "' '" + bundle + "' && mv '" + bundle +
                 "/Contents/x86_64-linux/effect.so' '" + bundle + "/Contents/x86_64-linux/Echo.so'")
                    .c_str());
    // Runs the host in probe mode on this one bundle.
    const auto run = runHost({"probe", bundle});
    EXPECT_EQ(run.exitCode, 0);
    // Only the start of the record is compared: ok true with crashed false shows the library was
    // found and loaded; the plug-in details after it are not checked here.
    EXPECT_TRUE(run.out.starts_with(R"({"path":")" + bundle +
                                    R"(","format":"vst3","ok":true,"crashed":false,)"))
        << run.out;
}

} // namespace
} // namespace quorvale
