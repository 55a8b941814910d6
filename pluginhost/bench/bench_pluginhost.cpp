// Benchmarks of the plug-in host's own work, each printed as a ratio to a baseline measured in
// the same run (these machines are shared; absolute times drift, ratios much less).
#include "clap/describe.h"
#include "cli/formats.h"
#include "core/records.h"
#include "core/render.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sys/resource.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Processor seconds this process has used so far, user plus system. Only the difference between
// two calls is meaningful. Microseconds are scaled by 1e-6.
double cpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) { return t.tv_sec + t.tv_usec * 1e-6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Wall-clock seconds, or the process's processor seconds (user and system), which other
// programs on a busy machine disturb far less.
enum class Measure { wall, cpu };

// Runs `work` once and returns how long it took by the chosen measure.
double secondsOf(const std::function<void()>& work, Measure measure = Measure::wall) {
    if (measure == Measure::cpu) {
        const double start = cpuSeconds();
        work();
        return cpuSeconds() - start;
    }
    const auto start = Clock::now();
    work();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Median seconds per call of each task, taking rounds in turn so drift hits both alike.
std::vector<double> interleavedMedians(const std::vector<std::function<void()>>& tasks, int rounds,
                                       int callsPerRound, Measure measure = Measure::wall) {
    // One sample list per task, filled one round at a time across all tasks.
    std::vector<std::vector<double>> samples(tasks.size());
    for (int round = 0; round < rounds; ++round)
        for (std::size_t t = 0; t < tasks.size(); ++t)
            samples[t].push_back(secondsOf(
                                     [&] {
                                         // A sample covers callsPerRound calls and is divided by
                                         // that count. For example, 200 calls taking 0.02 s give a
                                         // sample of 100 us.
                                         for (int i = 0; i < callsPerRound; ++i)
                                             tasks[t]();
                                     },
                                     measure) /
                                 callsPerRound);
    std::vector<double> medians;
    for (auto& s : samples) {
        std::sort(s.begin(), s.end());
        // Takes the upper median of the sorted samples: index 4 of 9 rounds, or index 1 of 3.
        // `rounds` must be at least 1 or the list is empty.
        medians.push_back(s[s.size() / 2]);
    }
    return medians;
}

void benchProbe(const std::string& bundle) {
    const auto medians =
        interleavedMedians({
                               [&] {
                                   // A failed describe aborts, so a broken fixture cannot pass as
                                   // a fast time.
                                   const auto probe = quorvale::clap::describeBundle(bundle);
                                   if (!probe.ok) std::abort();
                               },
                               [&] {
                                   // The baseline only loads and unloads the library, with every
                                   // symbol resolved at load.
                                   void* handle = dlopen(bundle.c_str(), RTLD_NOW | RTLD_LOCAL);
                                   if (!handle) std::abort();
                                   dlclose(handle);
                               },
                           },
                           9, 200);
    // The ratio shows how many bare loads one full describe costs.
    std::printf("probe of the gain fixture: %.1f us per bundle; bare dlopen/dlclose: %.1f us; "
                "ratio %.2fx\n",
                medians[0] * 1e6, medians[1] * 1e6, medians[0] / medians[1]);
}

// Copies in 1 MiB chunks until fread returns 0. It is the render's baseline for moving the same
// bytes.
void copyFile(const std::string& from, const std::string& to) {
    std::FILE* in = std::fopen(from.c_str(), "rb");
    std::FILE* out = std::fopen(to.c_str(), "wb");
    std::vector<char> buffer(1 << 20);
    for (std::size_t n; (n = std::fread(buffer.data(), 1, buffer.size(), in)) > 0;)
        std::fwrite(buffer.data(), 1, n, out);
    std::fclose(in);
    std::fclose(out);
}

void benchRender(const std::string& bundle, const std::string& scratch) {
    constexpr double sampleRate = 48000.0;
    // 10 × 60 × 48000 = 28,800,000 frames.
    constexpr std::uint64_t frames = 10 * 60 * 48000;
    const std::string input = scratch + "/in.raw";
    {
        // One second of interleaved stereo, 96,000 floats, holding a ramp from -0.5 that restarts
        // every 200 samples.
        std::vector<float> block(2 * 48000);
        for (std::size_t i = 0; i < block.size(); ++i)
            block[i] = static_cast<float>(i % 200) / 200.0f - 0.5f;
        std::ofstream file(input, std::ios::binary);
        // Writes the block 600 times, once per 48000 frames, giving 600 × 384,000 = 230,400,000
        // bytes. The enclosing scope closes the file before the render reads it.
        for (std::uint64_t written = 0; written < frames; written += 48000)
            file.write(reinterpret_cast<const char*>(block.data()),
                       static_cast<std::streamsize>(block.size() * sizeof(float)));
    }
    quorvale::RenderJob job;
    job.path = bundle;
    job.pluginId = "org.quorvale.fixture.gain";
    job.inputFile = input;
    job.outputFile = scratch + "/out.raw";
    job.sampleRate = sampleRate;
    job.inChannels = 2;
    job.outChannels = 2;
    job.frames = frames;
    job.blockSize = 512;
    const std::vector<std::function<void()>> tasks{
        [&] {
            // A failed render aborts, so it cannot be timed as a fast run.
            if (!quorvale::render(job, quorvale::createRenderInstance)) std::abort();
        },
        [&] { copyFile(input, scratch + "/copy.raw"); },
    };
    // Each measure runs its own three rounds, so render and copy each run six times.
    const auto wall = interleavedMedians(tasks, 3, 1, Measure::wall);
    const auto cpu = interleavedMedians(tasks, 3, 1, Measure::cpu);
    // 28,800,000 / 48000 = 600 s of audio. The realtime factor is 600 divided by the wall render
    // time.
    const double seconds = static_cast<double>(frames) / sampleRate;
    std::printf("render of 10 minutes of stereo 48 kHz through the gain fixture (blockSize 512): "
                "%.2f s, %.0fx realtime; file copy of the same bytes: %.2f s; ratio %.2fx\n",
                wall[0], seconds / wall[0], wall[1], wall[0] / wall[1]);
    std::printf("  processor time: render %.2f s, copy %.2f s; ratio %.2fx\n", cpu[0], cpu[1],
                cpu[0] / cpu[1]);
}

} // namespace

int main() {
    const std::string plugins = QUORVALE_TEST_PLUGINS;
    // Cleared by remove_all at the end. An abort leaves it in place.
    const std::string scratch = std::filesystem::temp_directory_path() / "quorvale-bench-render";
    std::filesystem::create_directories(scratch);
    benchProbe(plugins + "/gain.clap");
    benchRender(plugins + "/gain.clap", scratch);
    std::filesystem::remove_all(scratch);
}
