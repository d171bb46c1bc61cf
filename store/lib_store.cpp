#include "store/lib_store.h"

#include <limits>
#include <map>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "platform/collation.h"
#include "platform/directory_search.h"
#include "platform/file_system.h"
#include "platform/path_style.h"
#include "platform/volume.h"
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

namespace {

// One copy that an install makes, decided before any file changes. Its source and target are
// formed again from the source list where they are needed, so that a lib of many files is not held
// three times.
struct TPlannedCopy {
  std::size_t item;            // its position in the source list
  int slot = 0;                // the slot this install gave the target; 0: recorded before
  bool kept_original = false;  // its original was moved into the backup for it
  bool arrived = false;        // a copy to its target arrived, its own or a later item's
};

// The originals an install has moved into the backup while the manifest does not yet record their
// places. When the install ends before that record is written, nothing would ever put them back,
// so they go back at once.
class TMovesNotYetRecorded {
 public:
  explicit TMovesNotYetRecorded(const std::string& fa_directory) : fa_directory_(fa_directory) {}
  TMovesNotYetRecorded(const TMovesNotYetRecorded&) = delete;
  TMovesNotYetRecorded& operator=(const TMovesNotYetRecorded&) = delete;
  ~TMovesNotYetRecorded() {
    if (targets_.empty()) return;
    for (const auto& target : targets_) (void)PutOriginalBack(fa_directory_, target);
    RemoveBackupFolderIfEmpty(fa_directory_);
  }

  void Add(const std::string& target) { targets_.push_back(target); }
  // The manifest now records every place: from here on an original goes back only once its place
  // is recorded no more.
  void Recorded() { targets_.clear(); }

 private:
  const std::string& fa_directory_;
  std::vector<std::string> targets_;
};

// How the FA directory's volume tells names apart. Where letter case does not count (Windows, FAT),
// "Data.pak" recorded by one lib and "data.pak" of the next name the same file, which is a lib's
// own and no original.
class TSpelling {
 public:
  explicit TSpelling(const std::string& fa_directory) {
    const auto volume = platform::VolumeCaseOf(fa_directory);
    ignore_case_ = volume && !volume->case_sensitive;
  }

  // Equal for two paths exactly when they name the same entry.
  std::string Key(const std::string& path) const {
    return ignore_case_ ? platform::LowerCaseText(path) : path;
  }
  bool IgnoresCase() const { return ignore_case_; }

 private:
  bool ignore_case_ = false;
};

// Whether a failed copy left its place as it found it: empty. A place that cannot be looked at may
// hold a part of the copy.
bool PlaceIsFree(const std::string& target) {
  const auto standing = platform::AttributesOf(target);
  return !standing &&
         (standing.code() == platform::kFileNotFound || standing.code() == platform::kPathNotFound);
}

}  // namespace

