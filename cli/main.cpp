#include "cli/CliApp.h"
#include "cli/SystemConsole.h"

#include <iostream>

int main(int argc, char** argv) {
    // An interrupted export removes its temporary file and leaves the old map.
    hw::InstallStopHandlers();
    hw::Utf8Arguments args(argc, argv);
    return hw::RunCli(args.Count(), args.Values(), std::cout, std::cerr);
}
