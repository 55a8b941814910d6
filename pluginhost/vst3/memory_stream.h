#pragma once

#include "host_object.h"

#include <vector>

namespace quorvale::vst3 {

// A growable byte stream in memory: how a component's state reaches its separate controller.
class MemoryStream final : public HostOwned<IBStream> {
public:
    tresult read(void* buffer, int32 numBytes, int32* numBytesRead) override;
    tresult write(void* buffer, int32 numBytes, int32* numBytesWritten) override;
    tresult seek(int64 position, int32 mode, int64* result) override;
    tresult tell(int64* position) override;

private:
    std::vector<unsigned char> bytes_;
    std::size_t position_ = 0;
};

} // namespace quorvale::vst3
