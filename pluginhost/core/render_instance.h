#pragma once

// What the render engine needs of a plug-in, whatever its format. An instance is created
// activated; destroying it finishes it (stop processing when started, deactivate, destroy,
// release the bundle) on every path out of a render.

#include "native/result.h"
#include "records.h"

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <vector>

namespace quorvale {

class RenderInstance {
public:
    virtual ~RenderInstance() = default;

    // Processing latency in frames, read when the instance was created.
    virtual std::uint32_t latencySamples() const = 0;

    // Channel buffers of the main input and main output, each blockSize samples long; empty
    // when the plug-in has no main port in that direction.
    virtual std::span<float* const> mainInput() = 0;
    virtual std::span<float* const> mainOutput() = 0;

    // Called once, before the first block, with the job's parameter values.
    virtual void applyParams(const std::map<std::string, double>& params) = 0;
    // Called before every block with the whole note list and the block's range.
    virtual void queueNotes(const std::vector<NoteEvent>& notes, std::uint64_t blockStart,
                            std::uint64_t blockLength) = 0;
    // Zeroes the first `frames` samples of every input channel.
    virtual void clearInputs(std::uint32_t frames) = 0;
    // Runs one block of at most blockSize frames.
    virtual Status process(std::uint32_t frames) = 0;
};

} // namespace quorvale
