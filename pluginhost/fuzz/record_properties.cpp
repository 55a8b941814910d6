/*
 * Runs every record reader over arbitrary text and requires that a bundle probe that parses
 * writes, rereads and writes again to identical JSON. If it does not, the check prints the written
 * record and aborts.
 */
#include "record_properties.h"

#include "core/json.h"
#include "core/records.h"

#include <cstdio>
#include <cstdlib>

namespace quorvale::fuzz {

void checkRecordReaders(std::string_view text) {
    (void)json::parse(text);
    (void)readRenderJob(text);
    const auto probe = readBundleProbe(text);
    if (!probe) return;
    const std::string written = toJson(probe.value());
    const auto reread = readBundleProbe(written);
    if (!reread || toJson(reread.value()) != written) {
        std::fprintf(stderr, "a probe record did not survive writing and reading: %s\n",
                     written.c_str());
        std::abort();
    }
}

} // namespace quorvale::fuzz
