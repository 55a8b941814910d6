#pragma once

#include "native/result.h"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>
#include <vector>

namespace quorvale {

// Samples from calloc: zeroed, and refused by the allocator when absurdly large.
using Samples = std::unique_ptr<float[], void (*)(void*)>;

// `count` floats, or the message that says why there are none.
Result<Samples> allocateSamples(std::uint64_t count);

// The channel buffers of one processing block, allocated once per render. The storage comes
// from calloc, so an absurd size is refused by the allocator with a message instead of the
// process touching gigabytes of zeroes and being killed.
class ChannelBuffers {
public:
    ChannelBuffers() = default;
    static Result<ChannelBuffers> allocate(std::uint32_t channels, std::uint32_t frames);

    std::span<float* const> channels() const { return pointers_; }
    float** data() { return pointers_.data(); }
    std::uint32_t channelCount() const { return static_cast<std::uint32_t>(pointers_.size()); }

    // Zeroes the first `frames` samples of every channel.
    void clear(std::uint32_t frames);

private:
    Samples storage_{nullptr, std::free};
    std::vector<float*> pointers_;
    std::uint32_t frames_ = 0;
};

} // namespace quorvale
