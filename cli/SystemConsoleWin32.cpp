#include "cli/SystemConsole.h"

#include "cli/CliApp.h"
#include "image/SystemPath.h"

#include "base/WindowsApi.h"

#include <shellapi.h>

#include <atomic>
#include <climits>
#include <csignal>

namespace hw {

namespace {

// The console's own output code page while the program has it in UTF-8; 0
// when there is nothing to give back.
std::atomic<unsigned> g_consoleCodePage{0};

// An interrupt outside an export ends the process within RequestCliStop,
// past every destructor, and a console keeps its code page after the program
// is gone: it gets its own back first, and UTF-8 again if the program goes on
// to stop its export.
void StopFromConsole() {
    const unsigned own = g_consoleCodePage;
    if (own != 0)
        ::SetConsoleOutputCP(own);
    RequestCliStop(SIGINT);
    if (own != 0)
        ::SetConsoleOutputCP(CP_UTF8);
}

// Runs on a thread of its own that the system starts for the event.
BOOL WINAPI OnConsoleEvent(DWORD event) {
    switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
        StopFromConsole();
        return TRUE;
    case CTRL_CLOSE_EVENT:
        // The process ends as soon as this returns; wait (the system allows
        // some five seconds) so that the export can stop at its next row and
        // remove its temporary file. The end of main ends this wait too.
        StopFromConsole();
        ::Sleep(4500);
        return TRUE;
    default:
        return FALSE;
    }
}

} // namespace

Utf8Arguments::Utf8Arguments(int argc, char** argv) {
    int count = 0;
    wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    if (wide) {
        for (int i = 0; i < count; ++i)
            m_args.push_back(Utf8FromPath(std::filesystem::path(wide[i])));
        ::LocalFree(wide);
    } else {
        for (int i = 0; i < argc; ++i)
            m_args.emplace_back(argv[i]);
    }
    for (std::string& a : m_args)
        m_pointers.push_back(a.data());
    m_pointers.push_back(nullptr);

    // Messages name files in UTF-8. A console shows them as such only in its
    // UTF-8 code page; a redirected output gets the bytes whatever it is.
    m_oldOutputCodePage = ::GetConsoleOutputCP();
    if (m_oldOutputCodePage != 0 && m_oldOutputCodePage != CP_UTF8 && ::SetConsoleOutputCP(CP_UTF8))
        g_consoleCodePage = m_oldOutputCodePage;
    else
        m_oldOutputCodePage = 0;
}

Utf8Arguments::~Utf8Arguments() {
    if (m_oldOutputCodePage != 0) {
        g_consoleCodePage = 0;
        ::SetConsoleOutputCP(m_oldOutputCodePage);
    }
}

void InstallStopHandlers() {
    ::SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
}

} // namespace hw
