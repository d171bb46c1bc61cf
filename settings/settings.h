#pragma once

#include <functional>
#include <string>

#include "store/line_file.h"

// The settings file of a start directory: its directory, the separator and "dorvane.ini".
std::string SettingsPath(const std::string& start_directory);

// The remembered FA directory: the start directory, read once per run, and the one-line settings
// file in it.
class TSettings {
 public:
  using SetDirectory = std::function<void(const std::string&)>;

  // Records the current directory as the start directory, reads the first line of its settings
  // file (creating an empty file when there is none) and hands that line, when there is one, to
  // `set_fa_directory`.
  void LoadSettings(const SetDirectory& set_fa_directory);

  // Writes the FA directory as the one line of the start directory's settings file. Fails with
  // code 3 while no start directory was read.
  void SaveSettings(const std::string& fa_directory);

  const std::string& StartDirectory() const { return start_directory_; }

 private:
  std::string start_directory_;
  TLineFile file_;
};
