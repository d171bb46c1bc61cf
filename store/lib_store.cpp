#include "store/lib_store.h"

#include <algorithm>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "platform/administrator_folder.h"
#include "platform/attributes.h"
#include "platform/collation.h"
#include "platform/directory_search.h"
#include "platform/file_system.h"
#include "platform/path.h"
#include "platform/path_style.h"
#include "platform/volume.h"
#include "store/backup.h"
#include "store/case_rule.h"
#include "store/fa_paths.h"
#include "store/fingerprints.h"
#include "store/io_error.h"
#include "store/messages.h"
#include "store/name_case.h"
#include "store/plan.h"
#include "store/reason.h"

namespace {

// A path of names below the FA directory: each one a name of its own, none that leads up or stays,
// and nothing that would end the path early or, on Windows, open another file's stream.
bool IsPathBelow(std::string_view relative) {
  if (relative.empty()) return false;
  for (const auto& name : ComponentsOf(relative)) {
    if (name.empty() || name == "." || name == ".." || name.find('\0') != std::string::npos) return false;
    // Windows also takes "/" for a separator, and ":" opens a stream of another file.
    if (platform::NativePathStyle() == platform::PathStyle::kWindows && name.find_first_of("/:") != std::string::npos)
      return false;
  }
  return true;
}

std::string_view BehindFaDirectory(const std::string& fa_directory, std::string_view path) {
  if (path.size() <= fa_directory.size() + 1 || path.compare(0, fa_directory.size(), fa_directory) != 0 ||
      path[fa_directory.size()] != platform::NativeSeparator())
    return {};
  return path.substr(fa_directory.size() + 1);
}

}  // namespace

bool NamesFileInside(const std::string& fa_directory, const std::string& path) {
  return IsPathBelow(BehindFaDirectory(fa_directory, path));
}

