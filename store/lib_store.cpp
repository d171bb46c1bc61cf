#include "store/lib_store.h"

#include <optional>
#include <set>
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

ELibOperationCancelled::ELibOperationCancelled(const std::string& summary, std::vector<TFileFailure> failures)
    : Exception(failures.empty() ? summary : summary + '\n' + Describe(failures)),
      failures_(std::move(failures)) {}

namespace {

// The observer of one operation, or none. A stop, once asked for, holds for the rest of the
// operation, and the copy's watch asks the same observer.
class TProgress final : public platform::CopyWatch {
 public:
  explicit TProgress(TProgressObserver* observer) : observer_(observer) {}

  bool Watching() const { return observer_ != nullptr; }
  platform::CopyWatch* Watch() { return observer_ != nullptr ? this : nullptr; }

  bool Cancelled() {
    if (!stopped_ && observer_ != nullptr && observer_->CancelRequested()) stopped_ = true;
    return stopped_;
  }
  // Whether the operation was stopped, without asking again.
  bool Stopped() const { return stopped_; }

  void Planned(TProgressObserver::Phase phase, std::size_t files, std::uint64_t bytes) {
    if (observer_ != nullptr) observer_->Planned(phase, files, bytes);
  }

  // One file, from its beginning to its end, however its step ends.
  class TFileStep {
   public:
    TFileStep(TProgressObserver* observer, const std::string& path, std::uint64_t bytes)
        : observer_(observer) {
      if (observer_ != nullptr) observer_->FileBegun(path, bytes);
    }
    TFileStep(const TFileStep&) = delete;
    TFileStep& operator=(const TFileStep&) = delete;
    ~TFileStep() {
      if (observer_ != nullptr) observer_->FileDone();
    }

   private:
    TProgressObserver* observer_;
  };
  TFileStep File(const std::string& path, std::uint64_t bytes) { return TFileStep(observer_, path, bytes); }

  // A copy that arrived: whole, also where the copy told the watch nothing on its way.
  void Whole(std::uint64_t bytes) {
    if (observer_ != nullptr) observer_->FileProgress(bytes);
  }

  bool Arrived(std::uint64_t bytes) override {
    observer_->FileProgress(bytes);
    return !Cancelled();
  }

 private:
  TProgressObserver* observer_;
  bool stopped_ = false;
};

[[noreturn]] void RaiseCancelled(const char* summary, std::size_t done, std::size_t total,
                                 std::vector<TFileFailure> failures) {
  throw ELibOperationCancelled(messages::Format(summary, {std::to_string(done), std::to_string(total)}),
                               std::move(failures));
}

}  // namespace

