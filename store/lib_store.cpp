#include "store/lib_store.h"

#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <unordered_set>
#include <utility>

#include "platform/attributes.h"
#include "platform/collation.h"
#include "platform/file_system.h"
#include "platform/path_style.h"
#include "platform/volume.h"
#include "store/backup.h"
#include "store/case_rule.h"
#include "store/fingerprints.h"
#include "store/io_error.h"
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
    messages::TMessageText one;
    messages::TMessageText many;
  };
  static constexpr Texts kTexts[] = {
      {TFileFailure::Kind::kCopy, messages::kCopyFailedOne, messages::kCopyFailedMany},
      {TFileFailure::Kind::kDelete, messages::kDeleteFailedOne, messages::kDeleteFailedMany},
      {TFileFailure::Kind::kRestore, messages::kRestoreFailedOne, messages::kRestoreFailedMany},
      {TFileFailure::Kind::kWaiting, messages::kWaitingOne, messages::kWaitingMany},
      {TFileFailure::Kind::kFingerprint, messages::kFingerprintFailedOne, messages::kFingerprintFailedMany},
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
    // An original left waiting is named, each of them: the user has to decide about every one.
    if (texts.kind == TFileFailure::Kind::kWaiting) {
      std::string paths;
      for (const auto& failure : failures) {
        if (failure.kind != texts.kind) continue;
        if (!paths.empty()) paths += '\n';
        paths += messages::ShortenedForMessage(failure.path);
      }
      // The list follows the text's last "%s" as it is: each path is cut on its own, not the list.
      text += count == 1 ? messages::Format(texts.one, {std::string()})
                         : messages::Format(texts.many, {std::to_string(count), std::string()});
      text += paths;
      continue;
    }
    if (count == 1) {
      text += messages::Format(texts.one, {first->path, first->reason});
    } else {
      text += messages::Format(texts.many, {std::to_string(count), first->path, first->reason});
    }
  }
  return text;
}

std::string Describe(const std::vector<TKeptChange>& kept) {
  std::string text;
  for (const auto& change : kept) {
    if (!text.empty()) text += '\n';
    text += messages::Format(messages::kKeptChanged, {change.path, change.kept_at});
  }
  return text;
}

std::string Joined(const std::string& failures, const std::string& kept) {
  return failures.empty() || kept.empty() ? failures + kept : failures + '\n' + kept;
}

// Failures first; a run that only kept changed files reports those.
void RaiseIfAny(std::vector<TFileFailure> failures, std::vector<TKeptChange> kept = {}) {
  if (!failures.empty()) throw ELibOperationError(std::move(failures), std::move(kept));
  if (!kept.empty()) throw EChangedFilesKept(std::move(kept));
}

bool IsMissing(int code) {
  return code == platform::kFileNotFound || code == platform::kPathNotFound;
}

}  // namespace

ELibOperationError::ELibOperationError(std::vector<TFileFailure> failures, std::vector<TKeptChange> kept)
    : Exception(Joined(Describe(failures), Describe(kept))),
      failures_(std::move(failures)),
      kept_(std::move(kept)) {}

EChangedFilesKept::EChangedFilesKept(std::vector<TKeptChange> kept)
    : Exception(Describe(kept)), kept_(std::move(kept)) {}

// Two operations at once in one FA directory would each plan from what the other is changing: one
// would copy over an original that the other has just put back. So each holds the directory's lock
// for its whole length. A directory that is missing holds nothing to protect; the operation reports
// it in its own words.
class TLibStore::TOperationScope {
 public:
  TOperationScope(TLibStore& store, const std::string& fa_directory) : store_(store) {
    if (store_.operations_ == 0) {
      auto taken = platform::DirectoryLock::Take(fa_directory);
      if (taken) {
        store_.lock_ = std::move(*taken);
      } else if (taken.code() == platform::kSharingViolation) {
        throw Exception(messages::Format(messages::kDirectoryBusy, {fa_directory}));
      } else if (taken.code() != platform::kFileNotFound && taken.code() != platform::kPathNotFound) {
        throw EInOutError(taken.code());
      }
    }
    ++store_.operations_;
  }
  TOperationScope(const TOperationScope&) = delete;
  TOperationScope& operator=(const TOperationScope&) = delete;
  ~TOperationScope() {
    if (--store_.operations_ == 0) store_.lock_.Release();
  }

