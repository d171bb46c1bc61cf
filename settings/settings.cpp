#include "settings/settings.h"

#include "platform/current_directory.h"
#include "platform/path_style.h"
#include "store/io_error.h"

std::string SettingsPath(const std::string& start_directory) {
  return start_directory + platform::NativeSeparator() + "dorvane.ini";
}

void TSettings::LoadSettings(const SetDirectory& set_fa_directory) {
  auto current = platform::CurrentDirectory();
  if (!current) throw EInOutError(current.code());
  start_directory_ = std::move(*current);

  file_.Bind(SettingsPath(start_directory_));
  OpenReadOrCreate(file_);
  // When the tree refuses the remembered directory, the file is let go here, so that a later
  // SaveSettings finds it closed.
  TLineFileScope open_settings(file_);
  if (!file_.AtEnd()) set_fa_directory(file_.ReadLine());
  file_.CloseFile();
}

void TSettings::SaveSettings(const std::string& fa_directory) {
  // Without a start directory the path would be the root's settings file, which belongs to
  // another start directory or to none.
  if (start_directory_.empty()) throw EInOutError(platform::kPathNotFound);
  file_.Bind(SettingsPath(start_directory_));
  TLineFileScope open_settings(file_);
  file_.OpenWrite();
  file_.WriteLine(fa_directory);
  file_.CloseFile();
}
