#include "store/fa_paths.h"

#include "platform/path.h"
#include "platform/path_style.h"

namespace {

std::string Inside(const std::string& directory, const std::string& name) {
  return directory + platform::NativeSeparator() + name;
}

}  // namespace

std::string BareName(const std::string& source_path) {
  return platform::FileNameOf(source_path);
}

std::string TargetPath(const std::string& fa_directory, const std::string& source_path) {
  return Inside(fa_directory, BareName(source_path));
}

std::string ManifestPath(const std::string& fa_directory) {
  return Inside(fa_directory, kManifestFileName);
}

std::string FingerprintsPath(const std::string& fa_directory) {
  return Inside(fa_directory, kFingerprintFileName);
}

std::string BackupFolderPath(const std::string& fa_directory) {
  return Inside(fa_directory, kBackupFolderName);
}

std::string BackupPathOf(const std::string& fa_directory, const std::string& target_path) {
  return Inside(BackupFolderPath(fa_directory), BareName(target_path));
}

std::string ChangedFolderPath(const std::string& fa_directory) {
  return Inside(BackupFolderPath(fa_directory), kChangedFolderName);
}
