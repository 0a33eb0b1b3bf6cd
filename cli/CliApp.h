#pragma once
// The command-line exporter: the same load checks and the same export run as
// the dialog, so the same options give the same file, byte for byte.

#include <iosfwd>

namespace hw {

// Exit codes: 0 written (or figures printed), 1 the height map was refused,
// the map exceeds the size limit without --force, or the file could not be
// written (the system's own message on err, nothing written), 2 a usage
// error or an option value out of range (the range in the message).
inline constexpr int kExitOk = 0;
inline constexpr int kExitRefused = 1;
inline constexpr int kExitUsage = 2;
// Stopped by an interrupt (Ctrl-C, SIGTERM): nothing written, as with 128 + SIGINT.
inline constexpr int kExitInterrupted = 130;

// Asks a running export to stop at the next row of cells; the map on disk
// stays as it was and the temporary file goes. Safe to call from a signal
// handler.
void RequestCliStop();

// Parses argv (argv[0] the program's name), loads the height map and either
// prints the figures on out or writes the map. Help goes to out; every
// message to err.
int RunCli(int argc, char** argv, std::ostream& out, std::ostream& err);

} // namespace hw
