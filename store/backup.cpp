#include "store/backup.h"

#include <algorithm>

#include "platform/attributes.h"
#include "platform/directory_search.h"
#include "platform/file_system.h"
#include "platform/path.h"
#include "platform/path_style.h"
#include "store/exception.h"
#include "store/io_error.h"
#include "store/lib_store.h"
#include "store/manifest.h"
#include "store/messages.h"

namespace {

using platform::attributes::kDirectory;
using platform::attributes::kReadOnly;
using platform::attributes::kReparsePoint;

TBackupStep FailedWith(int code) {
  return TBackupStep::Failed(messages::IoErrorMessage(code));
}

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
bool IsChangedFolder(const std::string& target_path, unsigned attributes) {
  return IsRealFolder(attributes) && BareName(target_path) == kChangedFolderName;
}

// What stands at the backup folder's place.
struct TFolder {
  enum class Kind { kFolder, kMissing, kNotAFolder, kLink, kUnreadable } kind;
  int code = platform::kOk;  // for kUnreadable
};

TFolder LookAtFolder(const std::string& fa_directory) {
  const auto found = platform::AttributesOf(BackupFolderPath(fa_directory));
  if (!found) {
    if (found.code() == platform::kFileNotFound) return {TFolder::Kind::kMissing};
    return {TFolder::Kind::kUnreadable, found.code()};
  }
  if ((*found & kReparsePoint) != 0) return {TFolder::Kind::kLink};
  if ((*found & kDirectory) == 0) return {TFolder::Kind::kNotAFolder};
  return {TFolder::Kind::kFolder};
}

// The names of the files in the backup folder, or the code of the search's failure.
struct TListing {
  std::vector<std::string> names;
  int code = platform::kOk;
};

TListing ListFolder(const std::string& folder) {
  TListing listing;
  auto search = platform::DirectorySearch::Begin(folder + platform::NativeSeparator() + "*");
  if (!search) {
    if (search.code() != platform::kFileNotFound) listing.code = search.code();
    return listing;
  }
  for (;;) {
    const auto& entry = search->Entry();
    // A folder inside is no original; the install refuses to use its name. Nor is a temporary file
    // that a cut-off write left behind. A link to a folder is an original the install kept.
    bool original = (entry.attributes & kDirectory) == 0 && !platform::IsLeftoverName(entry.name);
    if ((entry.attributes & kDirectory) != 0 && entry.name != "." && entry.name != "..") {
      const auto itself = platform::AttributesOf(folder + platform::NativeSeparator() + entry.name);
      original = itself && !IsRealFolder(*itself);
    }
    if (original) listing.names.push_back(entry.name);
    const auto next = search->Next();
    if (next.code() == platform::kNoMoreFiles) break;
    if (!next) {
      listing.code = next.code();
      break;
    }
  }
  return listing;
}

}  // namespace

std::string BackupFolderPath(const std::string& fa_directory) {
  return fa_directory + platform::NativeSeparator() + kBackupFolderName;
}

std::string BackupPathOf(const std::string& fa_directory, const std::string& target_path) {
  return BackupFolderPath(fa_directory) + platform::NativeSeparator() + BareName(target_path);
}

std::vector<std::string> WaitingOriginals(const std::string& fa_directory) {
  const std::string folder = BackupFolderPath(fa_directory);
  const auto folder_attributes = platform::AttributesOf(folder);
  if (!folder_attributes) {
    if (folder_attributes.code() == platform::kFileNotFound) return {};
    throw EInOutError(folder_attributes.code());
  }
  if ((*folder_attributes & kDirectory) == 0)
    throw Exception(messages::Format(messages::kNotAFolder, {folder}));
  if ((*folder_attributes & kReparsePoint) != 0) throw Exception(messages::kBackupFolderIsALink);

  const TListing listing = ListFolder(folder);
  if (listing.code != platform::kOk) throw EInOutError(listing.code);
  std::vector<std::string> originals;
  for (const auto& name : listing.names) originals.push_back(TargetPath(fa_directory, name));
  std::sort(originals.begin(), originals.end());
  return originals;
}

