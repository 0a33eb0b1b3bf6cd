#include "cli/CliApp.h"

#include <csignal>
#include <iostream>

namespace {

// An interrupted export removes its temporary file and leaves the old map.
extern "C" void OnStopSignal(int) {
    hw::RequestCliStop();
}

} // namespace

int main(int argc, char** argv) {
    std::signal(SIGINT, OnStopSignal);
    std::signal(SIGTERM, OnStopSignal);
#ifdef SIGHUP
    std::signal(SIGHUP, OnStopSignal);
#endif
    return hw::RunCli(argc, argv, std::cout, std::cerr);
}
