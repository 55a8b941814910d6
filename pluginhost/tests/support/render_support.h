#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace quorvale::testing {

// Raw audio file bytes of float samples, and back.
std::string bytesOf(const std::vector<float>& samples);
std::vector<float> samplesOf(const std::string& bytes);

// Every channel and frame holds a different value, so a wrong mapping or a shifted sample
// cannot pass by accident.
std::vector<float> distinctSignal(std::uint32_t channels, std::uint32_t frames);

// The RenderReply line the host prints for a successful render.
std::string renderReply(std::uint64_t framesWritten, std::uint32_t latencySamples);

} // namespace quorvale::testing