namespace {

// One copy that an install makes, decided before any file changes.
struct TPlannedCopy {
  std::size_t item;  // its position in the source list
  std::string source;
  std::string target;
  int slot = 0;                // the slot this install gave the target; 0: recorded before, or none free
  bool unrecordable = false;   // no slot was free for it
  bool kept_original = false;  // its original was moved into the backup for it
  std::uint64_t bytes = 0;     // its size, measured for an observer alone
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
void TLibStore::AddLib(const std::string& fa_directory, const std::vector<std::string>& source_list,
                       TProgressObserver* observer) {
  TProgress progress(observer);
  manifest_.ClearSlots();
  manifest_.OpenManifest(fa_directory);
  TLineFileScope open_manifest(manifest_.File());
  manifest_.LoadSlots();
  const int first_free = manifest_.FirstFreeSlot();
  const std::string manifest_path = ManifestPath(fa_directory);

  // At most one failure for each item of the source list, reported in list order.
  std::vector<std::optional<TFileFailure>> failed(source_list.size());
  auto fail = [&](std::size_t k, const std::string& target, std::string reason) {
    failed[k] = TFileFailure{TFileFailure::Kind::kCopy, target, std::move(reason)};
  };

  const TSpelling spelling(fa_directory);
  const std::string manifest_key = spelling.Key(manifest_path);
  const std::string backup_folder_key = spelling.Key(kBackupFolderName);
  std::set<std::string> recorded;
  for (int slot = 1; slot <= ManifestCapacity; ++slot) {
    if (!manifest_.IsFree(slot)) recorded.insert(spelling.Key(manifest_.Slot(slot)));
  }
  // Each item has the slot of its position behind the first free one; when that slot is taken or
  // lies past the end, the lowest free slot serves instead. 0: none is free.
  auto slot_for = [&](std::size_t k) {
    const std::size_t placed = static_cast<std::size_t>(first_free) + k;
    const int own = first_free != 0 && placed <= static_cast<std::size_t>(ManifestCapacity)
                        ? static_cast<int>(placed)
                        : 0;
    return own != 0 && manifest_.IsFree(own) ? own : manifest_.LowestFreeSlot();
  };

  std::vector<TPlannedCopy> copies;
  bool records_new = false;
  TMovesNotYetRecorded moved(fa_directory);
  for (std::size_t k = 0; k < source_list.size(); ++k) {
    // Stopped before its copy, an item is left out of the plan, as if it had not been listed.
    if (progress.Cancelled()) break;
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
    TPlannedCopy copy{k, source, target};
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
    const bool lib_file_there = recorded.count(key) != 0;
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
        if (slot == 0) {
          fail(k, target, messages::kNoSlotForOriginal);
          continue;
        }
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
    if (slot == 0) {
      copy.unrecordable = true;
    } else {
      manifest_.PutSlot(slot, target);
      recorded.insert(key);
      copy.slot = slot;
      records_new = true;
    }
    copies.push_back(std::move(copy));
  }
  if (records_new) manifest_.SaveSlots();
  moved.Recorded();
  // Held again while the copies run, as it was before: no other program writes it meanwhile, and
  // a lib file of its name cannot replace it.
  if (records_new) manifest_.File().OpenRead();

  if (progress.Watching()) {
    std::uint64_t bytes = 0;
    for (auto& copy : copies) {
      if (const auto size = platform::FileSizeOf(copy.source); size) copy.bytes = *size;
      bytes += copy.bytes;
    }
    progress.Planned(TProgressObserver::Phase::kInstall, copies.size(), bytes);
  }

  std::set<std::string> arrived;
  std::size_t installed = 0;
  for (const auto& copy : copies) {
    // A stop leaves the copies not yet made as copies that failed: not recorded, originals back.
    if (progress.Cancelled()) break;
    const auto step = progress.File(copy.target, copy.bytes);
    if (const auto copied = platform::CopyFileTo(copy.source, copy.target, progress.Watch()); !copied) {
      // Cut off, the copy removed what it wrote; the stop is reported, not the copy.
      if (progress.Stopped()) break;
      fail(copy.item, copy.target, messages::IoErrorMessage(copied.code()));
      continue;
    }
    progress.Whole(copy.bytes);
    ++installed;
    arrived.insert(copy.target);
    // The copy is still made, but nothing will remove it; the user is told.
    if (copy.unrecordable) failed[copy.item] = TFileFailure{TFileFailure::Kind::kUnrecorded, copy.target, {}};
  }
  // Only a copy that arrived stays recorded, so that an uninstall never deletes a file this tool
  // did not put there. A copy that failed normally leaves its place free, and the original goes
  // back there once the place is recorded no more. If a part of it could not be removed, the
  // place stays recorded and the original waits: the next uninstall deletes the part and puts the
  // original back.
  std::vector<const TPlannedCopy*> put_back;
  for (const auto& copy : copies) {
    if (arrived.count(copy.target) != 0 || copy.slot == 0) continue;
    if (!PlaceIsFree(copy.target)) {
      if (copy.kept_original) {
        auto& failure = failed[copy.item];
        failure->reason = messages::Format(messages::kOriginalLeftInBackup, {failure->reason});
      }
      continue;
    }
    manifest_.PutSlot(copy.slot, {});
    if (copy.kept_original) put_back.push_back(&copy);
  }
  manifest_.SaveSlots();
  for (const TPlannedCopy* copy : put_back) {
    if (PutOriginalBack(fa_directory, copy->target).ok()) continue;
    auto& failure = failed[copy->item];
    failure->reason = messages::Format(messages::kOriginalLeftInBackup, {failure->reason});
  }
  RemoveBackupFolderIfEmpty(fa_directory);

  std::vector<TFileFailure> failures;
  for (auto& failure : failed) {
    if (failure) failures.push_back(std::move(*failure));
  }
  if (progress.Stopped())
    RaiseCancelled(messages::kInstallCancelled, installed, source_list.size(), failures);
  RaiseIfAny(std::move(failures));
}

// The order of an uninstall keeps the same promise: every recorded file is deleted while the
// manifest still names it; the manifest is then written without the places whose originals are
// about to go back; only then do the originals go back. A place stays recorded only as long as it
// holds no original, so that no crash can leave an original put back that the next uninstall
// would delete. A crash between the writing and the restores leaves originals in the backup whose
// free places nothing records, and the next uninstall puts those back too.
void TLibStore::UninstallLibs(const std::string& fa_directory, TProgressObserver* observer) {
  TProgress progress(observer);
  manifest_.ClearSlots();
  manifest_.OpenManifest(fa_directory);
  TLineFileScope open_manifest(manifest_.File());
  // Counted by a reading of its own, so that reading and deleting still alternate below.
  if (progress.Watching()) {
    std::size_t files = 0;
    try {
      files = TLibStore().InstalledFiles(fa_directory).size();
    } catch (const Exception&) {
      // Only the count is missing; the uninstall meets the failure itself if it is one.
    }
    progress.Planned(TProgressObserver::Phase::kUninstall, files, 0);
  }

  std::vector<TFileFailure> failures;
  std::vector<int> deleted;
  std::size_t recorded = 0;
  // Reading and deleting alternate: a failure while reading line i leaves the manifest as it was,
  // still naming whatever lines 1 to i - 1 named, and their originals still wait in the backup.
  for (int slot = 1; slot <= ManifestCapacity; ++slot) {
    if (!manifest_.ReadSlot(slot) || manifest_.IsFree(slot)) continue;
    ++recorded;
    // Once stopped, the rest is still read, so that it stays recorded when the manifest is written.
    if (progress.Cancelled()) continue;
    const std::string& path = manifest_.Slot(slot);
    const auto step = progress.File(path, 0);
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
    if (OriginalMayWait(fa_directory, manifest_.Slot(slot))) waiting.emplace_back(slot, manifest_.Slot(slot));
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
    const int place = slot != 0 ? slot : manifest_.LowestFreeSlot();
    if (place == 0) continue;
    manifest_.PutSlot(place, std::move(path));
    recorded_again = true;
  }
  RemoveBackupFolderIfEmpty(fa_directory);
  // What could not be deleted or put back stays recorded, so that a later uninstall tries again.
  if (!written_before_restoring || recorded_again) {
    if (failures.empty() && !progress.Stopped()) {
      manifest_.EmptyManifest();
    } else {
      manifest_.SaveSlots();
    }
  }
  if (progress.Stopped()) RaiseCancelled(messages::kUninstallCancelled, deleted.size(), recorded, failures);
  RaiseIfAny(std::move(failures));
}

void TLibStore::ChangeToNewLib(const std::string& fa_directory, const std::vector<std::string>& source_list,
                               TProgressObserver* observer) {
  UninstallLibs(fa_directory, observer);
  AddLib(fa_directory, source_list, observer);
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