TBackupStep KeepOriginal(const std::string& fa_directory, const std::string& target_path) {
  const auto original = platform::AttributesOf(target_path);
  if (!original) return FailedWith(original.code());
  if (*original & kReadOnly) return FailedWith(platform::kAccessDenied);

  switch (const TFolder folder = LookAtFolder(fa_directory); folder.kind) {
    case TFolder::Kind::kFolder:
      break;
    case TFolder::Kind::kMissing:
      if (const auto made = platform::MakeDirectory(BackupFolderPath(fa_directory)); !made)
        return FailedWith(made.code());
      break;
    case TFolder::Kind::kNotAFolder:
      return TBackupStep::Failed(messages::kBackupFolderNotAFolder);
    case TFolder::Kind::kLink:
      return TBackupStep::Failed(messages::kBackupFolderIsALink);
    case TFolder::Kind::kUnreadable:
      return FailedWith(folder.code);
  }

  const std::string backup = BackupPathOf(fa_directory, target_path);
  if (const auto existing = platform::AttributesOf(backup); existing) {
    return TBackupStep::Failed(IsRealFolder(*existing) ? messages::kBackupIsAFolder
                                                       : messages::kBackupAlreadyTaken);
  } else if (existing.code() != platform::kFileNotFound) {
    return FailedWith(existing.code());
  }
  // The move never replaces an entry, so a backup that appeared meanwhile is kept as well.
  if (const auto moved = platform::MoveFileTo(target_path, backup); !moved) return FailedWith(moved.code());
  return TBackupStep::Done();
}

bool OriginalMayWait(const std::string& fa_directory, const std::string& target_path) {
  const auto found = platform::AttributesOf(BackupPathOf(fa_directory, target_path));
  if (found && IsChangedFolder(target_path, *found)) return false;
  return found || !IsMissing(found.code());
}

TBackupStep PutOriginalBack(const std::string& fa_directory, const std::string& target_path) {
  switch (const TFolder folder = LookAtFolder(fa_directory); folder.kind) {
    case TFolder::Kind::kFolder:
      break;
    case TFolder::Kind::kMissing:
    case TFolder::Kind::kNotAFolder:
      return TBackupStep::Done();  // nothing can wait there
    case TFolder::Kind::kLink:
      return TBackupStep::Failed(messages::kBackupFolderIsALink);
    case TFolder::Kind::kUnreadable:
      return FailedWith(folder.code);
  }
  const std::string backup = BackupPathOf(fa_directory, target_path);
  const auto found = platform::AttributesOf(backup);
  if (!found) {
    if (IsMissing(found.code())) return TBackupStep::Done();  // none was kept
    return FailedWith(found.code());
  }
  if (IsChangedFolder(target_path, *found)) return TBackupStep::Done();
  if (IsRealFolder(*found)) return TBackupStep::Failed(messages::kBackupIsAFolder);
  if (const auto moved = platform::MoveFileTo(backup, target_path); !moved) return FailedWith(moved.code());
  return TBackupStep::Done();
}

TUnclaimedOriginals UnclaimedOriginals(const std::string& fa_directory, const TManifest& manifest) {
  TUnclaimedOriginals unclaimed;
  switch (const TFolder folder = LookAtFolder(fa_directory); folder.kind) {
    case TFolder::Kind::kFolder:
      break;
    case TFolder::Kind::kMissing:
    case TFolder::Kind::kNotAFolder:
      return unclaimed;
    case TFolder::Kind::kLink:
      unclaimed.failure = messages::kBackupFolderIsALink;
      return unclaimed;
    case TFolder::Kind::kUnreadable:
      unclaimed.failure = messages::IoErrorMessage(folder.code);
      return unclaimed;
  }
  const TListing listing = ListFolder(BackupFolderPath(fa_directory));
  if (listing.code != platform::kOk) unclaimed.failure = messages::IoErrorMessage(listing.code);
  for (const auto& name : listing.names) {
    // An install never keeps a file whose name no manifest line can hold, so such a file is none
    // of its originals; recorded after a failed move back, its path would break into pieces.
    if (name.find_first_of("\r\x1a") != std::string::npos) continue;
    const std::string target = TargetPath(fa_directory, name);
    if (manifest.ContainsPath(target)) continue;
    // Something at the place may be the user's own; neither is touched.
    if (platform::AttributesOf(target)) continue;
    unclaimed.targets.push_back(target);
  }
  std::sort(unclaimed.targets.begin(), unclaimed.targets.end());
  return unclaimed;
}

