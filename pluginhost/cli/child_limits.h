#pragma once

#include <chrono>

namespace quorvale {

// Wall-clock limits of the children that load plug-ins. The shipped program always uses these
// defaults; only the test build of the host (tests/support/short_limits_host.cpp) passes shorter
// ones, so that tests of hanging plug-ins finish quickly without the program reading any setting
// from its environment.
struct ChildTimeLimits {
    std::chrono::seconds probe{30};
    std::chrono::seconds render{600};
};

} // namespace quorvale
