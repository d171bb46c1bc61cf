#include "store/backup.h"

#include <algorithm>
#include <functional>

#include "platform/attributes.h"
#include "platform/directory_search.h"
#include "platform/file_system.h"
#include "platform/path.h"
#include "platform/path_style.h"
#include "platform/result.h"
#include "store/exception.h"
#include "store/io_error.h"
#include "store/manifest.h"
#include "store/messages.h"
#include "store/name_case.h"

namespace {

using platform::attributes::kDirectory;
using platform::attributes::kReadOnly;
using platform::attributes::kReparsePoint;

bool IsMissing(int code) {
  return code == platform::kFileNotFound || code == platform::kPathNotFound;
}

// A folder of its own. A link to a folder is an entry like a file: it is kept and put back as the
// link it is.
bool IsRealFolder(unsigned attributes) {
  return (attributes & kDirectory) != 0 && (attributes & kReparsePoint) == 0;
}

// The folder of the changed versions, which stands where the original of a file named "changed"
// would wait; no original waits there then.
bool IsChangedFolder(const std::string& fa_directory, const std::string& target_path, unsigned attributes) {
  return IsRealFolder(attributes) && RelativePathOf(fa_directory, target_path) == kChangedFolderName;
}

// The folders of a relative path in the backup, made where missing, none of them through a link.
// The changed versions' folder holds none of the originals.
TStep MakeFoldersInBackup(const std::string& fa_directory, const std::string& relative) {
  std::vector<std::string> names = ComponentsOf(relative);
  names.pop_back();
  if (names.empty()) return TStep::Done();
  if (FoldedName(names.front()) == FoldedName(kChangedFolderName))
    return TReason::Store(TStoreReason::kBackupIsAFolder);
  const std::string backup = BackupFolderPath(fa_directory);
  const auto chain = platform::WalkFolders(backup, names);
  if (!chain) return TReason::System(chain.code());
  if (chain->blocked) return TReason::Store(TStoreReason::kThroughLink);
  std::string folder = backup;
  for (std::size_t level = 0; level < names.size(); ++level) {
    folder += platform::NativeSeparator() + names[level];
    if (level < chain->folders) continue;
    if (const auto made = platform::MakeDirectory(folder); !made && made.code() != platform::kAlreadyExists)
      return TReason::System(made.code());
  }
  return TStep::Done();
}

// A removal that meets something inside, or no folder at the name (the original of a file named
// "changed" stays, and so does the backup folder around it), leaves it as it is and is done.
TStep RemoveIfEmpty(const std::string& folder) {
  const auto removed = platform::RemoveEmptyDirectory(folder);
  if (removed || IsMissing(removed.code())) return TStep::Done();
  const int code = removed.code();
  if (code == platform::kDirectoryNotEmpty || code == platform::kNotADirectory) return TStep::Done();
  return TReason::System(code);
}

// Removes the empty folders below a folder of the backup that stand for folders of FA's (where
// `in_fa` has a folder of the same name), the inner before the outer; any other folder, and a
// link, which may be a kept original, is left alone. A removal that fails for another reason than
// what is inside fails the step.
TStep RemoveEmptyFoldersBelow(const std::string& folder, const std::string& in_fa) {
  std::vector<std::string> inner;
  {
    auto search = platform::DirectorySearch::Begin(folder + platform::NativeSeparator() + "*");
    if (!search) return IsMissing(search.code()) ? TStep::Done() : TStep(TReason::System(search.code()));
    for (bool more = true; more; more = search->Next().ok()) {
      const auto& entry = search->Entry();
      if ((entry.attributes & kDirectory) == 0 || entry.name == "." || entry.name == "..") continue;
      inner.push_back(folder + platform::NativeSeparator() + entry.name);
    }
  }
  for (const auto& path : inner) {
    const auto itself = platform::AttributesOf(path);
    if (!itself || !IsRealFolder(*itself)) continue;
    const std::string counterpart = in_fa + platform::NativeSeparator() + platform::FileNameOf(path);
    const auto in_fa_itself = platform::AttributesOf(counterpart);
    if (!in_fa_itself || !IsRealFolder(*in_fa_itself)) continue;
    if (const TStep below = RemoveEmptyFoldersBelow(path, counterpart); !below) return below;
    if (const TStep removed = RemoveIfEmpty(path); !removed) return removed;
  }
  return TStep::Done();
}

// What stands at the backup folder's place, when it can be looked at. A folder that the system
// shows (made by an earlier version, or shown again by the user) is hidden when it takes an entry.
enum class TFolder { kFolder, kShownFolder, kMissing, kNotAFolder, kLink };

platform::Result<TFolder> LookAtFolder(const std::string& fa_directory) {
  const auto found = platform::AttributesOf(BackupFolderPath(fa_directory));
  if (!found) {
    if (found.code() == platform::kFileNotFound) return TFolder::kMissing;
    return platform::Status::Failure(found.code());
  }
  if ((*found & kReparsePoint) != 0) return TFolder::kLink;
  if ((*found & kDirectory) == 0) return TFolder::kNotAFolder;
  return (*found & platform::attributes::kHidden) != 0 ? TFolder::kFolder : TFolder::kShownFolder;
}

// The backup folder, ready to take an entry: made when it is missing.
TStep MakeFolderReady(const std::string& fa_directory) {
  const auto folder = LookAtFolder(fa_directory);
  if (!folder) return TReason::System(folder.code());
  switch (*folder) {
    case TFolder::kFolder:
      return TStep::Done();
    case TFolder::kShownFolder:
      // Only the trees' view of it changes; a folder that cannot be hidden still takes originals.
      (void)platform::HideFolder(BackupFolderPath(fa_directory));
      return TStep::Done();
    case TFolder::kMissing:
      if (const auto made = platform::MakeDirectory(BackupFolderPath(fa_directory)); !made)
        return TReason::System(made.code());
      (void)platform::HideFolder(BackupFolderPath(fa_directory));
      return TStep::Done();
    case TFolder::kNotAFolder:
      return TReason::Store(TStoreReason::kBackupFolderNotAFolder);
    case TFolder::kLink:
      return TReason::Store(TStoreReason::kBackupFolderIsALink);
  }
  return TStep::Done();  // not reached
}

// Whether originals may wait in the backup folder, for taking them out: none where it is missing
// or no folder, and nothing is taken from a link.
TReasonOr<bool> MayHoldOriginals(const std::string& fa_directory) {
  const auto folder = LookAtFolder(fa_directory);
  if (!folder) return TReason::System(folder.code());
  switch (*folder) {
    case TFolder::kFolder:
    case TFolder::kShownFolder:
      return true;
    case TFolder::kMissing:
    case TFolder::kNotAFolder:
      return false;
    case TFolder::kLink:
      return TReason::Store(TStoreReason::kBackupFolderIsALink);
  }
  return false;  // not reached
}

// Hands the name of each original in the backup folder to `found`, in the folder's order, as far
// as the search gets; returns how it ended. A missing folder holds none. The caller only gathers
// the names, so that the search runs through before anything else is looked at.
platform::Status ForEachOriginalName(const std::string& folder,
                                     const std::function<void(const std::string& name)>& found,
                                     const std::string& prefix = std::string()) {
  // The folders inside are read once this search is done, so that one search is open at a time.
  std::vector<std::string> inner;
  {
    auto search = platform::DirectorySearch::Begin(folder + platform::NativeSeparator() + "*");
    if (!search) {
      if (search.code() == platform::kFileNotFound) return {};
      return platform::Status::Failure(search.code());
    }
    for (;;) {
      const auto& entry = search->Entry();
      // A folder inside holds the originals of a folder of FA at their places (the changed
      // versions' folder none). Nor is a temporary file that a cut-off write left behind an
      // original. A link to a folder is an original the install kept.
      bool original = (entry.attributes & kDirectory) == 0 && !platform::IsLeftoverName(entry.name);
      if ((entry.attributes & kDirectory) != 0 && entry.name != "." && entry.name != "..") {
        const auto itself = platform::AttributesOf(folder + platform::NativeSeparator() + entry.name);
        original = itself && !IsRealFolder(*itself);
        if (itself && IsRealFolder(*itself) && !(prefix.empty() && entry.name == kChangedFolderName))
          inner.push_back(entry.name);
      }
      if (original) found(prefix + entry.name);
      const auto next = search->Next();
      if (next.code() == platform::kNoMoreFiles) break;
      if (!next) return next;
    }
  }
  for (const auto& name : inner) {
    const auto listed = ForEachOriginalName(folder + platform::NativeSeparator() + name, found,
                                            prefix + name + platform::NativeSeparator());
    if (!listed) return listed;
  }
  return {};
}

// The name of the entry at a path as its directory spells it. Where letter case does not count, a
// path reaches the entry in any spelling, and a move to a path spells the entry as the path does:
// an original moved by the spelling of the lib's file would come back in that spelling, and FA's
// "a.txt" would be "A.txt" after the uninstall. The path's own name where no entry of that name
// (in any case) answers.
std::string OwnNameAt(const std::string& path) {
  const std::string asked = BareName(path);
  const auto search = platform::DirectorySearch::Begin(path, platform::DirectorySearch::Detail::kKind);
  if (!search || FoldedName(search->Entry().name) != FoldedName(asked)) return asked;
  return search->Entry().name;
}

// The path with its last name replaced by `name`, in the same folder.
std::string WithName(const std::string& path, const std::string& name) {
  return path.substr(0, path.size() - BareName(path).size()) + name;
}

// A failure at a path in the backup. A name too long there is that path's, longer than the
// original's own place (which was just found), and the report names it.
TReason ReasonAt(int code, const std::string& path) {
  const TReason reason = TReason::System(code);
  return IsNameTooLong(code) ? reason.At(path) : reason;
}

}  // namespace