bool NamesFolderInside(const std::string& fa_directory, const std::string& recorded) {
  if (!IsFolderRecord(recorded)) return false;
  return IsPathBelow(BehindFaDirectory(fa_directory, std::string_view(recorded).substr(0, recorded.size() - 1)));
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
      {TFileFailure::Kind::kFlush, messages::kFlushFailed, messages::kFlushFailed},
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
      text += messages::Format(texts.one, {first->path, first->reason.Text()});
    } else {
      text += messages::Format(texts.many, {std::to_string(count), first->path, first->reason.Text()});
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

bool RefusedAccess(const Exception& failure) {
  if (const auto* io = dynamic_cast<const EInOutError*>(&failure)) return io->IoCode == platform::kAccessDenied;
  const auto* report = dynamic_cast<const ELibOperationError*>(&failure);
  if (report == nullptr) return false;
  return std::any_of(report->Failures().begin(), report->Failures().end(), [](const TFileFailure& file) {
    return file.reason.IsSystem() && file.reason.SystemCode() == platform::kAccessDenied;
  });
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
        throw EInOutError(taken.code(), fa_directory);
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

// The order of the steps of an install and an uninstall, and why it is this order. Every step
// relies on the one before it having reached the disk (the manifest, the fingerprints and every
// move into or out of the backup are flushed; a copy is not), so that a crash at any moment leaves
// every original in its place or in the backup, every file a lib put into the FA directory
// recorded, no original put back that is still recorded, and no fingerprint that is wrong.
//
// An install (TInstall):
// 0. the plan: each item decided from what stands at its place, and the whole install refused
//    when its copies need more room than the volume has or a running program holds a place it
//    would replace; nothing has changed yet, not even a missing manifest been made;
// 1. the fingerprints of every place it may fill are dropped from dorvane.sum, before anything
//    changes, so that no old fingerprint can stand beside a new copy;
// 2. every original that is to be replaced is moved into the backup, which leaves its place free
//    (and a recorded file that changed since its install into dorvane.bak\changed);
// 3. the manifest is written with the places about to be filled, before any copy lands there (a
//    power cut may leave a recorded place empty or half filled, which an uninstall deletes like
//    any lib file);
// 4. the copies;
// 5. the manifest is written without the places whose copy failed;
// 6. only then do their originals go back;
// 7. the copies are flushed to the disk, all at once;
// 8. the fingerprints of the copies that arrived are written, now that the manifest records
//    exactly those places and the copies are on the disk: a power cut never leaves a fingerprint
//    of a copy whose data had not arrived there (the file system would bring it back empty).
// A crash between 2 and 3, or between 5 and 6, leaves an original in the backup whose free place
// nothing records; the uninstall puts such an original back as well.
//
// An uninstall (TUninstall):
// 1. every recorded file is deleted (or, changed since its install, kept aside) while the manifest
//    still names it, reading and deleting in turn;
// 2. the places cleared lose their fingerprints;
// 3. the manifest is written without the places whose originals are about to go back;
// 4. only then do the originals go back;
// 5. everything it changed is flushed to the disk before it reports that it is done.
// A place stays recorded only as long as it holds no original, so that no crash can leave an
// original put back that the next uninstall would delete. A crash between 3 and 4 leaves originals
// in the backup whose free places nothing records, and the next uninstall puts those back too.

// One copy that an install makes, decided before any file changes.
struct TPlannedCopy {
  std::size_t item;           // its position in the source list
  const std::string* source;  // in the source list, which outlives the install
  std::string target;
  int slot = 0;  // the slot this install gave the target; 0: recorded before
  // Once made: why its fingerprint could not be read from the copy (kOk where it could).
  int made_code = platform::kOk;
  // The originals in other spellings of its name that are to be moved, and after the move were
  // moved, into the backup for it.
  std::vector<std::string> kept_in_other_spellings{};
  // Its size: the source's when planned; once made, the size of what arrived.
  std::uint64_t bytes = 0;
  std::int64_t made_time = 0;   // once made: the copy's last-write time
  bool kept_original = false;   // its original was moved into the backup for it
  bool keep_original = false;   // planned: the original there goes into the backup
  bool keep_changed = false;    // planned: the lib's file there changed and goes to dorvane.bak\changed
  bool free_place = false;      // nothing stood at the target when planned, or its original goes away
  bool cloned = false;          // the copy shares the source's blocks and needs no room
  bool tried = false;           // the copy was begun (a stop leaves the later ones untried)
  bool made = false;            // this copy arrived
  bool made_read_only = false;  // once made: the copy is read-only, as the lib's file was
  // The folders on its way below the FA directory, and how many of them stood when planned; the
  // others the install makes.
  std::uint32_t folders = 0;
  std::uint32_t folders_standing = 0;
  // The fingerprint the install notes for it: none, the one its place had, or its copy's.
  enum class Noted : std::uint8_t { kNothing, kAsBefore, kMade } noted = Noted::kNothing;
  bool comes_read_only = false;  // planned: the lib's file is read-only, and so will the copy be

  bool KeptAny() const { return kept_original || !kept_in_other_spellings.empty(); }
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
    (void)RemoveBackupFolderIfEmpty(fa_directory_);
  }

  void Add(const std::string& target) { targets_.push_back(target); }
  // The manifest now records every place: from here on an original goes back only once its place
  // is recorded no more.
  void Recorded() { targets_.clear(); }

 private:
  const std::string& fa_directory_;
  std::vector<std::string> targets_;
};

// One install, its steps in the order set down above, on the manifest that the store holds open.
class TInstall {
 public:
  TInstall(TManifest& manifest, const std::string& fa_directory, const std::vector<TSourceItem>& source_list,
           TProgress& progress);

  void LoadFingerprints();
  // Decides every item of the list from what it finds; changes nothing.
  void PlanCopies();
  // The planned copies and refusals, in the order of the list; `freed` bytes become free on the
  // volume before the install (those that a change's uninstall deletes).
  TPlan PlanOf(std::uint64_t freed = 0) const;
  // Why the whole install is refused before it changes anything; empty when it goes ahead.
  std::string Refusal(std::uint64_t freed = 0) const;
  // What stands at a place once a change's uninstall is done, where that differs from what stands
  // there now: an original put back, or nothing.
  void Foresee(const std::string& place, bool original_stands);

  void ForgetFingerprintsOfPlacesToFill();  // 1
  void KeepOriginals();                     // 2
  void RecordPlaces();                      // 3
  void Copy();                              // 4
  void ForgetFailedPlaces();                // 5
  void PutOriginalsBack();                  // 6
  void FlushCopies();                       // 7
  void NoteFingerprints();                  // 8
  // Raises what the install has to tell, if anything.
  void Report();

 private:
  TStep Plan(std::size_t item, const std::string& target, const platform::CopyRoom::Need& need);
  TStep RefuseReservedName(const TSourceItem& source, const std::string& target);
  TStep LookAtFoldersOnTheWay(TPlannedCopy& copy, const std::string& relative) const;
  // The place of a relative path, its folders spelled as the FA directory spells them.
  std::string PlaceOf(const std::string& relative);
  // The entries in other spellings of a copy's name in its folder below the FA directory.
  TReasonOr<std::vector<std::string>> OriginalsInOtherSpellingsAtDepth(const std::string& target);
  // The folders that the copies going ahead need and that did not stand, each once, the outer
  // before the inner.
  std::vector<std::string> FoldersToMake() const;
  void MakeFolders();
  // True when it took a folder out of the record.
  bool RemoveFoldersLeftEmpty();
  TReasonOr<std::string> ChangeOf(const std::string& target, const std::string& key) const;
  TStep LookWhatStandsThere(TPlannedCopy& copy, bool lib_file_there) const;
  TStep KeepPlanned(TPlannedCopy& copy);
  TStep KeepOriginalsInOtherSpellings(TPlannedCopy& copy);
  std::optional<std::uint64_t> FreeSpace(std::uint64_t freed) const;
  int SlotFor(std::size_t item) const;
  void TellPlan();
  // A copy's outcome, and the file it failed on: the lib's source or the target.
  struct TCopied {
    TStep step;
    const std::string* failed_file = nullptr;
  };
  TCopied CopyOne(TPlannedCopy& copy);
  bool LiftOwnProtection(const std::string& target) const;
  bool ProtectedByOthers(const std::string& target, const std::string& key) const;
  bool Arrived(const TPlannedCopy& copy) const;

  void Fail(std::size_t item, const std::string& target, TReason reason);
  void NoteOriginalLeft(std::size_t item);

  TManifest& manifest_;
  const std::string& fa_directory_;
  const std::vector<TSourceItem>& source_list_;
  TProgress& progress_;
  const int first_free_;
  // What the copies take on the FA directory's volume, looked at once.
  const platform::CopyRoom room_;

  // At most one failure for each item of the source list, reported in list order.
  // A pointer each, so that a lib of many files that nearly all arrive costs little here.
  std::vector<std::unique_ptr<TFileFailure>> failed_;

  const TSpelling spelling_;
  TWindowsCaseRule case_rule_;
  const std::string backup_folder_key_;
  const std::string fingerprints_key_;
  // The recorded paths by their spelling keys, where letter case does not count; where it does,
  // the key is the path and the manifest's own index answers.
  std::unordered_set<std::string> recorded_;

  TFingerprints fingerprints_;
  // What the earlier installs left at their places.
  std::map<std::string, TFingerprint> noted_before_;
  std::vector<TKeptChange> kept_;

  std::vector<TPlannedCopy> copies_;
  // The changes of the lib's files that are kept aside, in words, by their items.
  std::map<std::size_t, std::string> changes_;
  // A change's view of places after its uninstall, by their keys: true where an original stands
  // again, false where nothing stands.
  std::map<std::string, bool> foreseen_;
  bool records_new_ = false;
  TMovesNotYetRecorded moved_;
  // Of the places whose copy did not arrive, those that another copy of the list did fill; they
  // stand in `copies_`, which no longer changes. Each copy knows whether it arrived itself, so
  // this holds only where some copy failed.
  std::unordered_set<std::string_view> filled_by_another_;
  // A place planned free is taken only while it is free: a file that another program wrote there
  // since (a game that re-creates its settings at once) is kept, and nothing replaces it.
  std::set<std::string> written_meanwhile_;
  std::size_t installed_ = 0;
  // The failed copies whose places are recorded no more and whose originals go back.
  std::vector<const TPlannedCopy*> put_back_;
  // The folders this install records as its own, with their slots, the outer before the inner.
  std::vector<std::pair<std::string, int>> made_folders_;
  // A lib's folder paths by the FA folder paths they go to, where FA under Wine takes a folder in
  // another spelling for the same one.
  std::unordered_map<std::string, std::string> spelled_;
  // The names of FA's folders that the lib's files go into, by their folded keys, each folder read
  // once while the plan is made (where the letter-case rule applies).
  std::unordered_map<std::string, std::multimap<std::string, std::string>> folder_names_;
  // The places of copies refused after step 1, whose files stay as they were.
  std::vector<std::string> refused_places_;
  // The backup folder, emptied, that could not be removed.
  std::optional<TFileFailure> folder_failure_;
  // Why the copies could not be flushed to the disk; kOk once they were.
  int flush_code_ = platform::kOk;
};

TInstall::TInstall(TManifest& manifest, const std::string& fa_directory,
                   const std::vector<TSourceItem>& source_list, TProgress& progress)
    : manifest_(manifest),
      fa_directory_(fa_directory),
      source_list_(source_list),
      progress_(progress),
      // A manifest not made yet has every slot free.
      first_free_(std::max(1, manifest.FirstFreeSlot())),
      room_(fa_directory),
      failed_(source_list.size()),
      spelling_(fa_directory),
      case_rule_(fa_directory, !spelling_.IgnoresCase()),
      backup_folder_key_(spelling_.Key(kBackupFolderName)),
      fingerprints_key_(spelling_.Key(kFingerprintFileName)),
      moved_(fa_directory) {
  if (spelling_.IgnoresCase()) {
    manifest_.ForEachFilled(
        [&](int, std::string_view path) { recorded_.insert(spelling_.Key(std::string(path))); });
  }
}

void TInstall::LoadFingerprints() {
  fingerprints_.Load(fa_directory_);
  for (const auto& noted : fingerprints_.Entries())
    noted_before_.emplace(spelling_.Key(noted.path), noted.fingerprint);
}

// The marks of the read-only copies about to be made go in at the same write.
void TInstall::ForgetFingerprintsOfPlacesToFill() {
  bool marked = false;
  for (const auto& copy : copies_) marked = marked || copy.comes_read_only;
  if (fingerprints_.Entries().empty() && !fingerprints_.HasMarks() && !marked) return;
  std::unordered_set<std::string> to_fill;
  // A refused item fills no place, and its file keeps its fingerprint.
  for (const auto& copy : copies_) to_fill.insert(spelling_.Key(copy.target));
  const bool dropped = fingerprints_.RemoveIf(
      [&](const std::string& path) { return to_fill.count(spelling_.Key(path)) != 0; });
  for (const auto& copy : copies_) {
    if (copy.comes_read_only)
      fingerprints_.MarkReadOnlyCopy(copy.target);
  }
  if (dropped || marked) fingerprints_.Save(fa_directory_);
}

void TInstall::PlanCopies() {
  copies_.reserve(source_list_.size());
  manifest_.ReserveSlots(source_list_.size());
  for (std::size_t item = 0; item < source_list_.size(); ++item) {
    const std::string& source = source_list_[item].path;
    // A source that cannot be read now fails its copy; it is named itself, not its place in FA.
    const auto need = room_.Of(source);
    if (!need) {
      Fail(item, source, TReason::System(need.code()));
      continue;
    }
    const std::string target = PlaceOf(source_list_[item].relative);
    if (const TStep planned = Plan(item, target, *need); !planned) Fail(item, target, planned.Failure());
  }
  case_rule_.Forget();
  decltype(folder_names_)().swap(folder_names_);
}

// Decides the copy of one item of the list from what stands at its place, and records the place
// in the table (not yet in the file). Nothing is moved yet. A refused item is neither copied nor
// recorded.
TStep TInstall::Plan(std::size_t item, const std::string& target, const platform::CopyRoom::Need& need) {
  const std::string& source = source_list_[item].path;
  if (const TStep allowed = RefuseReservedName(source_list_[item], target); !allowed) return allowed;
  TPlannedCopy copy{.item = item, .source = &source, .target = target};
  // The folders as the place spells them, which may be FA's spelling of the lib's.
  if (const TStep reachable = LookAtFoldersOnTheWay(copy, RelativePathOf(fa_directory_, target)); !reachable)
    return reachable;
  copy.bytes = need.bytes;
  copy.cloned = need.cloned;
  const auto source_attributes = platform::AttributesOf(source);
  if (!source_attributes) return TReason::System(source_attributes.code());
  copy.comes_read_only = (*source_attributes & platform::attributes::kReadOnly) != 0;
  // A recorded file is a lib's own and is simply overwritten, and so is a place that an earlier
  // item of this list takes.
  const std::string key = spelling_.Key(target);
  // Recorded in another letter case: the file there is a lib's own all the same. Its path is
  // recorded once more as it is spelled now.
  const bool lib_file_there =
      spelling_.IgnoresCase() ? recorded_.count(key) != 0 : manifest_.ContainsPath(target);
  if (lib_file_there) {
    auto change = ChangeOf(target, key);
    if (!change) return change.Failure();
    if (!change->empty()) {
      copy.keep_changed = true;
      changes_.emplace(item, std::move(*change));
    } else if (ProtectedByOthers(target, key)) {
      // The copy onto it would fail; the plan says so.
      return TReason::System(platform::kAccessDenied);
    }
  }
  if (manifest_.ContainsPath(target)) {
    copies_.push_back(std::move(copy));
    return TStep::Done();
  }
  const int slot = SlotFor(item);
  if (const TStep looked = LookWhatStandsThere(copy, lib_file_there); !looked) return looked;
  // A change's install finds the directory as its uninstall leaves it, which the names read at
  // the start do not show. The names read are those directly inside the FA directory; a folder's
  // are read when a file goes into it.
  if (foreseen_.empty() && copy.folders == 0) {
    copy.kept_in_other_spellings = case_rule_.OriginalsInOtherSpellings(
        copy.target, [&](const std::string& path) { return manifest_.ContainsPath(path); });
  } else if (foreseen_.empty() && case_rule_.Applies() && copy.folders_standing == copy.folders) {
    auto others = OriginalsInOtherSpellingsAtDepth(copy.target);
    if (!others) return others.Failure();
    copy.kept_in_other_spellings = std::move(*others);
  }
  manifest_.PutSlot(slot, target);
  if (spelling_.IgnoresCase()) recorded_.insert(key);
  copy.slot = slot;
  records_new_ = true;
  copies_.push_back(std::move(copy));
  return TStep::Done();
}

TStep TInstall::RefuseReservedName(const TSourceItem& source, const std::string& target) {
  // A CR would split the recorded line and a Ctrl-Z end the manifest's data there, and an
  // uninstall would then delete whatever the pieces name, a game file among them.
  if (target.find_first_of("\r\x1a") != std::string::npos)
    return TReason::Store(TStoreReason::kUnrecordableName);
  // Only a place below the FA directory; a lib's own folders are names, never a way up.
  if (!NamesFileInside(fa_directory_, target)) return TReason::Store(TStoreReason::kOutsideFaDirectory);
  // The first name of the path stands directly in the FA directory, beside the tool's own entries.
  const std::string name = ComponentsOf(source.relative).front();
  // A file of that name would stand where the originals wait.
  if (spelling_.Key(name) == backup_folder_key_)
    return TReason::Store(TStoreReason::kBackupFolderNameReserved);
  // Nor may a lib replace the fingerprints or the record itself.
  if (spelling_.Key(name) == fingerprints_key_)
    return TReason::Store(TStoreReason::kFingerprintFileNameReserved);
  if (spelling_.Key(name) == spelling_.Key(kManifestFileName))
    return TReason::Store(TStoreReason::kManifestFileNameReserved);
  // The rule keeps the name as the item's relative path, which outlives the install; two paths
  // that differ only in case anywhere are one to FA.
  if (auto same = case_rule_.SameNameAsEarlier(source.relative)) return std::move(*same);
  return TStep::Done();
}

// Each folder on the way is looked up without following a link: a lib never writes through a
// link, a junction or a file that stands where a folder should. A folder that is missing, and all
// below it, the install makes; nothing stands at the copy's place then.
TStep TInstall::LookAtFoldersOnTheWay(TPlannedCopy& copy, const std::string& relative) const {
  std::vector<std::string> names = ComponentsOf(relative);
  names.pop_back();
  if (names.empty()) return TStep::Done();
  copy.folders = static_cast<std::uint32_t>(names.size());
  const auto chain = platform::WalkFolders(fa_directory_, names);
  if (!chain) return TReason::System(chain.code());
  if (chain->blocked) return TReason::Store(TStoreReason::kThroughLink);
  copy.folders_standing = static_cast<std::uint32_t>(chain->folders);
  return TStep::Done();
}

// Where letter case counts on the volume but not to FA (under Wine), a lib's "Maps" goes into FA's
// existing "maps" and never makes a second spelling of it. Each folder of the lib is looked up
// once; a name that more than one entry of FA matches, or none, stays as the lib spells it.
std::string TInstall::PlaceOf(const std::string& relative) {
  const std::size_t last = relative.rfind(platform::NativeSeparator());
  if (!case_rule_.Applies() || last == std::string::npos) return PlacePath(fa_directory_, relative);
  const std::string lib_folder = relative.substr(0, last);
  auto known = spelled_.find(lib_folder);
  if (known == spelled_.end()) {
    std::string spelled;
    for (const auto& name : ComponentsOf(lib_folder)) {
      const std::string in = spelled.empty() ? fa_directory_ : PlacePath(fa_directory_, spelled);
      std::string chosen = name;
      if (!platform::AttributesOf(in + platform::NativeSeparator() + name)) {
        const std::string key = FoldedName(name);
        int matches = 0;
        auto search = platform::DirectorySearch::Begin(in + platform::NativeSeparator() + "*");
        for (bool more = static_cast<bool>(search); more; more = search->Next().ok()) {
          const auto& entry = search->Entry();
          if (entry.name == "." || entry.name == ".." || FoldedName(entry.name) != key) continue;
          ++matches;
          chosen = entry.name;
        }
        if (matches != 1) chosen = name;
      }
      spelled += (spelled.empty() ? "" : std::string(1, platform::NativeSeparator())) + chosen;
    }
    known = spelled_.emplace(lib_folder, std::move(spelled)).first;
  }
  return PlacePath(fa_directory_, known->second + relative.substr(last));
}

TReasonOr<std::vector<std::string>> TInstall::OriginalsInOtherSpellingsAtDepth(const std::string& target) {
  const std::string folder = platform::ParentDirectoryOf(target);
  auto read = folder_names_.find(folder);
  if (read == folder_names_.end()) {
    std::multimap<std::string, std::string> names;
    auto search = platform::DirectorySearch::Begin(folder + platform::NativeSeparator() + "*");
    if (!search && search.code() != platform::kFileNotFound) return TReason::System(search.code());
    for (bool more = static_cast<bool>(search); more;) {
      const auto& entry = search->Entry();
      if (entry.name != "." && entry.name != ".." && !platform::IsLeftoverName(entry.name))
        names.emplace(FoldedName(entry.name), entry.name);
      const auto next = search->Next();
      if (next.code() == platform::kNoMoreFiles) break;
      if (!next) return TReason::System(next.code());
    }
    read = folder_names_.emplace(folder, std::move(names)).first;
  }
  const std::string name = BareName(target);
  std::vector<std::string> originals;
  const auto [first, last] = read->second.equal_range(FoldedName(name));
  for (auto it = first; it != last; ++it) {
    if (it->second == name) continue;
    std::string path = folder + platform::NativeSeparator() + it->second;
    if (!manifest_.ContainsPath(path)) originals.push_back(std::move(path));
  }
  return originals;
}

std::vector<std::string> TInstall::FoldersToMake() const {
  std::vector<std::string> folders;
  std::unordered_set<std::string> seen;
  for (const auto& copy : copies_) {
    if (copy.folders_standing == copy.folders) continue;
    // The folder of the place, and each one above it back to the first that stood.
    std::string folder = platform::ParentDirectoryOf(copy.target);
    std::vector<std::string> chain;
    for (std::uint32_t level = copy.folders; level > copy.folders_standing; --level) {
      chain.push_back(folder);
      folder = platform::ParentDirectoryOf(folder);
    }
    for (auto outer = chain.rbegin(); outer != chain.rend(); ++outer) {
      if (seen.insert(spelling_.Key(*outer)).second) folders.push_back(*outer);
    }
  }
  return folders;
}

// Made in the order recorded; one that cannot be made fails the copies into it, as their own
// failures.
void TInstall::MakeFolders() {
  for (const auto& [folder, slot] : made_folders_) {
    if (progress_.Cancelled()) return;
    (void)platform::MakeDirectory(folder);
  }
}

// A folder the install made that holds nothing once some copies failed, or the install stopped,
// goes again, the inner before the outer, and is recorded no more.
bool TInstall::RemoveFoldersLeftEmpty() {
  if (made_folders_.empty() || (installed_ == copies_.size() && !progress_.Stopped())) return false;
  bool unrecorded = false;
  for (auto folder = made_folders_.rbegin(); folder != made_folders_.rend(); ++folder) {
    const auto removed = platform::RemoveEmptyDirectory(folder->first);
    if (!removed && !IsMissing(removed.code())) continue;
    if (folder->second != 0) {
      manifest_.PutSlot(folder->second, {});
      unrecorded = true;
    }
  }
  return unrecorded;
}

// A lib's file that changed after its install is the user's or the game's now: it is moved into
// the backup before the copy replaces it. One without a fingerprint is overwritten, as always.
// The change in words; empty when the file is as its install left it, or missing.
TReasonOr<std::string> TInstall::ChangeOf(const std::string& target, const std::string& key) const {
  const auto noted = noted_before_.find(key);
  if (noted == noted_before_.end()) return std::string();
  const auto standing = platform::StatusOf(target);
  if (!standing) {
    if (IsMissing(standing.code())) return std::string();
    return TReason::System(standing.code());
  }
  return DescribeChange(noted->second, *standing);
}

// Whatever else stands at the place is an original, of FA or of the user (a link too, which is
// moved as it is): it is moved into the backup before it is replaced. A folder is refused as the
// copy would refuse it, so that its place is never recorded.
TStep TInstall::LookWhatStandsThere(TPlannedCopy& copy, bool lib_file_there) const {
  if (!foreseen_.empty()) {
    if (const auto after = foreseen_.find(spelling_.Key(copy.target)); after != foreseen_.end()) {
      copy.keep_original = after->second;
      copy.free_place = true;
      return TStep::Done();
    }
  } else if (copy.folders_standing < copy.folders) {
    // A folder on its way is still to be made: nothing stands there.
    copy.free_place = true;
    return TStep::Done();
  } else if (copy.folders == 0 && case_rule_.Unlisted(BareName(copy.target))) {
    // Nothing stood there when the install began; a file written there since stops the copy's
    // exclusive create and is kept.
    copy.free_place = true;
    return TStep::Done();
  }
  const auto standing = platform::AttributesOf(copy.target);
  if (!standing) {
    if (standing.code() != platform::kFileNotFound) return TReason::System(standing.code());
    copy.free_place = true;
    return TStep::Done();
  }
  using platform::attributes::kDirectory;
  using platform::attributes::kReparsePoint;
  if ((*standing & kDirectory) != 0 && (*standing & kReparsePoint) == 0)
    return TReason::System(platform::kAccessDenied);
  if (lib_file_there) return TStep::Done();
  copy.keep_original = true;
  copy.free_place = true;
  return TStep::Done();
}

// Carries out the moves that the plan of a copy holds, before the manifest records its place.
TStep TInstall::KeepPlanned(TPlannedCopy& copy) {
  // An earlier item of the list on the same place may have moved it already.
  if (copy.keep_changed && !PlaceIsFree(copy.target)) {
    auto version = KeepChangedVersion(fa_directory_, copy.target);
    if (!version) return version.Failure();
    kept_.push_back({copy.target, std::move(*version)});
  }
  if (copy.keep_original) {
    if (const TStep kept = KeepOriginal(fa_directory_, copy.target); !kept) return kept;
    moved_.Add(copy.target);
    copy.kept_original = true;
  }
  return KeepOriginalsInOtherSpellings(copy);
}

// Where letter case counts, FA under Wine takes an entry in another spelling of a copy's name for
// the same file: such an original is moved into the backup too, before the copy lands. When the
// copy cannot go ahead, the copy's own original, if kept, goes back too.
TStep TInstall::KeepOriginalsInOtherSpellings(TPlannedCopy& copy) {
  if (copy.kept_in_other_spellings.empty()) return TStep::Done();
  auto kept = case_rule_.KeepAll(copy.kept_in_other_spellings);
  if (!kept) {
    copy.kept_in_other_spellings.clear();
    if (copy.kept_original && !PutOriginalBack(fa_directory_, copy.target).ok())
      return kept.Failure().OriginalLeftInBackup();
    return kept.Failure();
  }
  copy.kept_in_other_spellings = std::move(*kept);
  for (const auto& place : copy.kept_in_other_spellings) moved_.Add(place);
  return TStep::Done();
}

// The moves of the plan, in the order of the list. A copy whose move fails is refused, and so is a
// later one on the same place, planned to replace the lib's file that the refused one was to put
// there: what stands there is an original still. Stopped, the items not yet reached are left out,
// as if they had not been listed. Either way their places are recorded no more.
void TInstall::KeepOriginals() {
  std::map<std::string, TReason> refused;
  // The copies that go ahead close up in place, in their order.
  std::size_t carried = 0;
  for (auto& copy : copies_) {
    const bool stopped = progress_.Cancelled();
    TStep kept = TStep::Done();
    if (!stopped) {
      const auto earlier =
          copy.free_place || refused.empty() ? refused.end() : refused.find(spelling_.Key(copy.target));
      kept = earlier != refused.end() ? TStep(earlier->second) : KeepPlanned(copy);
    }
    if (!stopped && kept) {
      if (&copies_[carried] != &copy) copies_[carried] = std::move(copy);
      ++carried;
      continue;
    }
    if (copy.slot != 0) manifest_.PutSlot(copy.slot, {});
    refused_places_.push_back(copy.target);
    if (stopped) continue;
    refused.emplace(spelling_.Key(copy.target), kept.Failure());
    Fail(copy.item, copy.target, kept.Failure());
  }
  copies_.erase(copies_.begin() + static_cast<std::ptrdiff_t>(carried), copies_.end());
}

TPlan TInstall::PlanOf(std::uint64_t freed) const {
  TPlan plan;
  plan.steps.reserve(source_list_.size());
  auto next = copies_.begin();
  for (std::size_t item = 0; item < source_list_.size(); ++item) {
    if (const auto& failure = failed_[item]) {
      const std::string target = PlacePath(fa_directory_, source_list_[item].relative);
      plan.steps.push_back({.action = TPlanAction::kRefuse,
                            .path = target,
                            .source = source_list_[item].path,
                            .reason = failure->reason,
                            .fails = true});
      continue;
    }
    if (next == copies_.end() || next->item != item) continue;
    const TPlannedCopy& copy = *next++;
    TPlanStep step{
        .action = TPlanAction::kCopy, .path = copy.target, .source = *copy.source, .bytes = copy.bytes};
    const std::size_t originals = (copy.keep_original ? 1 : 0) + copy.kept_in_other_spellings.size();
    if (originals != 0) {
      step.action = TPlanAction::kKeepOriginal;
    } else if (!copy.free_place) {
      step.action = TPlanAction::kReplace;
    }
    if (const auto change = changes_.find(item); change != changes_.end()) step.change = change->second;
    plan.originals_to_keep += originals;
    if (!copy.cloned) plan.bytes_to_copy += copy.bytes;
    plan.steps.push_back(std::move(step));
  }
  // The folders go before the copies into them.
  std::vector<TPlanStep> folders;
  for (auto& folder : FoldersToMake())
    folders.push_back({.action = TPlanAction::kMakeFolder, .path = FolderRecord(folder)});
  plan.steps.insert(plan.steps.begin(), std::make_move_iterator(folders.begin()),
                    std::make_move_iterator(folders.end()));
  plan.free_bytes = FreeSpace(freed);
  plan.refusal = Refusal(freed);
  return plan;
}

std::optional<std::uint64_t> TInstall::FreeSpace(std::uint64_t freed) const {
  const auto free = platform::FreeSpaceOf(fa_directory_);
  if (!free) return std::nullopt;
  return *free + freed;
}

// Known before the first change: the copies need more room than the volume has, or a running
// program holds a file that the install would move or replace. A copy that replaces a file is
// made beside it first, so it needs its whole size too. Each copy takes whole allocation units
// of the volume, and the record grows by a line a place in the manifest and in the fingerprints,
// each written whole beside its earlier version.
std::string TInstall::Refusal(std::uint64_t freed) const {
  // A fingerprint's line beside its path, and a manifest line's end, at most.
  constexpr std::uint64_t kRecordBytesBesideThePaths = 64;
  std::uint64_t needed = 0;
  std::uint64_t record = 0;
  for (const auto& copy : copies_) {
    if (!copy.cloned) needed += room_.RoomOf(copy.bytes);
    record += 2 * copy.target.size() + kRecordBytesBesideThePaths;
  }
  if (needed != 0) {
    needed += room_.RoomOf(record);
    const auto free = FreeSpace(freed);
    if (free && needed > *free)
      return messages::Format(messages::kNoRoomForInstall,
                              {fa_directory_, std::to_string(needed), std::to_string(*free)});
  }
  // A place that cannot be probed is not taken for free.
  auto held = [](const std::string& place) -> std::string {
    const auto probed = platform::HeldOpen(place);
    if (!probed) return messages::Format(messages::kCannotLookNothingChanged, {place, SystemReasonText(probed.code())});
    return *probed ? messages::Format(messages::kTargetInUse, {place}) : std::string();
  };
  for (const auto& copy : copies_) {
    if (!copy.free_place || copy.keep_original) {
      if (std::string refusal = held(copy.target); !refusal.empty()) return refusal;
    }
    for (const auto& other : copy.kept_in_other_spellings) {
      if (std::string refusal = held(other); !refusal.empty()) return refusal;
    }
  }
  return std::string();
}

void TInstall::Foresee(const std::string& place, bool original_stands) {
  foreseen_[spelling_.Key(place)] = original_stands;
}

// Each item has the slot of its position behind the first free one; when that slot is taken, the
// lowest free slot serves instead.
int TInstall::SlotFor(std::size_t item) const {
  const std::size_t placed = static_cast<std::size_t>(first_free_) + item;
  const int own =
      placed < static_cast<std::size_t>(std::numeric_limits<int>::max()) ? static_cast<int>(placed) : 0;
  return own != 0 && manifest_.IsFree(own) ? own : manifest_.LowestFreeSlot();
}

// The folders to make are recorded with the places, before they are made: a crash leaves no folder
// of the install unrecorded.
void TInstall::RecordPlaces() {
  for (auto& folder : FoldersToMake()) {
    std::string record = FolderRecord(folder);
    int slot = 0;
    if (!manifest_.ContainsPath(record)) {
      slot = manifest_.LowestFreeSlot();
      manifest_.PutSlot(slot, record);
      records_new_ = true;
    }
    made_folders_.emplace_back(std::move(folder), slot);
  }
  if (records_new_) {
    try {
      manifest_.SaveSlots();
    } catch (const EInOutError&) {
      // The new record stands in the manifest's place, though not known to be on the disk: an
      // original put back now would stand at a recorded place, which an uninstall deletes. They
      // wait in the backup, where an uninstall finds them either way.
      if (manifest_.File().LastWriteLanded()) moved_.Recorded();
      throw;
    }
  }
  moved_.Recorded();
  // Held again while the copies run, as it was before: no other program writes it meanwhile, and
  // a lib file of its name cannot replace it.
  if (records_new_) manifest_.File().OpenRead();
}

void TInstall::Copy() {
  TellPlan();
  MakeFolders();
  for (auto& copy : copies_) {
    // A stop leaves the copies not yet made as copies that failed: not recorded, originals back.
    if (progress_.Cancelled()) break;
    copy.tried = true;
    const auto [copied, failed_file] = CopyOne(copy);
    if (copied) {
      ++installed_;
      copy.made = true;
      continue;
    }
    const bool written_meanwhile = copied.Failure().Is(TStoreReason::kWrittenMeanwhile);
    // Cut off, the copy removed what it wrote; the stop is reported, not the copy.
    if (!written_meanwhile && progress_.Stopped()) break;
    if (written_meanwhile) written_meanwhile_.insert(copy.target);
    Fail(copy.item, *failed_file, copied.Failure());
  }
  // Where every copy arrived, no place was missed; a stop leaves the copies not tried as missed.
  if (installed_ == copies_.size()) return;
  std::unordered_set<std::string_view> missed;
  for (const auto& copy : copies_) {
    if (!copy.made) missed.insert(copy.target);
  }
  for (const auto& copy : copies_) {
    if (copy.made && missed.count(copy.target) != 0) filled_by_another_.insert(copy.target);
  }
}

// Whether a copy of the list to this copy's place arrived: a later one to the same place may fill
// it where this one failed, and an earlier one may have filled it before.
bool TInstall::Arrived(const TPlannedCopy& copy) const {
  return copy.made || filled_by_another_.count(copy.target) != 0;
}

void TInstall::TellPlan() {
  if (!progress_.Watching()) return;
  std::uint64_t bytes = 0;
  for (const auto& copy : copies_) bytes += copy.bytes;
  progress_.Planned(TProgressObserver::Phase::kInstall, copies_.size(), bytes);
}

// One copy, which the observer hears of from its beginning to its end.
TInstall::TCopied TInstall::CopyOne(TPlannedCopy& copy) {
  if (written_meanwhile_.count(copy.target) != 0)
    return {TReason::Store(TStoreReason::kWrittenMeanwhile), &copy.target};
  const auto step = progress_.File(copy.target, copy.bytes);
  const bool lifted = !copy.free_place && LiftOwnProtection(copy.target);
  platform::Result<platform::FileStatus> made = platform::Status::Failure(platform::kAccessDenied);
  const auto copied = copy.free_place
                          ? platform::CopyFileToFreePlace(*copy.source, copy.target, progress_.Watch(), &made)
                          : platform::CopyFileTo(*copy.source, copy.target, progress_.Watch(), &made);
  if (!copied && lifted) (void)platform::SetReadOnly(copy.target, true);
  if (copied) {
    progress_.Whole(copy.bytes);
    // Its fingerprint, kept until the manifest records exactly the copies that arrived.
    if (const auto fingerprint = made ? FingerprintOf(*made) : std::nullopt) {
      copy.bytes = fingerprint->size;
      copy.made_time = fingerprint->time;
      copy.made_read_only = fingerprint->read_only;
    } else {
      copy.made_code = made ? platform::kAccessDenied : made.code();
    }
    return {TStep::Done()};
  }
  // A source that could not be read is named itself, not the place it was to go to.
  if (copied.side() == platform::CopyStatus::Side::kSource)
    return {TReason::System(copied.code()), copy.source};
  if (copy.free_place && copied.code() == platform::kFileExists)
    return {TReason::Store(TStoreReason::kWrittenMeanwhile), &copy.target};
  return {TReason::System(copied.code()), &copy.target};
}

// A copy that an earlier install left read-only, as its lib's file was, is replaced like any of
// the lib's files: its protection is the install's own, and the new copy takes the protection of
// its own source. One the user protected or changed afterwards keeps it, and the copy fails.
bool TInstall::LiftOwnProtection(const std::string& target) const {
  const auto noted = noted_before_.find(spelling_.Key(target));
  if (noted == noted_before_.end() || !noted->second.read_only) return false;
  const auto standing = platform::StatusOf(target);
  if (!standing || !standing->read_only || !DescribeChange(noted->second, *standing).empty()) return false;
  return platform::SetReadOnly(target, false).ok();
}

// A lib's file, unchanged since its install, that is read-only though its install did not leave
// it so (or left no fingerprint to tell).
bool TInstall::ProtectedByOthers(const std::string& target, const std::string& key) const {
  const auto standing = platform::StatusOf(target);
  if (!standing || !standing->read_only) return false;
  const auto noted = noted_before_.find(key);
  return noted == noted_before_.end() || !noted->second.read_only;
}

// Only a copy that arrived stays recorded, so that an uninstall never deletes a file this tool did
// not put there. A copy that failed normally leaves its place free, and the original goes back
// there once the place is recorded no more. If a part of it could not be removed, the place stays
// recorded and the original waits: the next uninstall deletes the part and puts the original back.
// Where this install wrote the manifest before its copies and every place it recorded holds its
// copy, the manifest on the disk says exactly that already and is not written again. Otherwise it
// is written, in its own form, also where the install recorded nothing new.
void TInstall::ForgetFailedPlaces() {
  bool forgot = false;
  for (const auto& copy : copies_) {
    if (Arrived(copy) || copy.slot == 0) continue;
    // The other program's file is none of the lib's: its place is recorded no more, and the
    // original waits in the backup, since its place is taken.
    if (written_meanwhile_.count(copy.target) != 0) {
      manifest_.PutSlot(copy.slot, {});
      forgot = true;
      if (copy.KeptAny()) NoteOriginalLeft(copy.item);
      continue;
    }
    // A copy never begun left nothing at its place; the look is spared there (on a large FA
    // directory under Wine each look at a missing name reads the whole directory). Should another
    // program have written there meanwhile, the original's move back refuses to replace its file
    // and the original waits, reported.
    if (copy.tried && !PlaceIsFree(copy.target)) {
      if (copy.KeptAny()) NoteOriginalLeft(copy.item);
      continue;
    }
    manifest_.PutSlot(copy.slot, {});
    forgot = true;
    if (copy.KeptAny()) put_back_.push_back(&copy);
  }
  if (RemoveFoldersLeftEmpty()) forgot = true;
  if (forgot || !records_new_) manifest_.SaveSlots();
}

void TInstall::PutOriginalsBack() {
  if (progress_.Stopped() && !put_back_.empty())
    progress_.Planned(TProgressObserver::Phase::kStopping, put_back_.size(), 0);
  for (const TPlannedCopy* copy : put_back_) {
    const auto step = progress_.File(copy->target, 0);
    bool all_back = !copy->kept_original || PutOriginalBack(fa_directory_, copy->target).ok();
    for (const auto& other : copy->kept_in_other_spellings)
      all_back = PutOriginalBack(fa_directory_, other).ok() && all_back;
    if (!all_back) NoteOriginalLeft(copy->item);
  }
  // Where nothing went back, the backup is as the install found it, or holds an empty folder
  // that the next uninstall removes.
  const TStep removed = RemoveBackupFolderIfEmpty(fa_directory_);
  if (!removed && !put_back_.empty())
    folder_failure_ = TFileFailure{TFileFailure::Kind::kRestore, BackupFolderPath(fa_directory_), removed.Failure()};
}

// The stop is no longer offered: the copies that arrived stay installed whatever it would ask.
void TInstall::FlushCopies() {
  if (installed_ == 0) return;
  progress_.Planned(TProgressObserver::Phase::kFlush, 0, 0);
  std::vector<std::string_view> written;
  if (platform::NativePathStyle() == platform::PathStyle::kWindows) {
    written.reserve(installed_);
    for (const auto& copy : copies_) {
      if (copy.made) written.push_back(copy.target);
    }
  }
  if (const auto flushed = platform::FlushToDisk(fa_directory_, written); !flushed) flush_code_ = flushed.code();
}

// A lib's file that no copy replaced keeps the fingerprint it had, changed since or not: a
// changed one stays recorded, and its fingerprint is what tells the uninstall to keep it. A copy
// that may not be on the disk gets none: an uninstall deletes it as it deletes any lib file
// without one, and a read-only one keeps the mark written before it was made. The fingerprints
// go from the plan straight into the file, behind those kept, so that a lib of many files holds
// no second table of them; the manifest's index, needed no more, makes room first.
void TInstall::NoteFingerprints() {
  manifest_.ForgetIndex();
  bool noted_new = false;
  // The marks written before the copies have done their work where a copy's fingerprint carries
  // its own, or where no copy arrived; a copy noted without a fingerprint keeps its mark.
  std::unordered_set<std::string> places;
  if (fingerprints_.HasMarks()) {
    for (const auto& copy : copies_) places.insert(spelling_.Key(copy.target));
    for (const auto& place : refused_places_) places.insert(spelling_.Key(place));
  }
  for (const auto& place : refused_places_) {
    const std::string key = spelling_.Key(place);
    const auto before = noted_before_.find(key);
    if (before == noted_before_.end()) continue;
    fingerprints_.Put(place, before->second);
    noted_new = true;
  }
  for (auto& copy : copies_) {
    const std::string key = spelling_.Key(copy.target);
    if (!Arrived(copy)) {
      if (noted_before_.count(key) != 0) {
        copy.noted = TPlannedCopy::Noted::kAsBefore;
        noted_new = true;
      }
      continue;
    }
    // Another copy of the list to the same place made what stands there, and notes it.
    if (!copy.made) continue;
    // Taken from the copy itself, not from a look at its place.
    if (const int code = flush_code_ != platform::kOk ? flush_code_ : copy.made_code; code != platform::kOk) {
      failed_[copy.item] = std::make_unique<TFileFailure>(
          TFileFailure{TFileFailure::Kind::kFingerprint, copy.target, TReason::System(code)});
      places.erase(key);
      continue;
    }
    copy.noted = TPlannedCopy::Noted::kMade;
    noted_new = true;
  }
  if (!places.empty() &&
      fingerprints_.RemoveMarksIf([&](const std::string& path) { return places.count(spelling_.Key(path)) != 0; }))
    noted_new = true;
  if (!noted_new) return;
  fingerprints_.Save(fa_directory_, [this](const TFingerprints::TNote& note) {
    for (const auto& copy : copies_) {
      if (copy.noted == TPlannedCopy::Noted::kAsBefore) {
        note(copy.target, noted_before_.at(spelling_.Key(copy.target)));
      } else if (copy.noted == TPlannedCopy::Noted::kMade) {
        note(copy.target, TFingerprint{copy.bytes, copy.made_time, copy.made_read_only});
      }
    }
  });
}

void TInstall::Report() {
  std::vector<TFileFailure> failures;
  for (auto& failure : failed_) {
    if (failure) failures.push_back(std::move(*failure));
  }
  if (folder_failure_) failures.push_back(std::move(*folder_failure_));
  if (progress_.Stopped())
    RaiseCancelled(messages::kInstallCancelled, installed_, source_list_.size(), std::move(failures));
  RaiseIfAny(std::move(failures), std::move(kept_));
}

void TInstall::Fail(std::size_t item, const std::string& target, TReason reason) {
  // Reported under the path the failure was met at, where that was not the target's own.
  std::string path = reason.Where().value_or(target);
  failed_[item] = std::make_unique<TFileFailure>(
      TFileFailure{TFileFailure::Kind::kCopy, std::move(path), std::move(reason)});
}

// A copy that was stopped before it was made has no failure of its own to add this to.
void TInstall::NoteOriginalLeft(std::size_t item) {
  if (auto& failure = failed_[item]) failure->reason = failure->reason.OriginalLeftInBackup();
}

// An uninstall that could not rewrite its record would delete the files it names and then keep
// naming them, their originals left waiting in the backup: a read-only manifest is refused before
// the first deletion, as the write would refuse it.
void RequireWritableManifest(const std::string& fa_directory) {
  const std::string path = ManifestPath(fa_directory);
  const auto found = platform::AttributesOf(path);
  if (!found) {
    if (IsMissing(found.code())) return;
    throw EInOutError(found.code(), path);
  }
  if ((*found & platform::attributes::kReadOnly) != 0) throw EInOutError(platform::kAccessDenied, path);
}

// Opens the FA directory's manifest and reads it, held as an operation holds it. A missing one is
// not made here, and the table stays empty; returns whether it was there.
bool OpenExistingManifest(TManifest& manifest, const std::string& fa_directory) {
  manifest.ClearSlots();
  if (!FileThere(ManifestPath(fa_directory))) return false;
  manifest.OpenManifest(fa_directory);
  manifest.LoadSlots();
  return true;
}

}  // namespace

