#include "store/lib_store.h"

#include "platform/file_system.h"
#include "platform/path_style.h"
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
    const std::string target = TargetPath(fa_directory, source_list[k]);
    // A CR would split the recorded line and a Ctrl-Z end the manifest's data there, and an
    // uninstall would then delete whatever the pieces name, a game file among them. Such a file
    // is neither copied nor recorded.
    if (target.find_first_of("\r\x1a") != std::string::npos) {
      failures.push_back({TFileFailure::Kind::kCopy, target, messages::kUnrecordableName});
      continue;
    }
    const bool recorded = manifest_.ContainsPath(target);
    // Only a copy that arrived is recorded, so that an uninstall never deletes a file this tool
    // did not put there.
    if (const auto copied = platform::CopyFileTo(source_list[k], target); !copied) {
      failures.push_back({TFileFailure::Kind::kCopy, target, messages::IoErrorMessage(copied.code())});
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
  manifest_.SaveSlots();
  RaiseIfAny(std::move(failures));
}

void TLibStore::UninstallLibs(const std::string& fa_directory) {
  manifest_.ClearSlots();
  manifest_.OpenManifest(fa_directory);
  TLineFileScope open_manifest(manifest_.File());

  std::vector<TFileFailure> failures;
  // Reading and deleting alternate: a failure while reading line i leaves the manifest as it was,
  // still naming whatever lines 1 to i - 1 named.
  for (int slot = 1; slot <= ManifestCapacity; ++slot) {
    if (!manifest_.ReadSlot(slot) || manifest_.IsFree(slot)) continue;
    const std::string path = manifest_.Slot(slot);
    if (!NamesFileInside(fa_directory, path)) {
      failures.push_back({TFileFailure::Kind::kDelete, path, messages::kOutsideFaDirectory});
      continue;
    }
    const auto removed = platform::RemoveFile(path);
    const bool gone = removed || removed.code() == platform::kFileNotFound || removed.code() == platform::kPathNotFound;
    if (gone) {
      manifest_.PutSlot(slot, {});
      continue;
    }
    failures.push_back({TFileFailure::Kind::kDelete, path, messages::IoErrorMessage(removed.code())});
  }
  // What could not be deleted stays recorded, so that a later uninstall tries it again.
  if (failures.empty()) {
    manifest_.EmptyManifest();
  } else {
    manifest_.SaveSlots();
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