 private:
  TLibStore& store_;
};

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

[[noreturn]] void RaiseCancelled(messages::TMessageText summary, std::size_t done, std::size_t total,
                                 std::vector<TFileFailure> failures) {
  throw ELibOperationCancelled(messages::Format(summary, {std::to_string(done), std::to_string(total)}),
                               std::move(failures));
}

}  // namespace

namespace {

// One copy that an install makes, decided before any file changes.
struct TPlannedCopy {
  std::size_t item;           // its position in the source list
  const std::string* source;  // in the source list, which outlives the install
  std::string target;
  int slot = 0;                // the slot this install gave the target; 0: recorded before
  bool kept_original = false;  // its original was moved into the backup for it
  // The originals in other spellings of its name that were moved into the backup for it.
  std::vector<std::string> kept_in_other_spellings;
  bool free_place = false;  // nothing stood at the target when planned, or its original was moved away
  std::uint64_t bytes = 0;  // its size, measured for an observer alone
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

// Where letter case counts, FA under Wine takes an entry in another spelling of a copy's name for
// the same file: such an original is moved into the backup too, before the copy lands. Returns
// the reason when the copy cannot go ahead; the copy's own original, if kept, is then back too.
std::optional<std::string> KeepOriginalsInOtherSpellings(const TWindowsCaseRule& case_rule,
                                                         const TManifest& manifest, int slot,
                                                         TPlannedCopy& copy) {
  const auto originals = case_rule.OriginalsInOtherSpellings(
      copy.target, [&](const std::string& path) { return manifest.ContainsPath(path); });
  if (originals.empty()) return std::nullopt;
  (void)slot;
  auto kept = case_rule.KeepAll(originals);
  if (kept.step.ok()) {
    copy.kept_in_other_spellings = std::move(kept.moved);
    return std::nullopt;
  }
  if (copy.kept_original && !PutOriginalBack(case_rule.FaDirectory(), copy.target).ok())
    return messages::Format(messages::kOriginalLeftInBackup, {kept.step.Reason()});
  return kept.step.Reason();
}

// What an uninstall did at a recorded place: cleared it, deleting the lib's file or moving a
// version that changed after the install into the backup (kept_at says where), or not.
struct TClearedPlace {
  bool gone = false;
  std::string reason;   // when not gone
  std::string kept_at;  // when a changed version was kept

