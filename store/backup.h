#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "store/fa_paths.h"
#include "store/reason.h"

class TManifest;

// The originals that an install replaced wait in the backup folder (kBackupFolderName), and the
// versions that changed after their install in its changed folder (kChangedFolderName).

// The target path of every original waiting in the backup of an FA directory, in byte order: the
// place each goes back to at uninstall. Empty when there is no backup folder. Raises EInOutError
// when the folder cannot be read, and Exception when something other than a folder stands at its
// place.
std::vector<std::string> WaitingOriginals(const std::string& fa_directory);

// Moves the unrecorded file at a target path into the backup, before an install replaces it. Fails,
// touching neither the file nor the backup, when the file is read-only (as a copy over it would),
// when the backup folder cannot be made, is no folder or is a link to somewhere else (the original
// would leave the FA directory), or when the backup already holds an entry of that name: the true
// original may be waiting there, and neither of the two may be lost.
TStep KeepOriginal(const std::string& fa_directory, const std::string& target_path);

// False only when it is certain that no original of a target path waits in the backup.
bool OriginalMayWait(const std::string& fa_directory, const std::string& target_path);

// The names of a directory's entries that a filter picks, read once, for an operation that asks
// of many files whether an entry of theirs may stand there (an original in the backup, a cut-off
// copy's temporary file beside it) and looks at the entry itself only where one may. A name counts
// in any letter case, so that an answer is never "no" where the volume would find the entry; a
// directory that cannot be read whole answers "maybe" to every name, and a missing one "no".
class TNamesIn {
 public:
  TNamesIn(const std::string& directory, const std::function<bool(std::string_view name)>& picked);

  // False only when no entry of that name, picked by the filter, stood in the directory.
  bool MayHold(std::string_view name) const;

 private:
  bool whole_ = false;
  std::unordered_set<std::string> folded_;
};

// Moves the original of a target path back from the backup into its free place: after an uninstall
// deleted the lib's file, or when the copy that was to replace the original failed. Done when no
// original of that name waits. A failed move leaves the original in the backup; nothing is taken
// from a backup folder that is a link.
TStep PutOriginalBack(const std::string& fa_directory, const std::string& target_path);

// The originals waiting in the backup that nothing claims: no recorded path names their place,
// and nothing stands there. Only an install or an uninstall cut off by a crash leaves such an
// original behind, and the uninstall puts it back. A place that cannot be looked at counts as
// free; the move back never replaces anything. When the backup folder exists but cannot be read
// whole, or is a link to somewhere else, `failure` says why, and `targets` holds the originals
// found before.
struct TUnclaimedOriginals {
  std::vector<std::string> targets;  // the places they go back to, in byte order
  std::optional<TReason> failure;
};
TUnclaimedOriginals UnclaimedOriginals(const std::string& fa_directory, const TManifest& manifest);

// Moves whatever stands at a recorded place, as it is (a file, a link, a folder, a FIFO), into the
// changed folder under its bare name, or "name.2", "name.3" ... when that is taken, and returns
// where it then lies. Fails, moving nothing, when the backup folder or the changed folder cannot
// be made or is no folder of its own.
TReasonOr<std::string> KeepChangedVersion(const std::string& fa_directory, const std::string& target_path);

// The full paths of the changed versions kept in the backup of an FA directory, in byte order.
// Raises as WaitingOriginals does.
std::vector<std::string> KeptChangedVersions(const std::string& fa_directory);

// Removes the backup folder when nothing waits in it any more; leaves anything else alone. An
// empty changed folder goes first. Fails when a folder cannot be looked at or an empty one cannot
// be removed.
TStep RemoveBackupFolderIfEmpty(const std::string& fa_directory);
