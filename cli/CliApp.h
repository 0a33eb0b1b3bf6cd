#pragma once
// The command-line exporter: the same load checks and the same export run as
// the dialog, so the same options give the same file, byte for byte.

#include <iosfwd>

namespace hw {

// Exit codes: 0 written (or figures printed), 1 the height map was refused
// (also one too small for any grid size), the map exceeds the size limit
// without --force, or a file (the map, or standard output) could not be
// written (the system's own message on err, nothing written), 2 a usage
// error or an option value out of range (the range in the message).
inline constexpr int kExitOk = 0;
inline constexpr int kExitRefused = 1;
inline constexpr int kExitUsage = 2;
// Stopped by a signal: 128 + its number, as a shell reports it (130 for
// Ctrl-C, 143 for SIGTERM, 129 for SIGHUP). Nothing is written.
inline constexpr int kExitSignalBase = 128;

// What the program does on SIGINT, SIGTERM and SIGHUP; safe in a signal
// handler. While an export runs, it asks it to stop at the next row of cells
// (the map on disk stays as it was, the temporary file goes) and RunCli then
// returns 128 + signal. At any other point (loading, figures) nothing needs
// cleaning up, and the process ends at once with that status.
void RequestCliStop(int signal);

// Parses argv (argv[0] the program's name), loads the height map and either
// prints the figures on out or writes the map. Help and --version go to out
// (and need no height map); every message to err.
int RunCli(int argc, char** argv, std::ostream& out, std::ostream& err);

} // namespace hw