// The order of an install is chosen so that a crash at any moment leaves every original in its
// place or in the backup, and every file a lib put into the FA directory recorded:
// 1. every original that is to be replaced is moved into the backup, which leaves its place free;
// 2. the manifest is written with the places about to be filled, before any copy lands there
//    (it is flushed to the disk; a copy is not, so a power cut may leave a recorded place empty or
//    half filled, which an uninstall deletes like any lib file);
// 3. the copies;
// 4. the manifest is written without the places whose copy failed;
// 5. only then do their originals go back.
// A crash between 1 and 2, or between 4 and 5, leaves an original in the backup whose free place
// nothing records; the uninstall puts such an original back as well.
void TLibStore::AddLib(const std::string& fa_directory, const std::vector<std::string>& source_list) {
  manifest_.ClearSlots();
  manifest_.OpenManifest(fa_directory);
  TLineFileScope open_manifest(manifest_.File());
  manifest_.LoadSlots();
  const int first_free = manifest_.FirstFreeSlot();
  const std::string manifest_path = ManifestPath(fa_directory);

  // At most one failure for each item of the source list, reported in list order.
  std::map<std::size_t, TFileFailure> failed;
  auto fail = [&](std::size_t k, const std::string& target, std::string reason) {
    failed[k] = TFileFailure{TFileFailure::Kind::kCopy, target, std::move(reason)};
  };

  const TSpelling spelling(fa_directory);
  const std::string manifest_key = spelling.Key(manifest_path);
  const std::string backup_folder_key = spelling.Key(kBackupFolderName);
  // The recorded paths by their spelling keys, where letter case does not count; where it does,
  // the key is the path and the manifest's own index answers.
  std::unordered_set<std::string> recorded;
  if (spelling.IgnoresCase()) {
    manifest_.ForEachFilled(
        [&](int, std::string_view path) { recorded.insert(spelling.Key(std::string(path))); });
  }
  // Each item has the slot of its position behind the first free one; when that slot is taken,
  // the lowest free slot serves instead.
  auto slot_for = [&](std::size_t k) {
    const std::size_t placed = static_cast<std::size_t>(first_free) + k;
    const int own =
        placed < static_cast<std::size_t>(std::numeric_limits<int>::max()) ? static_cast<int>(placed) : 0;
    return own != 0 && manifest_.IsFree(own) ? own : manifest_.LowestFreeSlot();
  };

  std::vector<TPlannedCopy> copies;
  bool records_new = false;
  TMovesNotYetRecorded moved(fa_directory);
  for (std::size_t k = 0; k < source_list.size(); ++k) {
    const std::string& source = source_list[k];
    const std::string target = TargetPath(fa_directory, source);
    // A CR would split the recorded line and a Ctrl-Z end the manifest's data there, and an
    // uninstall would then delete whatever the pieces name, a game file among them. Such a file
    // is neither copied nor recorded.
    if (target.find_first_of("\r\x1a") != std::string::npos) {
      fail(k, target, messages::kUnrecordableName);
      continue;
    }
    // A file of that name would stand where the originals wait.
    if (spelling.Key(BareName(source)) == backup_folder_key) {
      fail(k, target, messages::kBackupFolderNameReserved);
      continue;
    }
    TPlannedCopy copy{k};
    // A recorded file is a lib's own and is simply overwritten, and so is a place that an earlier
    // item of this list takes. The open manifest is never moved away or recorded; its copy fails
    // as the copy onto any held file does.
    const std::string key = spelling.Key(target);
    if (key == manifest_key || manifest_.ContainsPath(target)) {
      copies.push_back(std::move(copy));
      continue;
    }
    // Recorded in another letter case: the file there is a lib's own all the same. Its path is
    // recorded once more as it is spelled now.
    const bool lib_file_there = spelling.IgnoresCase() && recorded.count(key) != 0;
    const int slot = slot_for(k);
    // Whatever else stands at the place is an original, of FA or of the user (a link too, which is
    // moved as it is): it is moved into the backup before it is replaced. A folder is refused as
    // the copy would refuse it, so that its place is never recorded.
    if (const auto standing = platform::AttributesOf(target); standing) {
      using platform::attributes::kDirectory;
      using platform::attributes::kReparsePoint;
      if ((*standing & kDirectory) != 0 && (*standing & kReparsePoint) == 0) {
        fail(k, target, messages::IoErrorMessage(platform::kAccessDenied));
        continue;
      }
      if (!lib_file_there) {
        if (const auto kept = KeepOriginal(fa_directory, target); !kept.ok()) {
          fail(k, target, kept.Reason());
          continue;
        }
        moved.Add(target);
        copy.kept_original = true;
      }
    } else if (standing.code() != platform::kFileNotFound) {
      fail(k, target, messages::IoErrorMessage(standing.code()));
      continue;
    }
    manifest_.PutSlot(slot, target);
    if (spelling.IgnoresCase()) recorded.insert(key);
    copy.slot = slot;
    records_new = true;
    copies.push_back(std::move(copy));
  }
  if (records_new) manifest_.SaveSlots();
  moved.Recorded();
  // Held again while the copies run, as it was before: no other program writes it meanwhile, and
  // a lib file of its name cannot replace it.
  if (records_new) manifest_.File().OpenRead();

  // The copies that were given a slot and failed, by target: a later item of the same bare name
  // may still bring a file to the place.
  std::unordered_map<std::string, TPlannedCopy*> failed_with_slot;
  for (auto& copy : copies) {
    const std::string& source = source_list[copy.item];
    const std::string target = TargetPath(fa_directory, source);
    if (const auto copied = platform::CopyFileTo(source, target); !copied) {
      fail(copy.item, target, messages::IoErrorMessage(copied.code()));
      if (copy.slot != 0) failed_with_slot.emplace(target, &copy);
      continue;
    }
    copy.arrived = true;
    if (failed_with_slot.empty()) continue;
    if (const auto owner = failed_with_slot.find(target); owner != failed_with_slot.end())
      owner->second->arrived = true;
  }
  // Only a copy that arrived stays recorded, so that an uninstall never deletes a file this tool
  // did not put there. A copy that failed normally leaves its place free, and the original goes
  // back there once the place is recorded no more. If a part of it could not be removed, the
  // place stays recorded and the original waits: the next uninstall deletes the part and puts the
  // original back.
  std::vector<const TPlannedCopy*> put_back;
  for (const auto& copy : copies) {
    if (copy.arrived || copy.slot == 0) continue;
    if (!PlaceIsFree(TargetPath(fa_directory, source_list[copy.item]))) {
      if (copy.kept_original) {
        auto& failure = failed[copy.item];
        failure.reason = messages::Format(messages::kOriginalLeftInBackup, {failure.reason});
      }
      continue;
    }
    manifest_.PutSlot(copy.slot, {});
    if (copy.kept_original) put_back.push_back(&copy);
  }
  manifest_.SaveSlots();
  for (const TPlannedCopy* copy : put_back) {
    if (PutOriginalBack(fa_directory, TargetPath(fa_directory, source_list[copy->item])).ok()) continue;
    auto& failure = failed[copy->item];
    failure.reason = messages::Format(messages::kOriginalLeftInBackup, {failure.reason});
  }
  RemoveBackupFolderIfEmpty(fa_directory);

  std::vector<TFileFailure> failures;
  failures.reserve(failed.size());
  for (auto& [item, failure] : failed) failures.push_back(std::move(failure));
  RaiseIfAny(std::move(failures));
}