std::vector<std::string> WaitingOriginals(const std::string& fa_directory) {
  const std::string folder = BackupFolderPath(fa_directory);
  const auto folder_attributes = platform::AttributesOf(folder);
  if (!folder_attributes) {
    if (folder_attributes.code() == platform::kFileNotFound) return {};
    throw EInOutError(folder_attributes.code(), folder);
  }
  if ((*folder_attributes & kDirectory) == 0)
    throw Exception(messages::Format(messages::kNotAFolder, {folder}));
  if ((*folder_attributes & kReparsePoint) != 0) throw Exception(messages::kBackupFolderIsALink);

  std::vector<std::string> originals;
  const auto listed = ForEachOriginalName(
      folder, [&](const std::string& name) { originals.push_back(PlacePath(fa_directory, name)); });
  if (!listed) throw EInOutError(listed.code(), folder);
  std::sort(originals.begin(), originals.end());
  return originals;
}

TStep KeepOriginal(const std::string& fa_directory, const std::string& target_path) {
  const auto original = platform::AttributesOf(target_path);
  if (!original) return TReason::System(original.code());
  if (*original & kReadOnly) return TReason::System(platform::kAccessDenied);
  if (const TStep ready = MakeFolderReady(fa_directory); !ready) return ready;
  if (const TStep ready = MakeFoldersInBackup(fa_directory, RelativePathOf(fa_directory, target_path)); !ready)
    return ready;

  // The original waits under its own name, whatever the spelling of the lib's file.
  const std::string backup = BackupPathOf(fa_directory, WithName(target_path, OwnNameAt(target_path)));
  // The move never replaces an entry; what stands in its way is looked at only then (a look at
  // the free name beforehand would read the whole backup folder under Wine, for every original).
  const auto moved = platform::MoveFileTo(target_path, backup);
  if (moved) return TStep::Done();
  if (moved.code() == platform::kAlreadyExists) {
    if (const auto existing = platform::AttributesOf(backup); existing) {
      return TReason::Store(IsRealFolder(*existing) ? TStoreReason::kBackupIsAFolder
                                                    : TStoreReason::kBackupAlreadyTaken);
    }
  }
  return ReasonAt(moved.code(), backup);
}

