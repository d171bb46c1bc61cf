#pragma once

#include <string>
#include <string_view>

// The window's switches that last from one run to the next. They live in a file of their own
// beside the settings file, which keeps its one line of the FA directory.
struct TWindowSwitches {
  bool include_subfolders = false;

  friend bool operator==(const TWindowSwitches&, const TWindowSwitches&) = default;
};

// The switches file of a start directory: its directory, the separator and "dorvane-window.ini".
std::string WindowSwitchesPath(const std::string& start_directory);

// The file's text: one "Name=value" a line, value 1 or 0. Reading is tolerant: a line it does not
// know (another version's switch, a comment, garbage, a value other than 0/1, true/false) is passed
// over and its switch keeps its default, so that a damaged file never stops the window.
TWindowSwitches ParseWindowSwitches(std::string_view text);
std::string FormatWindowSwitches(const TWindowSwitches& switches);

// The switches in a file; the defaults when it is missing, cannot be read or is longer than any
// file this program writes.
TWindowSwitches ReadWindowSwitches(const std::string& path);

// Replaces the file's content safely (a temporary file beside it, flushed, renamed over it), so
// that a failure or a power cut leaves the earlier content. Raises EInOutError with the system's
// code when it cannot be written.
void WriteWindowSwitches(const std::string& path, const TWindowSwitches& switches);