void TLibStore::AddLib(const std::string& fa_directory, const std::vector<std::string>& source_list,
                       TProgressObserver* observer) {
  AddLib(fa_directory, FlatItems(source_list), observer);
}

void TLibStore::AddLib(const std::string& fa_directory, const std::vector<TSourceItem>& source_list,
                       TProgressObserver* observer) try {
  TProgress progress(observer);
  const TOperationScope operation(*this, fa_directory);
  TLineFileScope open_manifest(manifest_.File());
  const bool recorded_before = OpenExistingManifest(manifest_, fa_directory);

  TInstall install(manifest_, fa_directory, source_list, progress);
  install.LoadFingerprints();
  install.PlanCopies();
  if (const std::string refusal = install.Refusal(); !refusal.empty()) throw Exception(refusal);
  // The first change: a manifest that was missing is made.
  if (!recorded_before) manifest_.OpenManifest(fa_directory);
  try {
    install.ForgetFingerprintsOfPlacesToFill();
    install.KeepOriginals();
    install.RecordPlaces();
    install.Copy();
    install.ForgetFailedPlaces();
    install.PutOriginalsBack();
  } catch (const std::exception&) {
    // Whatever ended the install, each recorded file keeps what the uninstall needs to handle it:
    // the copies that arrived, once on the disk, their fingerprints and read-only marks, the files
    // left as they were their earlier ones. The first failure is the one reported.
    try {
      install.FlushCopies();
      install.NoteFingerprints();
    } catch (const std::exception&) {
    }
    throw;
  }
  install.FlushCopies();
  install.NoteFingerprints();
  install.Report();
} catch (Exception& failure) {
  SayWhenOnlyAdministratorsMayChange(failure, fa_directory);
  throw;
}