bool OriginalMayWait(const std::string& fa_directory, const std::string& target_path) {
  const auto found = platform::AttributesOf(BackupPathOf(fa_directory, target_path));
  if (found && IsChangedFolder(fa_directory, target_path, *found)) return false;
  return found || !IsMissing(found.code());
}

TNamesIn::TNamesIn(const std::string& directory, const std::function<bool(std::string_view name)>& picked) {
  auto search = platform::DirectorySearch::Begin(directory + platform::NativeSeparator() + "*",
                                                 platform::DirectorySearch::Detail::kKind);
  if (!search) {
    whole_ = IsMissing(search.code());
    return;
  }
  for (;;) {
    const std::string& name = search->Entry().name;
    if (name != "." && name != ".." && picked(name)) folded_.insert(FoldedName(name));
    const auto next = search->Next();
    if (next.code() == platform::kNoMoreFiles) break;
    if (!next) return;
  }
  whole_ = true;
}

bool TNamesIn::MayHold(std::string_view name) const {
  return !whole_ || folded_.count(FoldedName(name)) != 0;
}

TStep PutOriginalBack(const std::string& fa_directory, const std::string& target_path) {
  const auto may_hold = MayHoldOriginals(fa_directory);
  if (!may_hold) return may_hold.Failure();
  if (!*may_hold) return TStep::Done();
  const std::string backup = BackupPathOf(fa_directory, target_path);
  const auto found = platform::AttributesOf(backup);
  if (!found) {
    if (IsMissing(found.code())) return TStep::Done();  // none was kept
    return TReason::System(found.code());
  }
  if (IsChangedFolder(fa_directory, target_path, *found)) return TStep::Done();
  if (IsRealFolder(*found)) return TReason::Store(TStoreReason::kBackupIsAFolder);
  // Back under the spelling it waited under, its own.
  if (const auto moved = platform::MoveFileTo(backup, WithName(target_path, OwnNameAt(backup))); !moved)
    return TReason::System(moved.code());
  return TStep::Done();
}

