#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/directory_lock.h"
#include "store/exception.h"
#include "store/fa_paths.h"
#include "store/manifest.h"
#include "store/plan.h"
#include "store/progress.h"
#include "store/reason.h"

// True when a recorded path names a file directly inside the FA directory, the only kind of
// path an uninstall deletes.
bool NamesFileInside(const std::string& fa_directory, const std::string& path);

// One file that an install or uninstall could not handle.
struct TFileFailure {
  // kRestore: the lib's file was deleted, but its original could not be put back from the backup.
  // kWaiting: an original stays in the backup after an uninstall, since another file stands at
  // its place. kFingerprint: the copy arrived, but what it left could not be noted in dorvane.sum.
  // kFlush: what the operation changed in the FA directory (its path) may not be on the disk.
  enum class Kind { kCopy, kDelete, kRestore, kWaiting, kFingerprint, kFlush };
  Kind kind;
  std::string path;  // the target path, the recorded path, or the lib's file that could not be read
  TReason reason;    // why; reason.Text() is the file's own error text in the report
};

// A recorded file that changed after its install (the user's edit, the game's patch, another
// entry in its place) and was moved into the backup instead of being deleted or overwritten.
struct TKeptChange {
  std::string path;     // the recorded place
  std::string kept_at;  // where it lies now, in dorvane.bak\changed
};

// Raised at the end of an install or uninstall that ran through every file but could not handle
// some of them. The message names, for each kind, how many failed and the first of them, then
// every changed file that was kept, one a line.
class ELibOperationError : public Exception {
 public:
  explicit ELibOperationError(std::vector<TFileFailure> failures, std::vector<TKeptChange> kept = {});

  const char* ClassName() const override { return "ELibOperationError"; }
  const std::vector<TFileFailure>& Failures() const { return failures_; }
  const std::vector<TKeptChange>& Kept() const { return kept_; }

 private:
  std::vector<TFileFailure> failures_;
  std::vector<TKeptChange> kept_;
};

// Raised at the end of an operation that did all its work but kept changed files aside: the
// report of each ("... wurde nach der Installation verändert; diese Fassung liegt in ..."), one a
// line. Nothing failed.
class EChangedFilesKept : public Exception {
 public:
  explicit EChangedFilesKept(std::vector<TKeptChange> kept);

  const char* ClassName() const override { return "EChangedFilesKept"; }
  const std::vector<TKeptChange>& Kept() const { return kept_; }

 private:
  std::vector<TKeptChange> kept_;
};

// What an uninstall does with a recorded file that changed after its install.
enum class TChangedFiles {
  kKeep,    // moved into dorvane.bak\changed and reported
  kDelete,  // deleted like any lib file, as before fingerprints existed
};

// Raised by an install or uninstall that its observer asked to stop, once the store's promise holds
// again: the message says how many files of how many were handled, then, on the next lines, the
// failures met before the stop as ELibOperationError names them.
class ELibOperationCancelled : public Exception {
 public:
  ELibOperationCancelled(const std::string& summary, std::vector<TFileFailure> failures);

  const char* ClassName() const override { return "ELibOperationCancelled"; }
  const std::vector<TFileFailure>& Failures() const { return failures_; }

 private:
  std::vector<TFileFailure> failures_;
};

// Install, uninstall and change, on the one manifest object that the program keeps for its run.
// Each of the three holds the FA directory's lock from its start to its end, so that no other
// operation, of this process or another, works in the directory meanwhile. One that finds the lock
// taken raises Exception with messages::kDirectoryBusy before it reads or changes anything.
class TLibStore {
 public:
  // Copies every source file into the FA directory and records each copy that succeeded. Before
  // its first change it refuses the whole install (Exception, nothing changed) when its copies need
  // more room than the FA directory's volume has (messages::kNoRoomForInstall), or a running
  // program holds a file it would move or replace (messages::kTargetInUse). A source file that
  // cannot be read is reported under its own path. A file it replaces that the manifest does not
  // record is first moved into the backup folder. The manifest records each place before its copy
  // lands there, so that a crash leaves no installed file unrecorded (the order of the steps that
  // keeps this, and why, is set down once, above TInstall in lib_store.cpp). A recorded file that
  // changed since its install is moved into dorvane.bak\changed before the copy replaces it
  // (reported by EChangedFilesKept), and every copy that arrived is noted in dorvane.sum.
  //
  // An observer hears of each copy and can stop the install between copies and within one: the
  // copies not made are not recorded and their originals go back, a copy cut off is removed.
  void AddLib(const std::string& fa_directory, const std::vector<std::string>& source_list,
              TProgressObserver* observer = nullptr);

  // Deletes every file the manifest records and puts back the originals that wait in the backup,
  // also one whose free place nothing records (what a crash during an install or an uninstall
  // leaves). The manifest afterwards records exactly the files that could not be deleted and those
  // whose original could not be put back. A recorded file that no longer matches its fingerprint
  // is kept in dorvane.bak\changed instead (reported by EChangedFilesKept), unless told to delete
  // it; so is one that an install is about to overwrite. Its order of steps is set down with the
  // install's.
  //
  // An observer hears of each deletion and can stop the uninstall between two: the files not yet
  // deleted stay recorded, the originals of those deleted go back.
  void UninstallLibs(const std::string& fa_directory, TChangedFiles changed_files = TChangedFiles::kKeep,
                     TProgressObserver* observer = nullptr);

  // Uninstalls, then installs the source list, only when the uninstall ended without a failure.
  // A change stopped while it uninstalls installs nothing.
  void ChangeToNewLib(const std::string& fa_directory, const std::vector<std::string>& source_list,
                      TProgressObserver* observer = nullptr);

  // What AddLib, UninstallLibs and ChangeToNewLib do with the same arguments, file by file, and
  // the free space on the FA directory's volume, worked out under the lock they take. Changes
  // nothing: no manifest and no backup folder is made, and the lock leaves nothing behind. The
  // install carries out the plan that PlanAdd shows, and refuses itself whole where the plan has
  // a refusal; a change's install is planned on the directory as its uninstall leaves it.
  TPlan PlanAdd(const std::string& fa_directory, const std::vector<std::string>& source_list);
  TPlan PlanUninstall(const std::string& fa_directory, TChangedFiles changed_files = TChangedFiles::kKeep);
  TPlan PlanChange(const std::string& fa_directory, const std::vector<std::string>& source_list);

  // The paths the FA directory's manifest records, as an uninstall would meet them: every line in
  // its order, empty ones passed over. Creates and changes nothing; a missing manifest
  // (or a directory in its place, which the existence test counts as missing) records nothing.
  std::vector<std::string> InstalledFiles(const std::string& fa_directory);
  // The same paths handed to `visit` one after the other, so that a listing of a long manifest
  // holds its paths only once.
  void ForEachInstalledFile(const std::string& fa_directory,
                            const std::function<void(std::string_view path)>& visit);

  const TManifest& Manifest() const { return manifest_; }

  // Runs `work` on this store's manifest while holding the FA directory's lock, as the operations
  // above hold it, for an operation of its own on the record (relocate.h).
  void WithLock(const std::string& fa_directory, const std::function<void(TManifest& manifest)>& work);

 private:
  // Takes the lock for one operation, unless this store holds it already (the uninstall and the
  // install of a change), and releases what it took.
  class TOperationScope;

  TManifest manifest_;
  platform::DirectoryLock lock_;
  int operations_ = 0;
};
