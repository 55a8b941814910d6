// The plug-in host with short child time limits, built only for tests: hanging fixtures would
// otherwise hold a test for the shipped limits (30 seconds per probe, 600 per render). The limits
// travel as an argument of runCommandLine rather than as a setting the shipped program reads, so
// that program's behaviour and environment stay exactly as specified.
#include "cli/cli.h"

#include <iostream>

int main(int argc, char** argv) {
    std::ios::sync_with_stdio(false);
    const std::vector<std::string> args(argv + 1, argv + argc);
    using std::chrono::seconds;
    const quorvale::ChildTimeLimits limits{seconds(QUORVALE_TEST_PROBE_LIMIT_SECONDS),
                                           seconds(QUORVALE_TEST_RENDER_LIMIT_SECONDS)};
    return quorvale::runCommandLine(args, std::cin, std::cout, std::cerr, limits);
}