TPlan TLibStore::PlanAdd(const std::string& fa_directory, const std::vector<std::string>& source_list) {
  return PlanAdd(fa_directory, FlatItems(source_list));
}

TPlan TLibStore::PlanAdd(const std::string& fa_directory, const std::vector<TSourceItem>& source_list) {
  TProgress progress(nullptr);
  const TOperationScope operation(*this, fa_directory);
  TLineFileScope open_manifest(manifest_.File());
  OpenExistingManifest(manifest_, fa_directory);
  TInstall install(manifest_, fa_directory, source_list, progress);
  install.LoadFingerprints();
  install.PlanCopies();
  TPlan plan = install.PlanOf();
  manifest_.ClearSlots();
  return plan;
}

namespace {

// What an uninstall did at a recorded place it cleared: nothing more to tell when it deleted the
// lib's file, or where a version that changed after the install lies now.
using TCleared = TReasonOr<std::optional<std::string>>;

// A copy that arrived read-only, as the lib's file was, loses that protection to be deleted, but
// only while it is still exactly what the install left (`noted`). A file the user protected
// afterwards, or changed and protected again, keeps it and is reported as a file that cannot be
// deleted. One that still cannot be deleted gets its protection back.
//
// Without `noted`: a read-only copy whose install was cut off before its fingerprint was written,
// whose protection only the mark written before the copy tells is the install's own. Nothing tells
// whether it changed since, as for any recorded file without a fingerprint.
TCleared RemoveReadOnlyCopy(const std::string& path, const TFingerprint* noted) {
  const auto standing = platform::StatusOf(path);
  if (!standing) {
    if (IsMissing(standing.code())) return TCleared(std::nullopt);
    return TReason::System(standing.code());
  }
  const bool as_left = noted != nullptr ? DescribeChange(*noted, *standing).empty()
                                        : standing->kind == platform::FileStatus::Kind::kFile;
  if (!standing->read_only || !as_left) return TReason::System(platform::kAccessDenied);
  if (const auto lifted = platform::SetReadOnly(path, false); !lifted) return TReason::System(lifted.code());
  const auto removed = platform::RemoveFile(path);
  if (removed || IsMissing(removed.code())) return TCleared(std::nullopt);
  (void)platform::SetReadOnly(path, true);
  return TReason::System(removed.code());
}

// `noted` is the place's fingerprint; changed files are kept when `keep_changed` says so.
TCleared ClearPlace(const std::string& fa_directory, const std::string& path, const TFingerprint* noted,
                    bool keep_changed, bool marked_read_only) {
  // The deletion takes the look that compared the file with its fingerprint instead of its own.
  std::optional<platform::FileStatus> looked;
  if (noted != nullptr && keep_changed) {
    // What cannot be looked at is not deleted: it may be the user's.
    const auto standing = platform::StatusOf(path);
    if (!standing) {
      if (IsMissing(standing.code())) return TCleared(std::nullopt);
      return TReason::System(standing.code());
    }
    if (!DescribeChange(*noted, *standing).empty()) {
      auto version = KeepChangedVersion(fa_directory, path);
      if (!version) return version.Failure();
      return std::optional<std::string>(std::move(*version));
    }
    looked = *standing;
  }
  const auto removed = platform::RemoveFile(path, looked ? &*looked : nullptr);
  if (removed || IsMissing(removed.code())) return TCleared(std::nullopt);
  const bool own_protection = noted != nullptr ? noted->read_only : marked_read_only;
  if (removed.code() == platform::kAccessDenied && own_protection) return RemoveReadOnlyCopy(path, noted);
  return TReason::System(removed.code());
}

// One uninstall, its steps in the order set down above TInstall, on the manifest that the store
// holds open.
class TUninstall {
 public:
  TUninstall(TManifest& manifest, const std::string& fa_directory, TProgress& progress);

