// What isolation costs a scan: 200 copies of the gain fixture scanned by the shipped host, one
// probe child per bundle, against describing the same bundles in this process. Both run in the
// same invocation and the result is printed as a ratio of the per-bundle times.
#include "cli/formats.h"
#include "native/process.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Both the number of copies and the divisor that turns a run's time into time per bundle.
constexpr int bundleCount = 200;

// A folder holding the copies, removed when the run ends.
class GainCopies {
public:
    GainCopies() {
        std::string pattern = (fs::temp_directory_path() / "quorvale-bench-scan-XXXXXX").string();
        // mkdtemp rewrites the XXXXXX in the buffer in place, so the buffer holds the created
        // folder's name on success.
        if (!::mkdtemp(pattern.data())) {
            std::perror("mkdtemp");
            std::exit(1);
        }
        root_ = pattern;
        for (int i = 0; i < bundleCount; ++i) {
            const fs::path bundle = fs::path(root_) / ("gain-" + std::to_string(i) + ".clap");
            // Each copy has its own path, so the scan treats each as a separate bundle.
            fs::copy_file(fs::path(QUORVALE_TEST_PLUGINS) / "gain.clap", bundle);
            bundles_.push_back(bundle.string());
        }
    }
    // The folder is removed once at program exit, when the static instance below is destroyed.
    ~GainCopies() { fs::remove_all(root_); }

    const std::string& root() const { return root_; }
    const std::vector<std::string>& bundles() const { return bundles_; }

private:
    std::string root_;
    std::vector<std::string> bundles_;
};

// Built on first call and shared by both benchmarks, so the copies are made only once.
const GainCopies& copies() {
    static const GainCopies instance;
    return instance;
}

void perBundle(benchmark::State& state) {
    // An iteration-invariant rate multiplies by iterations and divides by time, giving bundles per
    // second. kInvert turns that into seconds per bundle.
    state.counters["perBundle"] = benchmark::Counter(
        bundleCount, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void ScanWithProbeChildren(benchmark::State& state) {
    for (auto _ : state) {
        const auto outcome = quorvale::runChild(
            {.executable = QUORVALE_PLUGINHOST, .arguments = {"scan", copies().root()}},
            std::nullopt, std::chrono::seconds(600));
        const auto* finished = std::get_if<quorvale::ChildFinished>(&outcome);
        // The run fails if the child did not finish, exited nonzero, or printed a plug-in marked
        // "crashed":true.
        if (!finished || finished->exitCode != 0 ||
            finished->out.find("\"crashed\":true") != std::string::npos) {
            state.SkipWithError("the scan failed");
            break;
        }
        benchmark::DoNotOptimize(finished->out.data());
    }
    perBundle(state);
}
// Fixed at three iterations because each one starts 200 children. Real time is used because the
// work runs in other processes.
BENCHMARK(ScanWithProbeChildren)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void DescribeInProcess(benchmark::State& state) {
    for (auto _ : state)
        for (const auto& bundle : copies().bundles()) {
            const auto probe = quorvale::describeBundle(bundle);
            // A failure marks the run as errored, so the reporter keeps no time for it.
            if (!probe.ok) state.SkipWithError("the gain fixture could not be described");
            benchmark::DoNotOptimize(probe.plugins.data());
        }
    perBundle(state);
}
BENCHMARK(DescribeInProcess)->Unit(benchmark::kMillisecond)->UseRealTime();

// Prints as usual and keeps each benchmark's real time per bundle for the ratio.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    // Per bundle = total real time / iterations / 200. For example, 6 s over 3 iterations is 2 s
    // each, or 10 ms per bundle.
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const auto& run : runs)
            if (!run.error_occurred)
                perBundleSeconds[run.benchmark_name()] =
                    run.real_accumulated_time / static_cast<double>(run.iterations) / bundleCount;
    }
    std::map<std::string, double> perBundleSeconds;
};

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto& times = reporter.perBundleSeconds;
    // These keys must match the names the library builds from the registration options. A renamed
    // or filtered-out benchmark ends in the error below.
    const auto child = times.find("ScanWithProbeChildren/iterations:3/real_time");
    const auto inProcess = times.find("DescribeInProcess/real_time");
    if (child == times.end() || inProcess == times.end()) {
        std::fprintf(stderr, "bench-scan: a benchmark did not run\n");
        return 1;
    }
    std::printf(
        "per bundle: probe child %.3f ms, in process %.3f ms; child round trip / in-process "
        "probe = %.1f\n",
        child->second * 1e3, inProcess->second * 1e3, child->second / inProcess->second);
    benchmark::Shutdown();
    return 0;
}
