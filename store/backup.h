#pragma once

#include <string>
#include <vector>

class TManifest;

// The originals that an install replaced wait in a folder beside the manifest, each under its bare
// name, until the uninstall puts them back. The first original kept under a name is never replaced,
// so the folder holds the file that stood there before any lib.
inline constexpr const char* kBackupFolderName = "dorvane.bak";

// The backup folder of an FA directory: its directory, the separator and "dorvane.bak", the
// separator always inserted as for the manifest.
std::string BackupFolderPath(const std::string& fa_directory);

// Where the original of a target path waits: the backup folder, the separator, the bare name.
std::string BackupPathOf(const std::string& fa_directory, const std::string& target_path);

// The target path of every original waiting in the backup of an FA directory, in byte order: the
// place each goes back to at uninstall. Empty when there is no backup folder. Raises EInOutError
// when the folder cannot be read, and Exception when something other than a folder stands at its
// place.
std::vector<std::string> WaitingOriginals(const std::string& fa_directory);

// The outcome of one step on the backup: done, or the error text of the file it was for.
class TBackupStep {
 public:
  static TBackupStep Done() { return TBackupStep(true, {}); }
  static TBackupStep Failed(std::string reason) { return TBackupStep(false, std::move(reason)); }

  bool ok() const { return ok_; }
  const std::string& Reason() const { return reason_; }

 private:
  TBackupStep(bool ok, std::string reason) : ok_(ok), reason_(std::move(reason)) {}
  bool ok_;
  std::string reason_;
};

// Moves the unrecorded file at a target path into the backup, before an install replaces it. Fails,
// touching neither the file nor the backup, when the file is read-only (as a copy over it would),
// when the backup folder cannot be made, is no folder or is a link to somewhere else (the original
// would leave the FA directory), or when the backup already holds an entry of that name: the true
// original may be waiting there, and neither of the two may be lost.
TBackupStep KeepOriginal(const std::string& fa_directory, const std::string& target_path);

// False only when it is certain that no original of a target path waits in the backup.
bool OriginalMayWait(const std::string& fa_directory, const std::string& target_path);

// Moves the original of a target path back from the backup into its free place: after an uninstall
// deleted the lib's file, or when the copy that was to replace the original failed. Done when no
// original of that name waits. A failed move leaves the original in the backup; nothing is taken
// from a backup folder that is a link.
TBackupStep PutOriginalBack(const std::string& fa_directory, const std::string& target_path);

// The originals waiting in the backup that nothing claims: no recorded path names their place,
// and nothing stands there. Only an install or an uninstall cut off by a crash leaves such an
// original behind, and the uninstall puts it back. A place that cannot be looked at counts as
// free; the move back never replaces anything. `failure` is the error text when the backup folder
// exists but cannot be read, or is a link to somewhere else; empty otherwise.
struct TUnclaimedOriginals {
  std::vector<std::string> targets;  // the places they go back to, in byte order
  std::string failure;
};
TUnclaimedOriginals UnclaimedOriginals(const std::string& fa_directory, const TManifest& manifest);

// A file that changed after its install is kept in a folder of the backup, never taken for an
// original: dorvane.bak, the separator, "changed". A lib file named "changed" may keep its original
// under the same name; while that original waits, no changed version can be kept, and while changed
// versions wait, no original of that name is taken (neither is ever replaced).
inline constexpr const char* kChangedFolderName = "changed";
std::string ChangedFolderPath(const std::string& fa_directory);

// Moves whatever stands at a recorded place, as it is (a file, a link, a folder, a FIFO), into the
// changed folder under its bare name, or "name.2", "name.3" ... when that is taken. `path` is where
// it then lies. Fails, moving nothing, when the backup folder or the changed folder cannot be made
// or is no folder of its own.
struct TKeptVersion {
  TBackupStep step;
  std::string path;
};
TKeptVersion KeepChangedVersion(const std::string& fa_directory, const std::string& target_path);

// The full paths of the changed versions kept in the backup of an FA directory, in byte order.
// Raises as WaitingOriginals does.
std::vector<std::string> KeptChangedVersions(const std::string& fa_directory);

// Removes the backup folder when nothing waits in it any more; leaves anything else alone. An
// empty changed folder goes first.
void RemoveBackupFolderIfEmpty(const std::string& fa_directory);