// The order of an uninstall keeps the same promise: every recorded file is deleted while the
// manifest still names it; the manifest is then written without the places whose originals are
// about to go back; only then do the originals go back. A place stays recorded only as long as it
// holds no original, so that no crash can leave an original put back that the next uninstall
// would delete. A crash between the writing and the restores leaves originals in the backup whose
// free places nothing records, and the next uninstall puts those back too.
void TLibStore::UninstallLibs(const std::string& fa_directory) {
  manifest_.ClearSlots();
  manifest_.OpenManifest(fa_directory);
  TLineFileScope open_manifest(manifest_.File());

  std::vector<TFileFailure> failures;
  std::vector<int> deleted;
  // Reading and deleting alternate: a failure while reading line i leaves the manifest as it was,
  // still naming whatever lines 1 to i - 1 named, and their originals still wait in the backup.
  for (int slot = 1; manifest_.ReadSlot(slot); ++slot) {
    if (manifest_.IsFree(slot)) continue;
    const std::string path(manifest_.Slot(slot));
    if (!NamesFileInside(fa_directory, path)) {
      failures.push_back({TFileFailure::Kind::kDelete, path, messages::kOutsideFaDirectory});
      continue;
    }
    const auto removed = platform::RemoveFile(path);
    const bool gone =
        removed || removed.code() == platform::kFileNotFound || removed.code() == platform::kPathNotFound;
    if (!gone) {
      failures.push_back({TFileFailure::Kind::kDelete, path, messages::IoErrorMessage(removed.code())});
      continue;
    }
    // A copy cut off by a crash leaves its temporary file beside the place; it goes with it.
    if (const auto swept = platform::RemoveLeftovers(path); !swept) {
      failures.push_back({TFileFailure::Kind::kDelete, path, messages::IoErrorMessage(swept.code())});
      continue;
    }
    deleted.push_back(slot);
  }
  // The originals go back only after every deletion, so that a path recorded twice (or, where
  // letter case does not count, under two spellings) never deletes an original just put back.
  // Slot 0 marks an original whose place nothing records.
  std::vector<std::pair<int, std::string>> waiting;
  for (const int slot : deleted) {
    std::string path(manifest_.Slot(slot));
    if (OriginalMayWait(fa_directory, path)) waiting.emplace_back(slot, std::move(path));
  }
  TUnclaimedOriginals unclaimed = UnclaimedOriginals(fa_directory, manifest_);
  if (!unclaimed.failure.empty()) {
    failures.push_back(
        {TFileFailure::Kind::kRestore, BackupFolderPath(fa_directory), std::move(unclaimed.failure)});
  }
  for (auto& target : unclaimed.targets) waiting.emplace_back(0, std::move(target));
  for (const int slot : deleted) manifest_.PutSlot(slot, {});

  const bool written_before_restoring = !waiting.empty();
  if (written_before_restoring) manifest_.SaveSlots();
  // An original that cannot go back makes its place recorded again, so that the next uninstall
  // tries again.
  bool recorded_again = false;
  for (auto& [slot, path] : waiting) {
    const auto restored = PutOriginalBack(fa_directory, path);
    if (restored.ok()) continue;
    failures.push_back({TFileFailure::Kind::kRestore, path, restored.Reason()});
    manifest_.PutSlot(slot != 0 ? slot : manifest_.LowestFreeSlot(), path);
    recorded_again = true;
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
  std::vector<std::string> paths;
  ForEachInstalledFile(fa_directory, [&](std::string_view path) { paths.emplace_back(path); });
  return paths;
}

void TLibStore::ForEachInstalledFile(const std::string& fa_directory,
                                     const std::function<void(std::string_view path)>& visit) {
  manifest_.ClearSlots();
  const std::string path = ManifestPath(fa_directory);
  if (!platform::FileExists(path)) return;
  TLineFile& file = manifest_.File();
  file.Bind(path);
  TLineFileScope open_manifest(file);
  file.OpenRead();
  manifest_.LoadSlots();
  file.CloseFile();
  manifest_.ForEachFilled([&](int, std::string_view filled) { visit(filled); });
}
