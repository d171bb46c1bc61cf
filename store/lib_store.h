#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "store/exception.h"
#include "store/manifest.h"

// The part of a source path behind its last separator, or the whole path when it has none.
std::string BareName(const std::string& source_path);

// Where a source file is installed: the FA directory, the separator and the bare name. The
// separator is always inserted, so at a root it stands doubled.
std::string TargetPath(const std::string& fa_directory, const std::string& source_path);

// True when a recorded path names a file directly inside the FA directory, the only kind of
// path an uninstall deletes.
bool NamesFileInside(const std::string& fa_directory, const std::string& path);

// One file that an install or uninstall could not handle.
struct TFileFailure {
  // kRestore: the lib's file was deleted, but its original could not be put back from the backup.
  enum class Kind { kCopy, kDelete, kRestore };
  Kind kind;
  std::string path;    // the target path, or the recorded path
  std::string reason;  // the file's own error text
};

// Raised at the end of an install or uninstall that ran through every file but could not handle
// some of them. The message names, for each kind, how many failed and the first of them.
class ELibOperationError : public Exception {
 public:
  explicit ELibOperationError(std::vector<TFileFailure> failures);

  const char* ClassName() const override { return "ELibOperationError"; }
  const std::vector<TFileFailure>& Failures() const { return failures_; }

 private:
  std::vector<TFileFailure> failures_;
};

// Install, uninstall and change, on the one manifest object that the program keeps for its run.
class TLibStore {
 public:
  // Copies every source file into the FA directory and records each copy that succeeded. A file
  // it replaces that the manifest does not record is first moved into the backup folder. The
  // manifest records each place before its copy lands there, so that a crash leaves no installed
  // file unrecorded.
  void AddLib(const std::string& fa_directory, const std::vector<std::string>& source_list);

  // Deletes every file the manifest records and puts back the originals that wait in the backup,
  // also one whose free place nothing records (what a crash during an install or an uninstall
  // leaves). The manifest afterwards records exactly the files that could not be deleted and those
  // whose original could not be put back.
  void UninstallLibs(const std::string& fa_directory);

  // Uninstalls, then installs the source list, only when the uninstall ended without a failure.
  void ChangeToNewLib(const std::string& fa_directory, const std::vector<std::string>& source_list);

  // The paths the FA directory's manifest records, as an uninstall would meet them: every line in
  // its order, empty ones passed over. Creates and changes nothing; a missing manifest
  // (or a directory in its place, which the existence test counts as missing) records nothing.
  std::vector<std::string> InstalledFiles(const std::string& fa_directory);
  // The same paths handed to `visit` one after the other, so that a listing of a long manifest
  // holds its paths only once.
  void ForEachInstalledFile(const std::string& fa_directory,
                            const std::function<void(std::string_view path)>& visit);

  const TManifest& Manifest() const { return manifest_; }

 private:
  TManifest manifest_;
};