  void ReadFingerprints(TChangedFiles changed_files);
  void TellPlan();
  void ClearRecordedPlaces();  // 1
  void FindOriginalsToPutBack();
  void ForgetFingerprintsOfClearedPlaces();  // 2
  void ForgetClearedPlaces();                // 3
  void PutOriginalsBack();                   // 4
  void RemoveMadeFolders();                  // 5
  void NameOriginalsLeftWaiting();
  // Writes the manifest when step 3 did not: emptied, or with what could not be deleted.
  void RecordWhatStays();
  void Flush();  // 5
  // Raises what the uninstall has to tell, if anything.
  void Report();

  // A dry run: each recorded place is looked at instead of cleared, and what the steps would do
  // goes into the plan. Only the steps that read run then.
  void PlanInto(TPlan& plan) { plan_ = &plan; }
  void PlanRestores();
  void PlanFolderRemovals();

 private:
  void Clear(int slot);
  // Whether the folders on the way to a recorded place stand as folders of their own; fails the
  // place where one is a link or cannot be looked at, and counts it cleared where one is missing.
  enum class TWay { kOpen, kGone, kFailed };
  TWay LookAtTheWay(int slot, const std::string& path);
  // The recorded folders, the inner before the outer.
  std::vector<int> FoldersInnerFirst() const;
  // Calls `visit` for each recorded folder, the inner first, that could be looked at, with its
  // record, its path and whether it stands; one that could not is a failure of the uninstall.
  void ForEachMadeFolder(
      const std::function<void(int slot, const std::string& record, const std::string& folder, bool standing)>&
          visit);
  TReasonOr<bool> MadeFolderStands(const std::string& record) const;
  const TFingerprint* Noted(const std::string& path) const {
    if (!spelling_.IgnoresCase()) return fingerprints_.Find(path);
    const auto noted = noted_.find(spelling_.Key(path));
    return noted == noted_.end() ? nullptr : &noted->second;
  }
  void PlanClear(int slot, const std::string& path, const TFingerprint* noted);
  void Fail(TFileFailure::Kind kind, std::string path, TReason reason) {
    if (plan_ != nullptr)
      plan_->steps.push_back({.action = TPlanAction::kKeep, .path = path, .reason = reason, .fails = true});
    if (reason.Where()) path = *reason.Where();
    failures_.push_back({kind, std::move(path), std::move(reason)});
  }

