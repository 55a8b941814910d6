#include "fuzz/record_properties.h"
#include "support/host_process.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace quorvale {
namespace {

// Every input the fuzzer was seeded with or ever found trouble with stays a test.
TEST(FuzzCorpus, EverySavedInputReadsCleanly) {
    std::size_t inputs = 0;
    for (const auto& entry : std::filesystem::directory_iterator(QUORVALE_FUZZ_CORPUS)) {
        fuzz::checkRecordReaders(testing::readFile(entry.path()));
        ++inputs;
    }
    EXPECT_GT(inputs, 0u) << "the corpus folder is missing";
}

} // namespace
} // namespace quorvale
