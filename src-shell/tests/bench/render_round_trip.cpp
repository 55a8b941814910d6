// How much a render costs on its way through the window: 64 MiB of audio sent from the page
// through the bridge, the shell and quorvale-pluginhost to the gain fixture and back, against the
// same job rendered by the plugin host directly. Prints median times and their ratio.
#include "desktop_sandbox.h"
#include "native/process.h"
#include "webdriver.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <unistd.h>
#include <vector>

namespace {
namespace fs = std::filesystem;
using namespace quorvale;
using nlohmann::json;

// Three runs keep the benchmark short, and their median is the middle run after sorting.
constexpr int runs = 3;
// Frames are counted per channel: 8 Mi frames times two channels times four bytes is 64 MiB, under
// the 512 MiB body limit of a render request.
constexpr std::size_t frames = 8 * 1024 * 1024; // stereo float: 64 MiB
constexpr const char* gain_id = "org.quorvale.fixture.gain";

// Takes the vector by value because sorting changes it. With an even count this picks the upper of
// the two middle values, and it expects at least one value.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The same job object drives both paths, so both renders do identical work: parameter 0 set to
// -6.0 on a stereo 48000 Hz stream, in blocks of 512.
json render_job(const fs::path& bundle) {
    return {{"path", bundle.string()}, {"pluginId", gain_id},    {"sampleRate", 48000},
            {"inChannels", 2},         {"outChannels", 2},       {"frames", frames},
            {"blockSize", 512},        {"params", {{"0", -6.0}}}};
}

std::vector<double> direct_renders(const fs::path& bundle, const fs::path& folder) {
    const std::string job = render_job(bundle).dump();
    {
        std::vector<float> input(frames * 2, 0.25f);
        std::ofstream(folder / "in.raw", std::ios::binary)
            .write(reinterpret_cast<const char*>(input.data()),
                   static_cast<std::streamsize>(input.size() * sizeof(float)));
    }
    const ChildCommand host{.executable =
                                (fs::path(QUORVALE_BIN_DIR) / "quorvale-pluginhost").string(),
                            .arguments = {"render", "--input-file", (folder / "in.raw").string(),
                                          "--output-file", (folder / "out.raw").string()},
                            .group = ProcessGroup::own};
    std::vector<double> seconds;
    for (int run = 0; run < runs; ++run) {
        const auto begin = std::chrono::steady_clock::now();
        // The job text is passed as the child's input, and the timed span includes starting the
        // process and waiting for it to exit.
        const auto result = finishedOrMessage(runChild(host, job, std::chrono::seconds(600)));
        // A start failure and a nonzero exit both abort the benchmark, with either the host's
        // error output or the launcher's error as the message.
        if (!result.ok() || result.value().exitCode != 0) {
            throw std::runtime_error("the direct render failed: " +
                                     (result.ok() ? result.value().err : result.error()));
        }
        seconds.push_back(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count());
    }
    return seconds;
}

std::vector<double> window_renders(const fs::path& bundle, const testing::DesktopSandbox& sandbox) {
    testing::WebDriverSession driver(QUORVALE_TEST_SHELL, sandbox.log_file("shell.log"));
    // The script runs in the page and times each invoke there, so the figures include encoding the
    // header, the bridge in both directions and the shell's work. A short reply counts as a
    // failure.
    const auto result =
        driver.run(R"(
        const input = new Float32Array(args.frames * 2).fill(0.25);
        const header = { 'x-render-job': encodeURIComponent(JSON.stringify(args.job)) };
        const seconds = [];
        for (let run = 0; run < args.runs; run++) {
          const begin = performance.now();
          const output = await window.__QUORVALE_SHELL__.invoke('plugin_render', input, { headers: header });
          seconds.push((performance.now() - begin) / 1000);
          if (output.byteLength !== input.byteLength) throw new Error('short output: ' + output.byteLength);
        }
        return seconds;)",
                   {{"frames", frames}, {"job", render_job(bundle)}, {"runs", runs}});
    if (!result.ok) {
        throw std::runtime_error("the render through the window failed: " + result.error);
    }
    return result.value.get<std::vector<double>>();
}

} // namespace

int main(int argc, char** argv) {
    // Without DISPLAY the program re-executes itself under xvfb-run with the same arguments, and
    // execvp only returns on failure.
    if (std::getenv("DISPLAY") == nullptr) {
        // The window needs an X server: run again inside one of our own.
        std::vector<char*> words{const_cast<char*>("xvfb-run"), const_cast<char*>("-a"),
                                 const_cast<char*>("-s"),
                                 const_cast<char*>("-screen 0 1920x1080x24")};
        // argv is appended whole, so the benchmark's own path becomes xvfb-run's command with its
        // arguments after it, and the list ends with the null that execvp needs.
        words.insert(words.end(), argv, argv + argc);
        words.push_back(nullptr);
        ::execvp("xvfb-run", words.data());
        std::perror("bench-shell-render: cannot start xvfb-run");
        return 1;
    }
    try {
        const testing::DesktopSandbox sandbox;
        const fs::path bundle = sandbox.home() / "gain.clap";
        fs::copy(fs::path(QUORVALE_TEST_PLUGIN_DIR) / "gain.clap", bundle,
                 fs::copy_options::recursive);
        // The direct runs come first and write in.raw and out.raw into the sandbox home, next to
        // the copied bundle.
        const double direct = median(direct_renders(bundle, sandbox.home()));
        const double window = median(window_renders(bundle, sandbox));
        std::printf("render of 64 MiB through the gain fixture, median of %d runs\n", runs);
        std::printf("  plugin host directly:               %8.1f ms\n", direct * 1000);
        std::printf("  page -> shell -> plugin host -> page: %6.1f ms\n", window * 1000);
        // A ratio above 1 is the cost the window path adds over the bare host.
        std::printf("  ratio (through the window / direct):  %6.2f\n", window / direct);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "bench-shell-render: %s\n", error.what());
        return 1;
    }
    return 0;
}
