/*
 * Validates a render job, creates the plug-in instance through the caller's factory, opens the raw
 * input and output files and allocates one interleaved buffer for each direction, then hands all
 * of them to BlockLoop. BlockLoop pushes audio through the instance in blocks of at most blockSize
 * frames and runs latency frames past the end. It discards the first latency frames of output. Any
 * failed step returns its error at once. The reply carries the frames written and the instance's
 * latency.
 */
#include "render.h"

#include "channel_buffers.h"
#include "decimal.h"
#include "raw_audio_file.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace quorvale {

namespace {

// Caps the sum at the type's maximum instead of wrapping, so a huge tail or latency cannot make
// the loop shorter.
std::uint64_t saturatingAdd(std::uint64_t a, std::uint64_t b) {
    return b > std::numeric_limits<std::uint64_t>::max() - a
               ? std::numeric_limits<std::uint64_t>::max()
               : a + b;
}

// A blockSize of zero would make the block loop advance by zero frames and never end.
Status validate(const RenderJob& job) {
    if (job.blockSize == 0) return fail("blockSize must be greater than zero");
    if (job.inChannels == 0 && job.outChannels == 0)
        return fail("a render needs at least one channel");
    if (!std::isfinite(job.sampleRate) || job.sampleRate <= 0)
        return fail("sampleRate " + shortestDecimal(job.sampleRate) + " is not a usable rate");
    return success();
}

// The block loop over already opened files and an activated instance.
class BlockLoop {
public:
    // With frames 1000, tailFrames 200, latency 64 and blockSize 256: outputFrames_ is 1200,
    // totalFrames_ is 1264, and the blocks are 256, 256, 256, 256 and 240 frames.
    BlockLoop(const RenderJob& job, RenderInstance& instance, RawAudioReader& input,
              RawAudioWriter& output, Samples interleavedIn, Samples interleavedOut)
        : job_(job)
        , instance_(instance)
        , input_(input)
        , output_(output)
        , interleavedIn_(std::move(interleavedIn))
        , interleavedOut_(std::move(interleavedOut))
        , latency_(instance.latencySamples())
        , outputFrames_(saturatingAdd(job.frames, job.tailFrames))
        , totalFrames_(saturatingAdd(outputFrames_, latency_)) {}

    Result<std::uint64_t> run() {
        for (std::uint64_t position = 0; position < totalFrames_;) {
            const auto frames = static_cast<std::uint32_t>(
                std::min<std::uint64_t>(totalFrames_ - position, job_.blockSize));
            // Parameters are applied once, before any audio is processed.
            if (position == 0) instance_.applyParams(job_.params);
            // Every block gets the whole note list plus its own range; the instance picks the
            // notes that fall inside it.
            instance_.queueNotes(job_.notes, position, frames);
            // Clearing first leaves silence wherever readInput writes nothing: past the input's
            // last frame, and in plug-in channels beyond inChannels.
            instance_.clearInputs(frames);
            if (auto read = readInput(position, frames); !read) return fail(read.error());
            if (auto processed = instance_.process(frames); !processed)
                return fail(processed.error());
            if (auto written = writeOutput(position, frames); !written)
                return fail(written.error());
            position += frames;
        }
        return written_;
    }

private:
    Status readInput(std::uint64_t position, std::uint32_t frames) {
        // Once the input frames are used up, only the tail and the latency run-out are left, and
        // they are processed on silent input.
        if (position >= job_.frames || job_.inChannels == 0) return success();
        const auto count =
            static_cast<std::uint32_t>(std::min<std::uint64_t>(frames, job_.frames - position));
        float* samples = interleavedIn_.get();
        if (auto read = input_.read(samples, std::uint64_t{count} * job_.inChannels); !read)
            return fail("the input audio ended early: " + read.error());
        const auto channels = instance_.mainInput();
        // Extra file channels are read to keep the interleaving in step but are dropped; missing
        // plug-in channels stay zeroed.
        const std::uint32_t used = std::min<std::uint32_t>(job_.inChannels, channels.size());
        for (std::uint32_t c = 0; c < used; ++c) {
            float* destination = channels[c];
            for (std::uint32_t j = 0; j < count; ++j)
                destination[j] = samples[std::size_t{j} * job_.inChannels + c];
        }
        return success();
    }

    Status writeOutput(std::uint64_t position, std::uint32_t frames) {
        // In the example, the first block skips 64 frames and writes 192; the block at 1024 writes
        // min(1200 - 960, 240) = 240, ending exactly at outputFrames_.
        const std::uint32_t skip =
            position < latency_
                ? static_cast<std::uint32_t>(std::min<std::uint64_t>(frames, latency_ - position))
                : 0;
        if (skip >= frames) return success();
        const auto count = static_cast<std::uint32_t>(
            std::min<std::uint64_t>(outputFrames_ - written_, frames - skip));
        const auto channels = instance_.mainOutput();
        const std::uint32_t outChannels = job_.outChannels;
        float* samples = interleavedOut_.get();
        for (std::uint32_t c = 0; c < outChannels; ++c) {
            // File channels the plug-in does not provide are written as silence.
            const float* source = c < channels.size() ? channels[c] + skip : nullptr;
            for (std::uint32_t j = 0; j < count; ++j)
                samples[std::size_t{j} * outChannels + c] = source ? source[j] : 0.0f;
        }
        if (auto written = output_.write(samples, std::uint64_t{count} * outChannels); !written)
            return fail("cannot write the rendered audio: " + written.error());
        written_ += count;
        return success();
    }

    const RenderJob& job_;
    RenderInstance& instance_;
    RawAudioReader& input_;
    RawAudioWriter& output_;
    Samples interleavedIn_;
    Samples interleavedOut_;
    // Read once, at construction, so skipping and totals stay consistent for the whole run.
    const std::uint64_t latency_;
    const std::uint64_t outputFrames_;
    const std::uint64_t totalFrames_;
    // Output frames written so far, never more than outputFrames_; run returns it.
    std::uint64_t written_ = 0;
};

} // namespace

Result<RenderReply> render(const RenderJob& job, const RenderInstanceFactory& createInstance) {
    if (auto valid = validate(job); !valid) return fail(valid.error());

    auto instance = createInstance(job);
    if (!instance) return fail(instance.error());
    // Destroying the instance finishes the plug-in on every path out of this function.
    RenderInstance& plugin = *instance.value();

    auto input = RawAudioReader::open(job.inputFile);
    if (!input) return fail("cannot read " + job.inputFile + ": " + input.error());
    auto output = RawAudioWriter::create(job.outputFile);
    if (!output) return fail("cannot write " + job.outputFile + ": " + output.error());

    auto interleavedIn =
        allocateSamples(std::uint64_t{job.blockSize} * std::max(job.inChannels, 1u));
    if (!interleavedIn) return fail(interleavedIn.error());
    auto interleavedOut = allocateSamples(std::uint64_t{job.blockSize} * job.outChannels);
    if (!interleavedOut) return fail(interleavedOut.error());

    BlockLoop loop(job, plugin, input.value(), output.value(), std::move(interleavedIn.value()),
                   std::move(interleavedOut.value()));
    auto written = loop.run();
    if (!written) return fail(written.error());
    // The writer's buffered data is flushed only after the last block succeeds; a flush failure
    // fails the whole render.
    if (auto flushed = output->flush(); !flushed)
        return fail("cannot finish writing the render: " + flushed.error());
    return RenderReply{written.value(), plugin.latencySamples()};
}

} // namespace quorvale