  static TClearedPlace Gone() { return {true, {}, {}}; }
  static TClearedPlace Kept(std::string at) { return {true, {}, std::move(at)}; }
  static TClearedPlace Failed(std::string reason) { return {false, std::move(reason), {}}; }
};

TClearedPlace ClearPlace(const std::string& fa_directory, const std::string& path,
                         const TFingerprint* noted) {
  if (noted != nullptr) {
    // What cannot be looked at is not deleted: it may be the user's.
    const auto standing = platform::StatusOf(path);
    if (!standing) {
      if (IsMissing(standing.code())) return TClearedPlace::Gone();
      return TClearedPlace::Failed(messages::IoErrorMessage(standing.code()));
    }
    if (!DescribeChange(*noted, *standing).empty()) {
      auto version = KeepChangedVersion(fa_directory, path);
      if (!version.step.ok()) return TClearedPlace::Failed(version.step.Reason());
      return TClearedPlace::Kept(std::move(version.path));
    }
  }
  const auto removed = platform::RemoveFile(path);
  if (removed || IsMissing(removed.code())) return TClearedPlace::Gone();
  return TClearedPlace::Failed(messages::IoErrorMessage(removed.code()));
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
  const TOperationScope operation(*this, fa_directory);
  manifest_.ClearSlots();
  manifest_.OpenManifest(fa_directory);
  TLineFileScope open_manifest(manifest_.File());
  manifest_.LoadSlots();
  const int first_free = manifest_.FirstFreeSlot();
  const std::string manifest_path = ManifestPath(fa_directory);

  // At most one failure for each item of the source list, reported in list order.
  // A pointer each, so that a lib of many files that nearly all arrive costs little here.
  std::vector<std::unique_ptr<TFileFailure>> failed(source_list.size());
  auto fail = [&](std::size_t k, const std::string& target, std::string reason) {
    failed[k] =
        std::make_unique<TFileFailure>(TFileFailure{TFileFailure::Kind::kCopy, target, std::move(reason)});
  };

  const TSpelling spelling(fa_directory);
  TWindowsCaseRule case_rule(fa_directory, !spelling.IgnoresCase());
  const std::string manifest_key = spelling.Key(manifest_path);
  const std::string backup_folder_key = spelling.Key(kBackupFolderName);
  const std::string fingerprints_key = spelling.Key(kFingerprintFileName);
  // The recorded paths by their spelling keys, where letter case does not count; where it does,
  // the key is the path and the manifest's own index answers.
  std::unordered_set<std::string> recorded;
  if (spelling.IgnoresCase()) {
    manifest_.ForEachFilled(
        [&](int, std::string_view path) { recorded.insert(spelling.Key(std::string(path))); });
  }

  // What the earlier installs left at their places. Every place this install may fill loses its
  // fingerprint in the file before anything changes, so that no crash can leave an old fingerprint
  // beside a new copy; the new ones are written once the copies have arrived.
  TFingerprints fingerprints;
  fingerprints.Load(fa_directory);
  std::map<std::string, TFingerprint> noted_before;
  for (const auto& noted : fingerprints.Entries())
    noted_before.emplace(spelling.Key(noted.path), noted.fingerprint);
  std::unordered_set<std::string> to_fill;
  if (!fingerprints.Entries().empty()) {
    for (const auto& source : source_list) to_fill.insert(spelling.Key(TargetPath(fa_directory, source)));
  }
  if (!to_fill.empty() &&
      fingerprints.RemoveIf([&](const std::string& path) { return to_fill.count(spelling.Key(path)) != 0; }))
    fingerprints.Save(fa_directory);

  // A lib's file that changed after its install is the user's or the game's now: it is moved into
  // the backup before the copy replaces it. One without a fingerprint is overwritten, as always.
  std::vector<TKeptChange> kept;
  auto keep_if_changed = [&](std::size_t k, const std::string& target, const std::string& key) {
    const auto noted = noted_before.find(key);
    if (noted == noted_before.end()) return true;
    const auto standing = platform::StatusOf(target);
    if (!standing) {
      if (IsMissing(standing.code())) return true;
      fail(k, target, messages::IoErrorMessage(standing.code()));
      return false;
    }
    if (DescribeChange(noted->second, *standing).empty()) return true;
    auto version = KeepChangedVersion(fa_directory, target);
    if (!version.step.ok()) {
      fail(k, target, version.step.Reason());
      return false;
    }
    kept.push_back({target, std::move(version.path)});
    return true;
  };
  // Each item has the slot of its position behind the first free one; when that slot is taken,
  // the lowest free slot serves instead.
  auto slot_for = [&](std::size_t k) {
    const std::size_t placed = static_cast<std::size_t>(first_free) + k;
    const int own =
        placed < static_cast<std::size_t>(std::numeric_limits<int>::max()) ? static_cast<int>(placed) : 0;
    return own != 0 && manifest_.IsFree(own) ? own : manifest_.LowestFreeSlot();
  };

  std::vector<TPlannedCopy> copies;
  copies.reserve(source_list.size());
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
    // Nor may a lib replace the fingerprints.
    if (spelling.Key(BareName(source)) == fingerprints_key) {
      fail(k, target, messages::kFingerprintFileNameReserved);
      continue;
    }
    if (auto same = case_rule.SameNameAsEarlier(BareName(source))) {
      fail(k, target, std::move(*same));
      continue;
    }
    TPlannedCopy copy{k, &source, target, 0, false, {}};
    // A recorded file is a lib's own and is simply overwritten, and so is a place that an earlier
    // item of this list takes. The open manifest is never moved away or recorded; its copy fails
    // as the copy onto any held file does.
    const std::string key = spelling.Key(target);
    // Recorded in another letter case: the file there is a lib's own all the same. Its path is
    // recorded once more as it is spelled now.
    const bool lib_file_there =
        spelling.IgnoresCase() ? recorded.count(key) != 0 : manifest_.ContainsPath(target);
    if (key != manifest_key && lib_file_there && !keep_if_changed(k, target, key)) continue;
    if (key == manifest_key || manifest_.ContainsPath(target)) {
      copies.push_back(std::move(copy));
      continue;
    }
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
        copy.free_place = true;
      }
    } else if (standing.code() != platform::kFileNotFound) {
      fail(k, target, messages::IoErrorMessage(standing.code()));
      continue;
    } else {
      copy.free_place = true;
    }
    if (auto reason = KeepOriginalsInOtherSpellings(case_rule, manifest_, slot, copy)) {
      fail(k, target, std::move(*reason));
      continue;
    }
    for (const auto& place : copy.kept_in_other_spellings) moved.Add(place);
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

