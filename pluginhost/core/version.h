/*
 * Holds the host's version text as a single compile-time constant.
 */
#pragma once

namespace quorvale {

inline constexpr const char* hostVersionText = "0.1.0";

} // namespace quorvale
