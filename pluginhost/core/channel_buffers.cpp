/*
 * Allocates zeroed sample storage with calloc and splits one contiguous block into per-channel
 * pointers for a plug-in's processing calls.
 */
#include "channel_buffers.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace quorvale {

Result<Samples> allocateSamples(std::uint64_t count) {
    // A count whose byte size would overflow size_t is refused before calloc is called. A count of
    // zero still allocates one float, so success always carries a non-null pointer.
    void* storage = count <= std::numeric_limits<std::size_t>::max() / sizeof(float)
                        ? std::calloc(std::max<std::uint64_t>(count, 1), sizeof(float))
                        : nullptr;
    if (!storage)
        return fail("cannot allocate " + std::to_string(count) + " samples of audio buffers");
    return Samples(static_cast<float*>(storage), std::free);
}

Result<ChannelBuffers> ChannelBuffers::allocate(std::uint32_t channels, std::uint32_t frames) {
    // The product is taken in 64 bits, so even 2^32-1 channels times 2^32-1 frames cannot wrap
    // before the size check.
    auto samples = allocateSamples(std::uint64_t{channels} * frames);
    if (!samples) return fail(samples.error());
    ChannelBuffers buffers;
    buffers.storage_ = std::move(samples.value());
    buffers.frames_ = frames;
    for (std::uint32_t c = 0; c < channels; ++c)
        buffers.pointers_.push_back(buffers.storage_.get() + std::size_t{c} * frames);
    return buffers;
}

void ChannelBuffers::clear(std::uint32_t frames) {
    const std::uint32_t count = std::min(frames, frames_);
    for (float* channel : pointers_)
        std::memset(channel, 0, count * sizeof(float));
}

} // namespace quorvale