  TManifest& manifest_;
  const std::string& fa_directory_;
  TProgress& progress_;
  const TSpelling spelling_;
  TFingerprints fingerprints_;
  // The fingerprints by their spelling keys, where letter case does not count.
  std::map<std::string, TFingerprint> noted_;
  bool keep_changed_ = true;

  std::vector<TFileFailure> failures_;
  std::vector<TKeptChange> kept_;
  std::size_t recorded_ = 0;
  std::vector<int> deleted_;           // the slots of the places cleared
  std::optional<TNamesIn> leftovers_;  // the cut-off copies' temporary files in the FA directory
  // The places whose originals go back: of the places cleared, and of the originals that wait
  // with their places recorded nowhere.
  std::vector<std::string> waiting_;
  bool written_before_restoring_ = false;
  // The slots of the folders an install made; those removed are recorded no more.
  std::vector<int> folders_;
  bool folders_removed_ = false;
  bool folders_kept_ = false;
  // The originals put back, which Windows flushes one by one.
  std::vector<std::string_view> restored_;
  TPlan* plan_ = nullptr;
};

TUninstall::TUninstall(TManifest& manifest, const std::string& fa_directory, TProgress& progress)
    : manifest_(manifest), fa_directory_(fa_directory), progress_(progress), spelling_(fa_directory) {}

void TUninstall::ReadFingerprints(TChangedFiles changed_files) {
  fingerprints_.Load(fa_directory_);
  keep_changed_ = changed_files == TChangedFiles::kKeep;
  // Where letter case counts, a path is its own key, and the fingerprints' own index answers.
  if (!spelling_.IgnoresCase()) return;
  for (const auto& file : fingerprints_.Entries()) noted_.emplace(spelling_.Key(file.path), file.fingerprint);
}

// Counted by a reading of its own, so that reading and deleting still alternate below.
void TUninstall::TellPlan() {
  if (!progress_.Watching()) return;
  std::size_t files = 0;
  try {
    TLibStore().ForEachInstalledFile(fa_directory_, [&](std::string_view path) {
      if (!IsFolderRecord(path)) ++files;
    });
  } catch (const Exception&) {
    // Only the count is missing; the uninstall meets the failure itself if it is one.
  }
  progress_.Planned(TProgressObserver::Phase::kUninstall, files, 0);
}

// Reading and deleting alternate: a failure while reading line i leaves the manifest as it was,
// still naming whatever lines 1 to i - 1 named, and their originals still wait in the backup.
void TUninstall::ClearRecordedPlaces() {
  for (int slot = 1; manifest_.ReadSlot(slot); ++slot) {
    if (manifest_.IsFree(slot)) continue;
    // A folder goes once the files in it are gone, after all of them.
    if (IsFolderRecord(manifest_.Slot(slot))) {
      folders_.push_back(slot);
      continue;
    }
    ++recorded_;
    // Once stopped, the rest is still read, so that it stays recorded when the manifest is written.
    if (progress_.Cancelled()) continue;
    Clear(slot);
  }
}

void TUninstall::Clear(int slot) {
  const std::string path(manifest_.Slot(slot));
  const auto step = progress_.File(path, 0);
  if (!NamesFileInside(fa_directory_, path)) {
    Fail(TFileFailure::Kind::kDelete, path, TReason::Store(TStoreReason::kOutsideFaDirectory));
    return;
  }
  if (const TWay way = LookAtTheWay(slot, path); way != TWay::kOpen) return;
  const TFingerprint* noted = Noted(path);
  if (plan_ != nullptr) {
    PlanClear(slot, path, noted);
    return;
  }
  auto cleared = ClearPlace(fa_directory_, path, noted, keep_changed_, fingerprints_.MarkedReadOnlyCopy(path));
  if (!cleared) {
    Fail(TFileFailure::Kind::kDelete, path, cleared.Failure());
    return;
  }
  if (*cleared) kept_.push_back({path, std::move(**cleared)});
  // A copy cut off by a crash leaves its temporary file beside the place; it goes with it. The FA
  // directory is read once for those files, so that a place without one costs no look.
  if (!leftovers_)
    leftovers_.emplace(fa_directory_, [](std::string_view name) { return platform::IsLeftoverName(name); });
  const auto beside = platform::LeftoverPathBeside(path);
  const bool in_folder = RelativePathOf(fa_directory_, path).size() != BareName(path).size();
  if (beside && (in_folder || leftovers_->MayHold(BareName(*beside)))) {
    if (const auto swept = platform::RemoveLeftovers(path); !swept) {
      Fail(TFileFailure::Kind::kDelete, path, TReason::System(swept.code()));
      return;
    }
  }
  deleted_.push_back(slot);
}

TUninstall::TWay TUninstall::LookAtTheWay(int slot, const std::string& path) {
  std::vector<std::string> names = ComponentsOf(RelativePathOf(fa_directory_, path));
  names.pop_back();
  if (names.empty()) return TWay::kOpen;
  const auto chain = platform::WalkFolders(fa_directory_, names);
  if (!chain) {
    Fail(TFileFailure::Kind::kDelete, path, TReason::System(chain.code()));
    return TWay::kFailed;
  }
  if (chain->blocked) {
    Fail(TFileFailure::Kind::kDelete, path, TReason::Store(TStoreReason::kThroughLink));
    return TWay::kFailed;
  }
  if (chain->folders == names.size()) return TWay::kOpen;
  if (plan_ != nullptr) plan_->steps.push_back({.action = TPlanAction::kGone, .path = path});
  deleted_.push_back(slot);
  return TWay::kGone;
}

std::vector<int> TUninstall::FoldersInnerFirst() const {
  std::vector<int> folders = folders_;
  auto depth = [&](int slot) {
    const std::string_view path = manifest_.Slot(slot);
    return std::count(path.begin(), path.end(), platform::NativeSeparator());
  };
  std::stable_sort(folders.begin(), folders.end(), [&](int a, int b) { return depth(a) > depth(b); });
  return folders;
}

// Whether a recorded folder stands, looked up without following a link: a record outside the FA
// directory or through a link is refused.
TReasonOr<bool> TUninstall::MadeFolderStands(const std::string& record) const {
  if (!NamesFolderInside(fa_directory_, record)) return TReason::Store(TStoreReason::kOutsideFaDirectory);
  const std::vector<std::string> names =
      ComponentsOf(RelativePathOf(fa_directory_, record.substr(0, record.size() - 1)));
  const auto chain = platform::WalkFolders(fa_directory_, names);
  if (!chain) return TReason::System(chain.code());
  if (chain->blocked) return TReason::Store(TStoreReason::kThroughLink);
  return chain->folders == names.size();
}

// A folder an install made goes once it is empty, the inner before the outer. One that holds
// anything else (the user's file, the game's) stays, recorded, and verify names it; a folder the
// install did not make is never removed, and nothing is removed through a link.
void TUninstall::ForEachMadeFolder(
    const std::function<void(int slot, const std::string& record, const std::string& folder, bool standing)>&
        visit) {
  for (const int slot : FoldersInnerFirst()) {
    const std::string record(manifest_.Slot(slot));
    const auto standing = MadeFolderStands(record);
    if (!standing) {
      Fail(TFileFailure::Kind::kDelete, record, standing.Failure());
      continue;
    }
    visit(slot, record, record.substr(0, record.size() - 1), *standing);
  }
}

void TUninstall::RemoveMadeFolders() {
  if (progress_.Stopped()) return;
  ForEachMadeFolder([&](int slot, const std::string& record, const std::string& folder, bool standing) {
    const auto removed = standing ? platform::RemoveEmptyDirectory(folder) : platform::Status();
    if (!removed && removed.code() != platform::kFileNotFound && removed.code() != platform::kPathNotFound) {
      if (removed.code() != platform::kDirectoryNotEmpty)
        Fail(TFileFailure::Kind::kDelete, record, TReason::System(removed.code()));
      folders_kept_ = true;
      return;
    }
    manifest_.PutSlot(slot, {});
    folders_removed_ = true;
  });
}

// Which recorded folders the uninstall would find empty: each entry in them a recorded file that
// it deletes or a folder that goes before.
void TUninstall::PlanFolderRemovals() {
  std::unordered_set<std::string> going;
  for (const auto& step : plan_->steps) {
    if (step.action == TPlanAction::kDelete || step.action == TPlanAction::kGone ||
        (step.action == TPlanAction::kKeep && !step.fails))
      going.insert(step.path);
  }
  ForEachMadeFolder([&](int, const std::string& record, const std::string& folder, bool) {
    bool empties = true;
    auto search = platform::DirectorySearch::Begin(folder + platform::NativeSeparator() + "*");
    for (bool more = static_cast<bool>(search); more; more = search->Next().ok()) {
      const std::string& name = search->Entry().name;
      if (name == "." || name == "..") continue;
      if (going.count(folder + platform::NativeSeparator() + name) == 0) empties = false;
    }
    if (!empties) {
      plan_->steps.push_back({.action = TPlanAction::kKeep, .path = record});
      return;
    }
    plan_->steps.push_back({.action = TPlanAction::kRemoveFolder, .path = record});
    going.insert(folder);
  });
}

// What clearing a recorded place meets, looked at without clearing it: as the deletion would find
// it, a missing file is gone already and a folder is no file to delete.
void TUninstall::PlanClear(int slot, const std::string& path, const TFingerprint* noted) {
  const auto standing = platform::StatusOf(path);
  if (!standing) {
    if (!IsMissing(standing.code())) {
      Fail(TFileFailure::Kind::kDelete, path, TReason::System(standing.code()));
      return;
    }
    plan_->steps.push_back({.action = TPlanAction::kGone, .path = path});
    deleted_.push_back(slot);
    return;
  }
  std::string change = noted != nullptr ? DescribeChange(*noted, *standing) : std::string();
  if (keep_changed_ && !change.empty()) {
    plan_->steps.push_back({.action = TPlanAction::kKeep, .path = path, .change = std::move(change)});
    deleted_.push_back(slot);
    return;
  }
  // A folder is no file to delete; a read-only file is deleted only where it is the copy the
  // install left read-only (RemoveReadOnlyCopy).
  const bool own_read_only_copy = noted != nullptr && noted->read_only && change.empty();
  if (standing->kind == platform::FileStatus::Kind::kFolder || (standing->read_only && !own_read_only_copy)) {
    Fail(TFileFailure::Kind::kDelete, path, TReason::System(platform::kAccessDenied));
    return;
  }
  plan_->steps.push_back({.action = TPlanAction::kDelete, .path = path, .bytes = standing->size});
  deleted_.push_back(slot);
}

// The originals go back only after every deletion, so that a path recorded twice (or, where
// letter case does not count, under two spellings) never deletes an original just put back.
void TUninstall::FindOriginalsToPutBack() {
  if (!deleted_.empty()) {
    // Read once, so that a place whose original cannot be there costs no look.
    const TNamesIn backup(BackupFolderPath(fa_directory_), [](std::string_view) { return true; });
    for (const int slot : deleted_) {
      std::string path(manifest_.Slot(slot));
      if (backup.MayHold(ComponentsOf(RelativePathOf(fa_directory_, path)).front()) &&
          OriginalMayWait(fa_directory_, path))
        waiting_.push_back(std::move(path));
    }
  }
  TUnclaimedOriginals unclaimed = UnclaimedOriginals(fa_directory_, manifest_);
  if (unclaimed.failure)
    Fail(TFileFailure::Kind::kRestore, BackupFolderPath(fa_directory_), std::move(*unclaimed.failure));
  for (auto& target : unclaimed.targets) waiting_.push_back(std::move(target));
}

// Of the originals that may wait, those that do.
void TUninstall::PlanRestores() {
  for (const auto& path : waiting_) {
    std::string original = BackupPathOf(fa_directory_, path);
    if (FileThere(original))
      plan_->steps.push_back({.action = TPlanAction::kRestore, .path = path, .source = std::move(original)});
  }
}

// Before anything goes back into them. A read-only mark of an install cut off before it recorded
// its place marks nothing, and goes too.
void TUninstall::ForgetFingerprintsOfClearedPlaces() {
  std::set<std::string> cleared;
  for (const int slot : deleted_) cleared.insert(spelling_.Key(std::string(manifest_.Slot(slot))));
  const bool unmarked =
      fingerprints_.RemoveMarksIf([&](const std::string& path) { return !manifest_.ContainsPath(path); });
  if (fingerprints_.RemoveIf(
          [&](const std::string& path) { return cleared.count(spelling_.Key(path)) != 0; }) ||
      unmarked) {
    fingerprints_.Save(fa_directory_);
    return;
  }
  // A write of the fingerprints cut off by a crash leaves its temporary file, which a save would
  // have replaced.
  (void)platform::RemoveLeftovers(FingerprintsPath(fa_directory_));
}

void TUninstall::ForgetClearedPlaces() {
  for (const int slot : deleted_) manifest_.PutSlot(slot, {});
  written_before_restoring_ = !waiting_.empty();
  if (written_before_restoring_) manifest_.SaveSlots();
}

// An original that cannot go back waits in the backup with its place recorded no more: the next
// uninstall puts it back once its place is free, and never deletes what came to stand there
// meanwhile. The move back never replaces anything.
void TUninstall::PutOriginalsBack() {
  for (const auto& path : waiting_) {
    const TStep restored = PutOriginalBack(fa_directory_, path);
    if (restored) {
      if (platform::NativePathStyle() == platform::PathStyle::kWindows) restored_.push_back(path);
      continue;
    }
    if (PlaceIsFree(path)) {
      Fail(TFileFailure::Kind::kRestore, path, restored.Failure());
    } else {
      Fail(TFileFailure::Kind::kWaiting, path, TReason::Store(TStoreReason::kPlaceTaken));
    }
  }
  if (const TStep removed = RemoveBackupFolderIfEmpty(fa_directory_); !removed)
    Fail(TFileFailure::Kind::kRestore, BackupFolderPath(fa_directory_), removed.Failure());
}

// Every other original still waiting has a file at its place that nothing records (a manifest
// lost or deleted by hand, a file written by another program): it is named, not passed over.
void TUninstall::NameOriginalsLeftWaiting() {
  std::set<std::string> reported;
  for (const auto& failure : failures_) reported.insert(spelling_.Key(failure.path));
  try {
    for (auto& target : WaitingOriginals(fa_directory_)) {
      // A name that no manifest line can hold is none of the install's originals.
      if (target.find_first_of("\r\x1a") != std::string::npos || PlaceIsFree(target)) continue;
      if (reported.count(spelling_.Key(target)) == 0 && !manifest_.ContainsPath(target))
        Fail(TFileFailure::Kind::kWaiting, std::move(target), TReason::Store(TStoreReason::kPlaceTaken));
    }
  } catch (const EInOutError& failure) {
    // A backup folder that cannot be read now, though it could be before, is reported here.
    if (reported.count(spelling_.Key(BackupFolderPath(fa_directory_))) == 0)
      Fail(TFileFailure::Kind::kRestore, BackupFolderPath(fa_directory_), TReason::System(failure.IoCode));
  } catch (const Exception&) {
    // A backup folder that is no folder or a link is reported already.
  }
}

// What could not be deleted stays recorded, so that a later uninstall tries again.
void TUninstall::RecordWhatStays() {
  if (written_before_restoring_ && !folders_removed_) return;
  if (failures_.empty() && !progress_.Stopped() && !folders_kept_) {
    manifest_.EmptyManifest();
    return;
  }
  manifest_.SaveSlots();
}

// The deletions, the originals put back and the record written last reach the disk before the
// uninstall reports, whatever it reports: a power cut afterwards brings none of them back undone.
// The stop is no longer offered meanwhile.
void TUninstall::Flush() {
  progress_.Planned(TProgressObserver::Phase::kFlush, 0, 0);
  if (const auto flushed = platform::FlushToDisk(fa_directory_, restored_); !flushed)
    Fail(TFileFailure::Kind::kFlush, fa_directory_, TReason::System(flushed.code()));
}

void TUninstall::Report() {
  if (progress_.Stopped())
    RaiseCancelled(messages::kUninstallCancelled, deleted_.size(), recorded_, std::move(failures_));
  RaiseIfAny(std::move(failures_), std::move(kept_));
}

}  // namespace