TUnclaimedOriginals UnclaimedOriginals(const std::string& fa_directory, const TManifest& manifest) {
  TUnclaimedOriginals unclaimed;
  const auto may_hold = MayHoldOriginals(fa_directory);
  if (!may_hold) {
    unclaimed.failure = may_hold.Failure();
    return unclaimed;
  }
  if (!*may_hold) return unclaimed;
  std::vector<std::string> names;
  const auto listed = ForEachOriginalName(BackupFolderPath(fa_directory),
                                          [&](const std::string& name) { names.push_back(name); });
  if (!listed) unclaimed.failure = TReason::System(listed.code());
  for (const auto& name : names) {
    // An install never keeps a file whose name no manifest line can hold, so such a file is none
    // of its originals; recorded after a failed move back, its path would break into pieces.
    if (name.find_first_of("\r\x1a") != std::string::npos) continue;
    const std::string target = PlacePath(fa_directory, name);
    if (manifest.ContainsPath(target)) continue;
    // Something at the place may be the user's own; neither is touched.
    if (platform::AttributesOf(target)) continue;
    unclaimed.targets.push_back(target);
  }
  std::sort(unclaimed.targets.begin(), unclaimed.targets.end());
  return unclaimed;
}

TReasonOr<std::string> KeepChangedVersion(const std::string& fa_directory, const std::string& target_path) {
  const auto standing = platform::StatusOf(target_path);
  if (!standing) return TReason::System(standing.code());
  if (const TStep ready = MakeFolderReady(fa_directory); !ready) return ready.Failure();
  const std::string changed = ChangedFolderPath(fa_directory);
  if (const auto found = platform::AttributesOf(changed); !found) {
    if (found.code() != platform::kFileNotFound) return TReason::System(found.code());
    if (const auto made = platform::MakeDirectory(changed); !made && made.code() != platform::kAlreadyExists)
      return TReason::System(made.code());
  } else if (!IsRealFolder(*found)) {
    return TReason::Store(TStoreReason::kChangedFolderTaken);
  }
  // The first free name; a name taken meanwhile refuses the move, which then tries the next.
  using Kind = platform::FileStatus::Kind;
  const bool folder_or_link = standing->kind == Kind::kFolder || standing->kind == Kind::kLink;
  const std::string name = BareName(target_path);
  constexpr int kMostNumbers = 10000;
  for (int number = 1; number <= kMostNumbers; ++number) {
    std::string kept = changed + platform::NativeSeparator() + name +
                       (number == 1 ? std::string() : "." + std::to_string(number));
    const auto taken = platform::AttributesOf(kept);
    if (taken) continue;
    if (!IsMissing(taken.code())) return ReasonAt(taken.code(), kept);
    const auto moved = folder_or_link ? platform::MoveFolderOrLinkTo(target_path, kept)
                                      : platform::MoveFileTo(target_path, kept);
    if (moved) return kept;
    if (moved.code() != platform::kAlreadyExists) return ReasonAt(moved.code(), kept);
  }
  return TReason::System(platform::kAlreadyExists);
}

std::vector<std::string> KeptChangedVersions(const std::string& fa_directory) {
  const std::string changed = ChangedFolderPath(fa_directory);
  const auto found = platform::AttributesOf(changed);
  if (!found) {
    if (IsMissing(found.code())) return {};
    throw EInOutError(found.code(), changed);
  }
  if (!IsRealFolder(*found)) return {};  // the original of a file named "changed", or nothing of ours
  std::vector<std::string> kept;
  auto search = platform::DirectorySearch::Begin(changed + platform::NativeSeparator() + "*");
  if (!search) {
    if (search.code() == platform::kFileNotFound) return kept;
    throw EInOutError(search.code(), changed);
  }
  for (;;) {
    const std::string& name = search->Entry().name;
    if (name != "." && name != "..") kept.push_back(changed + platform::NativeSeparator() + name);
    const auto next = search->Next();
    if (next.code() == platform::kNoMoreFiles) break;
    if (!next) throw EInOutError(next.code(), changed);
  }
  std::sort(kept.begin(), kept.end());
  return kept;
}

TStep RemoveBackupFolderIfEmpty(const std::string& fa_directory) {
  // Windows would remove a link to a folder too, which may be a kept original.
  const std::string backup = BackupFolderPath(fa_directory);
  const auto standing = platform::AttributesOf(backup);
  if (!standing && !IsMissing(standing.code())) return TReason::System(standing.code());
  if (!standing || !IsRealFolder(*standing)) return TStep::Done();
  // The folders of the originals of FA's own folders go as they empty, and so does the changed
  // versions' folder.
  if (const TStep below = RemoveEmptyFoldersBelow(backup, fa_directory); !below) return below;
  const std::string changed = ChangedFolderPath(fa_directory);
  const auto found = platform::AttributesOf(changed);
  if (!found && !IsMissing(found.code())) return TReason::System(found.code());
  if (found && IsRealFolder(*found)) {
    if (const TStep removed = RemoveIfEmpty(changed); !removed) return removed;
  }
  return RemoveIfEmpty(backup);
}
