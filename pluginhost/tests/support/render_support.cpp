/*
 * Converts between float samples and the raw bytes of the host's audio files, in the machine's own
 * byte order, and builds a test signal and the expected reply line.
 */
#include "render_support.h"

#include <cmath>
#include <cstring>

namespace quorvale::testing {

std::string bytesOf(const std::vector<float>& samples) {
    std::string bytes(samples.size() * sizeof(float), '\0');
    std::memcpy(bytes.data(), samples.data(), bytes.size());
    return bytes;
}

std::vector<float> samplesOf(const std::string& bytes) {
    // Trailing bytes short of a whole float are dropped: 10 bytes give 2 samples.
    std::vector<float> samples(bytes.size() / sizeof(float));
    std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(float));
    return samples;
}

std::vector<float> distinctSignal(std::uint32_t channels, std::uint32_t frames) {
    std::vector<float> samples;
    for (std::uint32_t j = 0; j < frames; ++j)
        for (std::uint32_t c = 0; c < channels; ++c)
            samples.push_back(static_cast<float>(c + 1) * 0.125f +
                              std::sin(static_cast<float>(j) * 0.01f) * 0.1f);
    return samples;
}

std::string renderReply(std::uint64_t framesWritten, std::uint32_t latencySamples) {
    return R"({"framesWritten":)" + std::to_string(framesWritten) + R"(,"latencySamples":)" +
           std::to_string(latencySamples) + "}\n";
}

} // namespace quorvale::testing