void TLibStore::UninstallLibs(const std::string& fa_directory, TChangedFiles changed_files,
                              TProgressObserver* observer) try {
  const TOperationScope operation(*this, fa_directory);
  TProgress progress(observer);
  manifest_.ClearSlots();
  RequireWritableManifest(fa_directory);
  manifest_.OpenManifest(fa_directory);
  TLineFileScope open_manifest(manifest_.File());

  TUninstall uninstall(manifest_, fa_directory, progress);
  uninstall.ReadFingerprints(changed_files);
  uninstall.TellPlan();
  uninstall.ClearRecordedPlaces();
  uninstall.FindOriginalsToPutBack();
  uninstall.ForgetFingerprintsOfClearedPlaces();
  uninstall.ForgetClearedPlaces();
  uninstall.PutOriginalsBack();
  uninstall.RemoveMadeFolders();
  uninstall.NameOriginalsLeftWaiting();
  uninstall.RecordWhatStays();
  uninstall.Flush();
  uninstall.Report();
} catch (Exception& failure) {
  SayWhenOnlyAdministratorsMayChange(failure, fa_directory);
  throw;
}

TPlan TLibStore::PlanUninstall(const std::string& fa_directory, TChangedFiles changed_files) {
  const TOperationScope operation(*this, fa_directory);
  TProgress progress(nullptr);
  TLineFileScope open_manifest(manifest_.File());
  manifest_.ClearSlots();
  const bool recorded = FileThere(ManifestPath(fa_directory));
  if (recorded) manifest_.OpenManifest(fa_directory);

  TPlan plan;
  TUninstall uninstall(manifest_, fa_directory, progress);
  uninstall.PlanInto(plan);
  uninstall.ReadFingerprints(changed_files);
  if (recorded) uninstall.ClearRecordedPlaces();
  uninstall.FindOriginalsToPutBack();
  uninstall.PlanRestores();
  uninstall.PlanFolderRemovals();
  uninstall.NameOriginalsLeftWaiting();
  manifest_.ClearSlots();
  if (const auto free = platform::FreeSpaceOf(fa_directory)) plan.free_bytes = *free;
  return plan;
}

