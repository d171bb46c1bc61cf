#include "store/lib_store.h"

#include <utility>

#include "platform/file_system.h"
#include "platform/path_style.h"
#include "store/backup.h"
#include "store/messages.h"

std::string BareName(const std::string& source_path) {
  const auto separator = source_path.find_last_of(platform::NativeSeparator());
  return separator == std::string::npos ? source_path : source_path.substr(separator + 1);
}

std::string TargetPath(const std::string& fa_directory, const std::string& source_path) {
  return fa_directory + platform::NativeSeparator() + BareName(source_path);
}

bool NamesFileInside(const std::string& fa_directory, const std::string& path) {
  const std::string name = BareName(path);
  // A NUL would end the path early on its way to the system.
  if (name.empty() || name == "." || name == ".." || name.find('\0') != std::string::npos) return false;
  // Windows also takes "/" for a separator, and ":" opens a stream of another file.
  if (platform::NativePathStyle() == platform::PathStyle::kWindows &&
      name.find_first_of("/:") != std::string::npos)
    return false;
  return path == TargetPath(fa_directory, path);
}

namespace {

std::string Describe(const std::vector<TFileFailure>& failures) {
  struct Texts {
    TFileFailure::Kind kind;
    const char* one;
    const char* many;
  };
  static constexpr Texts kTexts[] = {
      {TFileFailure::Kind::kCopy, messages::kCopyFailedOne, messages::kCopyFailedMany},
      {TFileFailure::Kind::kDelete, messages::kDeleteFailedOne, messages::kDeleteFailedMany},
      {TFileFailure::Kind::kRestore, messages::kRestoreFailedOne, messages::kRestoreFailedMany},
      {TFileFailure::Kind::kUnrecorded, messages::kUnrecordedOne, messages::kUnrecordedMany},
  };
  std::string text;
  for (const auto& texts : kTexts) {
    const TFileFailure* first = nullptr;
    int count = 0;
    for (const auto& failure : failures) {
      if (failure.kind != texts.kind) continue;
      if (first == nullptr) first = &failure;
      ++count;
    }
    if (first == nullptr) continue;
    if (!text.empty()) text += '\n';
    if (count == 1) {
      text += messages::Format(texts.one, {first->path, first->reason});
    } else {
      text += messages::Format(texts.many, {std::to_string(count), first->path, first->reason});
    }
  }
  return text;
}

void RaiseIfAny(std::vector<TFileFailure> failures) {
  if (!failures.empty()) throw ELibOperationError(std::move(failures));
}

}  // namespace

ELibOperationError::ELibOperationError(std::vector<TFileFailure> failures)
    : Exception(Describe(failures)), failures_(std::move(failures)) {}

void TLibStore::AddLib(const std::string& fa_directory, const std::vector<std::string>& source_list) {
  manifest_.ClearSlots();
  manifest_.OpenManifest(fa_directory);
  TLineFileScope open_manifest(manifest_.File());
  manifest_.LoadSlots();
  const int first_free = manifest_.FirstFreeSlot();

  std::vector<TFileFailure> failures;
  for (std::size_t k = 0; k < source_list.size(); ++k) {
    const std::string& source = source_list[k];
    const std::string target = TargetPath(fa_directory, source);
    // A CR would split the recorded line and a Ctrl-Z end the manifest's data there, and an
    // uninstall would then delete whatever the pieces name, a game file among them. Such a file
    // is neither copied nor recorded.
    if (target.find_first_of("\r\x1a") != std::string::npos) {
      failures.push_back({TFileFailure::Kind::kCopy, target, messages::kUnrecordableName});
      continue;
    }
    // A file of that name would stand where the originals wait.
    if (BareName(source) == kBackupFolderName) {
      failures.push_back({TFileFailure::Kind::kCopy, target, messages::kBackupFolderNameReserved});
      continue;
    }
    const bool recorded = manifest_.ContainsPath(target);
    // A file the manifest does not record is an original, of FA or of the user: it is moved into
    // the backup before it is replaced. A recorded file is a lib's own and is simply overwritten.
    // The open manifest is never moved away; its copy fails as the copy onto any held file does.
    const bool keeps_original =
        !recorded && target != ManifestPath(fa_directory) && platform::FileExists(target);
    if (keeps_original) {
      if (const auto kept = KeepOriginal(fa_directory, target); !kept.ok()) {
        failures.push_back({TFileFailure::Kind::kCopy, target, kept.Reason()});
        continue;
      }
    }
    // Only a copy that arrived is recorded, so that an uninstall never deletes a file this tool
    // did not put there.
    if (const auto copied = platform::CopyFileTo(source, target); !copied) {
      std::string reason = messages::IoErrorMessage(copied.code());
      // The copy either arrived whole or left the target free, so the original goes back at once.
      if (keeps_original && !PutOriginalBack(fa_directory, target).ok()) {
        reason = messages::Format(messages::kOriginalLeftInBackup, {reason});
      }
      failures.push_back({TFileFailure::Kind::kCopy, target, std::move(reason)});
      continue;
    }
    if (recorded) continue;
    // Each item has the slot of its position behind the first free one; when that slot is taken
    // or lies past the end, the lowest free slot serves instead.
    const std::size_t placed = static_cast<std::size_t>(first_free) + k;
    int slot = first_free != 0 && placed <= static_cast<std::size_t>(ManifestCapacity) ? static_cast<int>(placed) : 0;
    if (slot == 0 || !manifest_.IsFree(slot)) slot = manifest_.LowestFreeSlot();
    if (slot == 0) {
      failures.push_back({TFileFailure::Kind::kUnrecorded, target, {}});
      continue;
    }
    manifest_.PutSlot(slot, target);
  }
  RemoveBackupFolderIfEmpty(fa_directory);
  manifest_.SaveSlots();
  RaiseIfAny(std::move(failures));
}

