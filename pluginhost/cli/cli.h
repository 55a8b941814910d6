#pragma once

#include "child_limits.h"

#include <iosfwd>
#include <string>
#include <vector>

namespace quorvale {

// Runs one request of the plug-in host: `args` are the arguments after the program name.
// Standard output receives exactly one record and a line break, or nothing; every failure is
// one line on `err`. Returns the exit code. `limits` bound the children that load plug-ins.
int runCommandLine(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
                   std::ostream& err, const ChildTimeLimits& limits = {});

} // namespace quorvale