  if (progress.Watching()) {
    std::uint64_t bytes = 0;
    for (auto& copy : copies) {
      if (const auto size = platform::FileSizeOf(*copy.source); size) copy.bytes = *size;
      bytes += copy.bytes;
    }
    progress.Planned(TProgressObserver::Phase::kInstall, copies.size(), bytes);
  }

  // The targets of the copies that arrived; they stand in `copies`, which no longer changes.
  std::unordered_set<std::string_view> arrived;
  arrived.reserve(copies.size());
  // A place planned free is taken only while it is free: a file that another program wrote there
  // since (a game that re-creates its settings at once) is kept, and nothing replaces it.
  std::set<std::string> written_meanwhile;
  std::size_t installed = 0;
  for (const auto& copy : copies) {
    // A stop leaves the copies not yet made as copies that failed: not recorded, originals back.
    if (progress.Cancelled()) break;
    if (written_meanwhile.count(copy.target) != 0) {
      fail(copy.item, copy.target, messages::kWrittenMeanwhile);
      continue;
    }
    const auto step = progress.File(copy.target, copy.bytes);
    const auto copied = copy.free_place
                            ? platform::CopyFileToFreePlace(*copy.source, copy.target, progress.Watch())
                            : platform::CopyFileTo(*copy.source, copy.target, progress.Watch());
    if (!copied && copy.free_place && copied.code() == platform::kFileExists) {
      fail(copy.item, copy.target, messages::kWrittenMeanwhile);
      written_meanwhile.insert(copy.target);
      continue;
    }
    if (!copied) {
      // Cut off, the copy removed what it wrote; the stop is reported, not the copy.
      if (progress.Stopped()) break;
      fail(copy.item, copy.target, messages::IoErrorMessage(copied.code()));
      continue;
    }
    progress.Whole(copy.bytes);
    ++installed;
    arrived.insert(copy.target);
  }
  // Only a copy that arrived stays recorded, so that an uninstall never deletes a file this tool
  // did not put there. A copy that failed normally leaves its place free, and the original goes
  // back there once the place is recorded no more. If a part of it could not be removed, the
  // place stays recorded and the original waits: the next uninstall deletes the part and puts the
  // original back.
  std::vector<const TPlannedCopy*> put_back;
  for (const auto& copy : copies) {
    if (arrived.count(copy.target) != 0 || copy.slot == 0) continue;
    const bool kept_any = copy.kept_original || !copy.kept_in_other_spellings.empty();
    // The other program's file is none of the lib's: its place is recorded no more, and the
    // original waits in the backup, since its place is taken.
    if (written_meanwhile.count(copy.target) != 0) {
      manifest_.PutSlot(copy.slot, {});
      if (kept_any) {
        auto& failure = failed[copy.item];
        failure->reason = messages::Format(messages::kOriginalLeftInBackup, {failure->reason});
      }
      continue;
    }
    if (!PlaceIsFree(copy.target)) {
      if (kept_any) {
        auto& failure = failed[copy.item];
        failure->reason = messages::Format(messages::kOriginalLeftInBackup, {failure->reason});
      }
      continue;
    }
    manifest_.PutSlot(copy.slot, {});
    if (kept_any) put_back.push_back(&copy);
  }
  manifest_.SaveSlots();
  for (const TPlannedCopy* copy : put_back) {
    bool all_back = !copy->kept_original || PutOriginalBack(fa_directory, copy->target).ok();
    for (const auto& other : copy->kept_in_other_spellings)
      all_back = PutOriginalBack(fa_directory, other).ok() && all_back;
    if (all_back) continue;
    auto& failure = failed[copy->item];
    failure->reason = messages::Format(messages::kOriginalLeftInBackup, {failure->reason});
  }
  RemoveBackupFolderIfEmpty(fa_directory);