void TLibStore::UninstallLibs(const std::string& fa_directory) {
  manifest_.ClearSlots();
  manifest_.OpenManifest(fa_directory);
  TLineFileScope open_manifest(manifest_.File());

  std::vector<TFileFailure> failures;
  std::vector<int> deleted;
  // Reading and deleting alternate: a failure while reading line i leaves the manifest as it was,
  // still naming whatever lines 1 to i - 1 named, and their originals still wait in the backup.
  for (int slot = 1; slot <= ManifestCapacity; ++slot) {
    if (!manifest_.ReadSlot(slot) || manifest_.IsFree(slot)) continue;
    const std::string& path = manifest_.Slot(slot);
    if (!NamesFileInside(fa_directory, path)) {
      failures.push_back({TFileFailure::Kind::kDelete, path, messages::kOutsideFaDirectory});
      continue;
    }
    const auto removed = platform::RemoveFile(path);
    const bool gone = removed || removed.code() == platform::kFileNotFound || removed.code() == platform::kPathNotFound;
    if (gone) {
      deleted.push_back(slot);
      continue;
    }
    failures.push_back({TFileFailure::Kind::kDelete, path, messages::IoErrorMessage(removed.code())});
  }
  // The originals go back only after every deletion, so that a path recorded twice (or, where
  // letter case does not count, under two spellings) never deletes an original just put back.
  // Before the first goes back, the manifest is written without the paths whose originals wait:
  // however the run ends from here on, no original put back is still recorded for the next
  // uninstall to delete. An original that cannot go back makes its path recorded again.
  std::vector<std::pair<int, std::string>> waiting;
  for (const int slot : deleted) {
    if (OriginalMayWait(fa_directory, manifest_.Slot(slot))) waiting.emplace_back(slot, manifest_.Slot(slot));
    manifest_.PutSlot(slot, {});
  }
  const bool written_before_restoring = !waiting.empty();
  if (written_before_restoring) manifest_.SaveSlots();
  bool recorded_again = false;
  for (auto& [slot, path] : waiting) {
    if (const auto restored = PutOriginalBack(fa_directory, path); !restored.ok()) {
      failures.push_back({TFileFailure::Kind::kRestore, path, restored.Reason()});
      manifest_.PutSlot(slot, std::move(path));
      recorded_again = true;
    }
  }
  RemoveBackupFolderIfEmpty(fa_directory);
  // What could not be deleted or put back stays recorded, so that a later uninstall tries again.
  if (!written_before_restoring || recorded_again) {
    if (failures.empty()) {
      manifest_.EmptyManifest();
    } else {
      manifest_.SaveSlots();
    }
  }
  RaiseIfAny(std::move(failures));
}

void TLibStore::ChangeToNewLib(const std::string& fa_directory, const std::vector<std::string>& source_list) {
  UninstallLibs(fa_directory);
  AddLib(fa_directory, source_list);
}

std::vector<std::string> TLibStore::InstalledFiles(const std::string& fa_directory) {
  manifest_.ClearSlots();
  const std::string path = ManifestPath(fa_directory);
  if (!platform::FileExists(path)) return {};
  TLineFile& file = manifest_.File();
  file.Bind(path);
  TLineFileScope open_manifest(file);
  file.OpenRead();
  manifest_.LoadSlots();
  file.CloseFile();
  std::vector<std::string> paths;
  for (int slot = 1; slot <= ManifestCapacity; ++slot) {
    if (!manifest_.IsFree(slot)) paths.push_back(manifest_.Slot(slot));
  }
  return paths;
}
