#pragma once
// The desktop program's answer to SIGTERM, SIGINT and SIGHUP (a logout, a
// kill, Ctrl-C in the terminal it was started from), and on Windows to the
// end of the session (logging off, shutting down), taken as SIGTERM: an
// export in progress is cancelled (the old map kept, the temporary file
// gone), the event loops end, the settings are saved as after any run, and
// the program exits with 128 + the signal's number, as the command line does.

namespace hw {

// Installs the handlers: first thing in main, so that no signal finds the
// program without them.
void InstallStopSignals();
// Lets the event loop hear them: once the application object is made.
void ListenForStopSignals();

// A stop was asked for (safe to call anywhere, often: a running export asks
// once per row of cells).
bool StopRequested();

// What main returns: 128 + the signal that stopped the program, else 0.
int StopExitCode();

// What the handler does: records the signal and, once the event loop runs
// again, ends every event loop.
void RequestStop(int signal);
// Its first half alone (a running export then stops), and the way back, for
// tests that must go on running.
void RecordStopSignal(int signal);
void ClearStopSignal();

} // namespace hw
