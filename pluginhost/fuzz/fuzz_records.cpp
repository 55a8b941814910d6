// libFuzzer entry: `make fuzz` builds it with clang and runs it over the saved corpus.
#include "record_properties.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    quorvale::fuzz::checkRecordReaders({reinterpret_cast<const char*>(data), size});
    return 0;
}
