/*
 * Hands main's arguments on as they are and routes the stop signals to RequestCliStop.
 */
#include "cli/SystemConsole.h"

#include "cli/CliApp.h"

#include <csignal>

namespace hw {

namespace {

extern "C" void OnStopSignal(int signal) {
    RequestCliStop(signal);
}

} // namespace

Utf8Arguments::Utf8Arguments(int argc, char** argv) {
    for (int i = 0; i < argc; ++i)
        m_args.emplace_back(argv[i]);
    // Taken only once m_args is complete: a growing vector moves its strings, which can leave
    // earlier pointers dangling.
    for (std::string& a : m_args)
        m_pointers.push_back(a.data());
    m_pointers.push_back(nullptr);
}

Utf8Arguments::~Utf8Arguments() = default;

void InstallStopHandlers() {
    std::signal(SIGINT, OnStopSignal);
    std::signal(SIGTERM, OnStopSignal);
#ifdef SIGHUP
    std::signal(SIGHUP, OnStopSignal);
#endif
}

} // namespace hw
