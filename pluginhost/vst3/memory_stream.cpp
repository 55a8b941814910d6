/*
 * Implements a byte stream over a vector, with one position shared by all four calls. Writes grow
 * the vector as needed, reads stop at its end, and seek may move the position past the end.
 */
#include "memory_stream.h"

#include <algorithm>
#include <cstring>

namespace quorvale::vst3 {

tresult MemoryStream::read(void* buffer, int32 numBytes, int32* numBytesRead) {
    if (numBytes < 0 || (!buffer && numBytes > 0)) return kInvalidArgument;
    // After a seek, position_ can exceed the size, and then nothing is available. Example: with 10
    // bytes at position 7, a request for 5 copies 3.
    const std::size_t available = bytes_.size() - std::min(position_, bytes_.size());
    const std::size_t count = std::min<std::size_t>(numBytes, available);
    if (count > 0) std::memcpy(buffer, bytes_.data() + position_, count);
    position_ += count;
    // A short or empty read still returns kResultOk; the count tells the caller how much arrived.
    if (numBytesRead) *numBytesRead = static_cast<int32>(count);
    return kResultOk;
}

tresult MemoryStream::write(void* buffer, int32 numBytes, int32* numBytesWritten) {
    if (numBytes < 0 || (!buffer && numBytes > 0)) return kInvalidArgument;
    const std::size_t end = position_ + static_cast<std::size_t>(numBytes);
    // Writing past the end zero-fills the gap: with size 4 and position 6, writing 2 bytes gives
    // size 8, with bytes 4 and 5 zero.
    if (end > bytes_.size()) bytes_.resize(end);
    if (numBytes > 0) std::memcpy(bytes_.data() + position_, buffer, numBytes);
    position_ = end;
    if (numBytesWritten) *numBytesWritten = numBytes;
    return kResultOk;
}

tresult MemoryStream::seek(int64 position, int32 mode, int64* result) {
    int64 base = 0;
    if (mode == kIBSeekCur)
        base = static_cast<int64>(position_);
    else if (mode == kIBSeekEnd)
        base = static_cast<int64>(bytes_.size());
    else if (mode != kIBSeekSet)
        return kInvalidArgument;
    const int64 target = base + position;
    // Only negative targets are refused.
    if (target < 0) return kInvalidArgument;
    position_ = static_cast<std::size_t>(target);
    if (result) *result = target;
    return kResultOk;
}

tresult MemoryStream::tell(int64* position) {
    if (!position) return kInvalidArgument;
    *position = static_cast<int64>(position_);
    return kResultOk;
}

} // namespace quorvale::vst3
