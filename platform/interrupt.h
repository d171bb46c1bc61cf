#pragma once

namespace platform {

// The safe stop of the command line: from the call on, SIGINT and SIGTERM (on Windows Ctrl-C and
// Ctrl-Break, which count as SIGINT) no longer end the process but are noted, so that the
// operation can stop where the store's promise holds. A second SIGINT ends the process at once,
// as the signal does by default.
void StopSafelyOnInterrupt();

// The number of the first signal that asked for the stop (2 for SIGINT, 15 for SIGTERM), 0 while
// none did. Safe to ask from any thread.
int StopSignal();

// Whether standard error goes to a terminal (a console on Windows), and the terminal's width in
// characters, 80 where it cannot be found out.
bool StandardErrorIsTerminal();
// Whether standard output goes to a terminal (a console on Windows).
bool StandardOutputIsTerminal();
int TerminalWidth();

}  // namespace platform