// The install is planned on the directory as the uninstall leaves it when nothing fails: no
// record, no fingerprint, the places it clears free and the originals it puts back in them.
TPlan TLibStore::PlanChange(const std::string& fa_directory, const std::vector<std::string>& source_list) {
  return PlanChange(fa_directory, FlatItems(source_list));
}

TPlan TLibStore::PlanChange(const std::string& fa_directory, const std::vector<TSourceItem>& source_list) {
  const TOperationScope operation(*this, fa_directory);
  TPlan plan = PlanUninstall(fa_directory, TChangedFiles::kKeep);
  plan.install_begins = plan.steps.size();
  if (plan.Fails()) return plan;

  TProgress progress(nullptr);
  TManifest emptied;
  TInstall install(emptied, fa_directory, source_list, progress);
  std::uint64_t freed = 0;
  for (const auto& step : plan.steps) {
    install.Foresee(step.path, step.action == TPlanAction::kRestore);
    if (step.action == TPlanAction::kDelete) freed += step.bytes;
  }
  install.PlanCopies();
  TPlan added = install.PlanOf(freed);
  plan.steps.insert(plan.steps.end(), std::make_move_iterator(added.steps.begin()),
                    std::make_move_iterator(added.steps.end()));
  plan.bytes_to_copy = added.bytes_to_copy;
  plan.originals_to_keep = added.originals_to_keep;
  plan.free_bytes = added.free_bytes;
  plan.refusal = std::move(added.refusal);
  return plan;
}

// The changed files kept by the uninstall step are reported with those of the install step, at the
// end; a failure of the uninstall step still ends the change before the install, and so does a
// stop.
void TLibStore::ChangeToNewLib(const std::string& fa_directory, const std::vector<std::string>& source_list,
                               TProgressObserver* observer) {
  ChangeToNewLib(fa_directory, FlatItems(source_list), observer);
}

void TLibStore::ChangeToNewLib(const std::string& fa_directory, const std::vector<TSourceItem>& source_list,
                               TProgressObserver* observer) try {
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
} catch (Exception& failure) {
  SayWhenOnlyAdministratorsMayChange(failure, fa_directory);
  throw;
}

// Said once, by the operation the caller called: a change's own uninstall and install leave it to
// the change, whose lock they run under.
void TLibStore::SayWhenOnlyAdministratorsMayChange(Exception& failure, const std::string& fa_directory) const {
  if (operations_ != 0 || !RefusedAccess(failure) || !platform::OnlyAdministratorsMayChange(fa_directory)) return;
  failure.AddLine(messages::Format(messages::kAdministratorFolder, {fa_directory}));
}

void TLibStore::WithLock(const std::string& fa_directory,
                         const std::function<void(TManifest& manifest)>& work) {
  const TOperationScope operation(*this, fa_directory);
  work(manifest_);
}

std::vector<std::string> TLibStore::InstalledFiles(const std::string& fa_directory) {
  std::vector<std::string> paths;
  ForEachInstalledFile(fa_directory, [&](std::string_view path) { paths.emplace_back(path); });
  return paths;
}

void TLibStore::ForEachInstalledFile(const std::string& fa_directory,
                                     const std::function<void(std::string_view path)>& visit) {
  if (!manifest_.ReadExisting(fa_directory)) return;
  manifest_.ForEachFilled([&](int, std::string_view filled) { visit(filled); });
}