std::string ChangedFolderPath(const std::string& fa_directory) {
  return BackupFolderPath(fa_directory) + platform::NativeSeparator() + kChangedFolderName;
}

TKeptVersion KeepChangedVersion(const std::string& fa_directory, const std::string& target_path) {
  const auto standing = platform::StatusOf(target_path);
  if (!standing) return {FailedWith(standing.code()), {}};
  switch (const TFolder folder = LookAtFolder(fa_directory); folder.kind) {
    case TFolder::Kind::kFolder:
      break;
    case TFolder::Kind::kMissing:
      if (const auto made = platform::MakeDirectory(BackupFolderPath(fa_directory)); !made)
        return {FailedWith(made.code()), {}};
      break;
    case TFolder::Kind::kNotAFolder:
      return {TBackupStep::Failed(messages::kBackupFolderNotAFolder), {}};
    case TFolder::Kind::kLink:
      return {TBackupStep::Failed(messages::kBackupFolderIsALink), {}};
    case TFolder::Kind::kUnreadable:
      return {FailedWith(folder.code), {}};
  }
  const std::string changed = ChangedFolderPath(fa_directory);
  if (const auto found = platform::AttributesOf(changed); !found) {
    if (found.code() != platform::kFileNotFound) return {FailedWith(found.code()), {}};
    if (const auto made = platform::MakeDirectory(changed); !made && made.code() != platform::kAlreadyExists)
      return {FailedWith(made.code()), {}};
  } else if (!IsRealFolder(*found)) {
    return {TBackupStep::Failed(messages::kChangedFolderTaken), {}};
  }
  // The first free name; a name taken meanwhile refuses the move, which then tries the next.
  using Kind = platform::FileStatus::Kind;
  const bool folder_or_link = standing->kind == Kind::kFolder || standing->kind == Kind::kLink;
  const std::string name = BareName(target_path);
  constexpr int kMostNumbers = 10000;
  for (int number = 1; number <= kMostNumbers; ++number) {
    const std::string kept = changed + platform::NativeSeparator() + name +
                             (number == 1 ? std::string() : "." + std::to_string(number));
    const auto taken = platform::AttributesOf(kept);
    if (taken) continue;
    if (!IsMissing(taken.code())) return {FailedWith(taken.code()), {}};
    const auto moved = folder_or_link ? platform::MoveFolderOrLinkTo(target_path, kept)
                                      : platform::MoveFileTo(target_path, kept);
    if (moved) return {TBackupStep::Done(), kept};
    if (moved.code() != platform::kAlreadyExists) return {FailedWith(moved.code()), {}};
  }
  return {FailedWith(platform::kAlreadyExists), {}};
}

std::vector<std::string> KeptChangedVersions(const std::string& fa_directory) {
  const std::string changed = ChangedFolderPath(fa_directory);
  const auto found = platform::AttributesOf(changed);
  if (!found) {
    if (IsMissing(found.code())) return {};
    throw EInOutError(found.code());
  }
  if (!IsRealFolder(*found)) return {};  // the original of a file named "changed", or nothing of ours
  std::vector<std::string> kept;
  auto search = platform::DirectorySearch::Begin(changed + platform::NativeSeparator() + "*");
  if (!search) {
    if (search.code() == platform::kFileNotFound) return kept;
    throw EInOutError(search.code());
  }
  for (;;) {
    const std::string& name = search->Entry().name;
    if (name != "." && name != "..") kept.push_back(changed + platform::NativeSeparator() + name);
    const auto next = search->Next();
    if (next.code() == platform::kNoMoreFiles) break;
    if (!next) throw EInOutError(next.code());
  }
  std::sort(kept.begin(), kept.end());
  return kept;
}

void RemoveBackupFolderIfEmpty(const std::string& fa_directory) {
  // Both fail harmlessly while anything is inside, or when the name is not a folder (the original
  // of a file named "changed" stays, and so does the backup folder around it).
  // Windows would remove a link to a folder too, which may be a kept original.
  const std::string changed = ChangedFolderPath(fa_directory);
  if (const auto found = platform::AttributesOf(changed); found && IsRealFolder(*found))
    (void)platform::RemoveEmptyDirectory(changed);
  (void)platform::RemoveEmptyDirectory(BackupFolderPath(fa_directory));
}