  // The fingerprints of what the copies left, now that the manifest records exactly those places.
  // A lib's file that a failed copy left as it was keeps the fingerprint it had.
  bool noted_new = false;
  fingerprints.Reserve(copies.size());
  for (const auto& copy : copies) {
    const std::string key = spelling.Key(copy.target);
    if (key == manifest_key) continue;
    const bool came = arrived.count(copy.target) != 0;
    const auto before = noted_before.find(key);
    if (!came && before == noted_before.end()) continue;
    const auto left = platform::StatusOf(copy.target);
    if (!came) {
      if (left && DescribeChange(before->second, *left).empty()) {
        fingerprints.Put(copy.target, before->second);
        noted_new = true;
      }
      continue;
    }
    const auto fingerprint = left ? FingerprintOf(*left) : std::nullopt;
    if (!fingerprint) {
      failed[copy.item] = std::make_unique<TFileFailure>(
          TFileFailure{TFileFailure::Kind::kFingerprint, copy.target,
                       messages::IoErrorMessage(left ? platform::kAccessDenied : left.code())});
      continue;
    }
    fingerprints.Put(copy.target, *fingerprint);
    noted_new = true;
  }
  if (noted_new) fingerprints.Save(fa_directory);

  std::vector<TFileFailure> failures;
  for (auto& failure : failed) {
    if (failure) failures.push_back(std::move(*failure));
  }
  if (progress.Stopped())
    RaiseCancelled(messages::kInstallCancelled, installed, source_list.size(), failures);
  RaiseIfAny(std::move(failures), std::move(kept));
}

