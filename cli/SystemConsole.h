#pragma once
// What the command-line exporter takes from the system it runs on: its
// arguments as UTF-8 and a way to hear the user's interrupt. The two sides are
// SystemConsolePosix.cpp and SystemConsoleWin32.cpp; the build takes one.

#include <string>
#include <vector>

namespace hw {

// The program's arguments as UTF-8 strings, taken once at start-up. On POSIX
// they are main's own bytes; on Windows they come from the wide command line,
// since main's char arguments have passed through the ANSI code page and lost
// every character it lacks. While it lives, text written to a Windows console
// is shown as UTF-8; the console's own code page comes back afterwards.
class Utf8Arguments {
  public:
    Utf8Arguments(int argc, char** argv);
    ~Utf8Arguments();
    Utf8Arguments(const Utf8Arguments&) = delete;
    Utf8Arguments& operator=(const Utf8Arguments&) = delete;

    int Count() const { return static_cast<int>(m_args.size()); }
    // argv-style: Count() strings and a null pointer after them.
    char** Values() { return m_pointers.data(); }

  private:
    std::vector<std::string> m_args;
    std::vector<char*> m_pointers;
    unsigned m_oldOutputCodePage = 0;
};

// Makes an interrupt (Ctrl-C, and SIGTERM / SIGHUP on POSIX, Ctrl-Break and
// closing the console window on Windows) call RequestCliStop, so that a
// running export stops, removes its temporary file and leaves the old map.
void InstallStopHandlers();

} // namespace hw
