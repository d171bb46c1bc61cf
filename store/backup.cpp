#include "store/backup.h"

#include <algorithm>

#include "platform/directory_search.h"
#include "platform/file_system.h"
#include "platform/path_style.h"
#include "store/exception.h"
#include "store/io_error.h"
#include "store/lib_store.h"
#include "store/messages.h"

namespace {

using platform::attributes::kDirectory;
using platform::attributes::kReadOnly;

TBackupStep FailedWith(int code) {
  return TBackupStep::Failed(messages::IoErrorMessage(code));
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

  std::vector<std::string> originals;
  auto search = platform::DirectorySearch::Begin(folder + platform::NativeSeparator() + "*");
  if (!search) {
    if (search.code() == platform::kFileNotFound) return {};
    throw EInOutError(search.code());
  }
  for (;;) {
    const auto& entry = search->Entry();
    // A folder inside is no original; the install refuses to use its name.
    if ((entry.attributes & kDirectory) == 0) originals.push_back(TargetPath(fa_directory, entry.name));
    const auto next = search->Next();
    if (next.code() == platform::kNoMoreFiles) break;
    if (!next) throw EInOutError(next.code());
  }
  std::sort(originals.begin(), originals.end());
  return originals;
}

TBackupStep KeepOriginal(const std::string& fa_directory, const std::string& target_path) {
  const auto original = platform::AttributesOf(target_path);
  if (!original) return FailedWith(original.code());
  if (*original & kReadOnly) return FailedWith(platform::kAccessDenied);

  const std::string folder = BackupFolderPath(fa_directory);
  const auto folder_attributes = platform::AttributesOf(folder);
  if (!folder_attributes) {
    if (folder_attributes.code() != platform::kFileNotFound) return FailedWith(folder_attributes.code());
    if (const auto made = platform::MakeDirectory(folder); !made) return FailedWith(made.code());
  } else if ((*folder_attributes & kDirectory) == 0) {
    return TBackupStep::Failed(messages::kBackupFolderNotAFolder);
  }

  const std::string backup = BackupPathOf(fa_directory, target_path);
  if (const auto existing = platform::AttributesOf(backup); existing) {
    return TBackupStep::Failed((*existing & kDirectory) != 0 ? messages::kBackupIsAFolder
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
  return found || (found.code() != platform::kFileNotFound && found.code() != platform::kPathNotFound);
}

TBackupStep PutOriginalBack(const std::string& fa_directory, const std::string& target_path) {
  const std::string backup = BackupPathOf(fa_directory, target_path);
  const auto found = platform::AttributesOf(backup);
  if (!found) {
    // Nothing waits: none was kept, or there is no folder (or a file stands in its place).
    if (found.code() == platform::kFileNotFound || found.code() == platform::kPathNotFound) {
      return TBackupStep::Done();
    }
    return FailedWith(found.code());
  }
  if ((*found & kDirectory) != 0) return TBackupStep::Failed(messages::kBackupIsAFolder);
  if (const auto moved = platform::MoveFileTo(backup, target_path); !moved) return FailedWith(moved.code());
  return TBackupStep::Done();
}

void RemoveBackupFolderIfEmpty(const std::string& fa_directory) {
  // Fails harmlessly while anything is inside, or when the name is not a folder.
  (void)platform::RemoveEmptyDirectory(BackupFolderPath(fa_directory));
}