// The order of an uninstall keeps the same promise: every recorded file is deleted while the
// manifest still names it; the manifest is then written without the places whose originals are
// about to go back; only then do the originals go back. A place stays recorded only as long as it
// holds no original, so that no crash can leave an original put back that the next uninstall
// would delete. A crash between the writing and the restores leaves originals in the backup whose
// free places nothing records, and the next uninstall puts those back too.
void TLibStore::UninstallLibs(const std::string& fa_directory, TChangedFiles changed_files,
                              TProgressObserver* observer) {
  const TOperationScope operation(*this, fa_directory);
  TProgress progress(observer);
  manifest_.ClearSlots();
  manifest_.OpenManifest(fa_directory);
  TLineFileScope open_manifest(manifest_.File());
  const TSpelling spelling(fa_directory);
  TFingerprints fingerprints;
  fingerprints.Load(fa_directory);
  std::map<std::string, TFingerprint> noted;
  if (changed_files == TChangedFiles::kKeep) {
    for (const auto& file : fingerprints.Entries()) noted.emplace(spelling.Key(file.path), file.fingerprint);
  }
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
  std::vector<TKeptChange> kept;
  std::vector<int> deleted;
  std::size_t recorded = 0;
  // Reading and deleting alternate: a failure while reading line i leaves the manifest as it was,
  // still naming whatever lines 1 to i - 1 named, and their originals still wait in the backup.
  for (int slot = 1; manifest_.ReadSlot(slot); ++slot) {
    if (manifest_.IsFree(slot)) continue;
    ++recorded;
    // Once stopped, the rest is still read, so that it stays recorded when the manifest is written.
    if (progress.Cancelled()) continue;
    const std::string path(manifest_.Slot(slot));
    const auto step = progress.File(path, 0);
    if (!NamesFileInside(fa_directory, path)) {
      failures.push_back({TFileFailure::Kind::kDelete, path, messages::kOutsideFaDirectory});
      continue;
    }
    const auto fingerprint = noted.find(spelling.Key(path));
    const TClearedPlace cleared =
        ClearPlace(fa_directory, path, fingerprint == noted.end() ? nullptr : &fingerprint->second);
    if (!cleared.gone) {
      failures.push_back({TFileFailure::Kind::kDelete, path, cleared.reason});
      continue;
    }
    if (!cleared.kept_at.empty()) kept.push_back({path, cleared.kept_at});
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
  // The places just cleared lose their fingerprints before anything goes back into them.
  std::set<std::string> cleared;
  for (const int slot : deleted) cleared.insert(spelling.Key(std::string(manifest_.Slot(slot))));
  if (fingerprints.RemoveIf(
          [&](const std::string& path) { return cleared.count(spelling.Key(path)) != 0; })) {
    fingerprints.Save(fa_directory);
  } else {
    // A write of the fingerprints cut off by a crash leaves its temporary file, which a save would
    // have replaced.
    (void)platform::RemoveLeftovers(FingerprintsPath(fa_directory));
  }
  for (const int slot : deleted) manifest_.PutSlot(slot, {});

  const bool written_before_restoring = !waiting.empty();
  if (written_before_restoring) manifest_.SaveSlots();
  // An original that cannot go back waits in the backup with its place recorded no more: the next
  // uninstall puts it back once its place is free, and never deletes what came to stand there
  // meanwhile. The move back never replaces anything.
  for (auto& [slot, path] : waiting) {
    const auto restored = PutOriginalBack(fa_directory, path);
    if (restored.ok()) continue;
    if (PlaceIsFree(path)) {
      failures.push_back({TFileFailure::Kind::kRestore, path, restored.Reason()});
    } else {
      failures.push_back({TFileFailure::Kind::kWaiting, path, messages::kPlaceTaken});
    }
  }
  RemoveBackupFolderIfEmpty(fa_directory);
  // Every other original still waiting has a file at its place that nothing records (a manifest
  // lost or deleted by hand, a file written by another program): it is named, not passed over.
  std::set<std::string> reported;
  for (const auto& failure : failures) reported.insert(spelling.Key(failure.path));
  try {
    for (auto& target : WaitingOriginals(fa_directory)) {
      // A name that no manifest line can hold is none of the install's originals.
      if (target.find_first_of("\r\x1a") != std::string::npos || PlaceIsFree(target)) continue;
      if (reported.count(spelling.Key(target)) == 0 && !manifest_.ContainsPath(target))
        failures.push_back({TFileFailure::Kind::kWaiting, std::move(target), messages::kPlaceTaken});
    }
  } catch (const Exception&) {
    // A backup folder that cannot be read is reported above already.
  }
  // What could not be deleted stays recorded, so that a later uninstall tries again.
  if (!written_before_restoring) {
    if (failures.empty() && !progress.Stopped()) {
      manifest_.EmptyManifest();
    } else {
      manifest_.SaveSlots();
    }
  }
  if (progress.Stopped()) RaiseCancelled(messages::kUninstallCancelled, deleted.size(), recorded, failures);
  RaiseIfAny(std::move(failures), std::move(kept));
}

// The changed files kept by the uninstall step are reported with those of the install step, at the
// end; a failure of the uninstall step still ends the change before the install, and so does a
// stop.
void TLibStore::ChangeToNewLib(const std::string& fa_directory, const std::vector<std::string>& source_list,
                               TProgressObserver* observer) {
  // One lock for both halves: no other operation comes in between.
  const TOperationScope operation(*this, fa_directory);
  std::vector<TKeptChange> kept;
  try {
    UninstallLibs(fa_directory, TChangedFiles::kKeep, observer);
  } catch (const EChangedFilesKept& report) {
    kept = report.Kept();
  }
  try {
    AddLib(fa_directory, source_list, observer);
  } catch (const EChangedFilesKept& report) {
    kept.insert(kept.end(), report.Kept().begin(), report.Kept().end());
  } catch (const ELibOperationError& failure) {
    kept.insert(kept.end(), failure.Kept().begin(), failure.Kept().end());
    throw ELibOperationError(failure.Failures(), std::move(kept));
  }
  RaiseIfAny({}, std::move(kept));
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
