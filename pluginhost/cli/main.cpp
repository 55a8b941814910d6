#include "cli.h"

#include <csignal>
#include <iostream>

int main(int argc, char** argv) {
    // An ignored SIGCHLD inherited from whoever started us would make every wait for a probe or
    // render child fail; children are this program's business, so take the default back.
    std::signal(SIGCHLD, SIG_DFL);
    std::ios::sync_with_stdio(false);
    const std::vector<std::string> args(argv + 1, argv + argc);
    return quorvale::runCommandLine(args, std::cin, std::cout, std::cerr);
}
