#pragma once

#include <optional>
#include <string>
#include <utility>
#include <variant>

// The store's own reasons why a file could not be handled, beside the system's failure codes.
enum class TStoreReason {
  kOutsideFaDirectory,           // a recorded path names no file directly inside the FA directory
  kUnrecordableName,             // a CR or Ctrl-Z, which no line of dorvane.dat can hold
  kBackupFolderNameReserved,     // a lib file named like the backup folder
  kFingerprintFileNameReserved,  // a lib file named like the fingerprints
  kManifestFileNameReserved,     // a lib file named like the record
  kSameNameInOtherCase,          // the argument: the earlier file's name
  kBackupFolderNotAFolder,
  kBackupFolderIsALink,
  kBackupAlreadyTaken,  // another original of that name waits in the backup
  kBackupIsAFolder,     // a folder of that name stands in the backup
  kChangedFolderTaken,  // something other than a folder stands at dorvane.bak\changed
  kWrittenMeanwhile,    // another program wrote a file at a place the install found free
  kPlaceTaken,          // another file stands at the place an original goes back to
  kThroughLink,         // a folder on the way below the FA directory is a link, a junction or a file
};

// Whose numbering a system code is in, where it is not one of the codes both systems share
// (platform/result.h): Windows' own, or the POSIX error numbers that the platform layer passes on
// unchanged. The build's own is NativeSystemNumbers(); the other is there for the tests.
enum class TSystemNumbers { kPosix, kWindows };
TSystemNumbers NativeSystemNumbers();

// The text of a failure code in a report: the message table's text where it has a row for the
// code; otherwise words for the common causes (a full disk, a file another program holds open, a
// file that exists, a name too long, a read-only volume) followed by the code; otherwise the
// table's last row, the code alone.
std::string SystemReasonText(int code, TSystemNumbers numbers = NativeSystemNumbers());

// True for the codes of a name or a path too long for the system.
bool IsNameTooLong(int code, TSystemNumbers numbers = NativeSystemNumbers());

// Why a file could not be handled: a failure code of the system (numbered as platform/result.h
// numbers them) or one of the store's own reasons, with the argument its text names. It travels
// as it is from where the failure happens; its text is made once, where the report is made.
class TReason {
 public:
  // `code` is a failure code, never platform::kOk.
  static TReason System(int code) { return TReason(code, {}); }
  static TReason Store(TStoreReason reason) { return TReason(reason, {}); }
  static TReason SameNameInOtherCase(std::string earlier_name) {
    return TReason(TStoreReason::kSameNameInOtherCase, std::move(earlier_name));
  }

  // The same reason, for a file whose original had been moved into the backup for it and could
  // not go back: the text adds where the original waits, once for each step that left one there.
  TReason OriginalLeftInBackup() const {
    TReason wrapped = *this;
    ++wrapped.originals_left_;
    return wrapped;
  }

  // The same reason, met at another path than the file's own: the report names that path (the
  // original's place in the backup, when that is the path too long), not the file's.
  TReason At(std::string path) const {
    TReason moved = *this;
    moved.where_ = std::move(path);
    return moved;
  }
  const std::optional<std::string>& Where() const { return where_; }

  bool IsSystem() const { return std::holds_alternative<int>(what_); }
  int SystemCode() const { return std::get<int>(what_); }
  bool Is(TStoreReason reason) const { return what_ == std::variant<int, TStoreReason>(reason); }
  TStoreReason StoreReason() const { return std::get<TStoreReason>(what_); }
  const std::string& Argument() const { return argument_; }
  int OriginalsLeftInBackup() const { return originals_left_; }

  // The text, in the system's characters: SystemReasonText for a system code, a text of
  // messages.h for the store's own reasons.
  std::string Text() const;

  bool operator==(const TReason& other) const = default;

 private:
  TReason(std::variant<int, TStoreReason> what, std::string argument)
      : what_(what), argument_(std::move(argument)) {}

  std::variant<int, TStoreReason> what_;
  std::string argument_;
  int originals_left_ = 0;
  std::optional<std::string> where_;
};

// The outcome of a step on a file that gives nothing back: done, or the reason it failed.
class [[nodiscard]] TStep {
 public:
  static TStep Done() { return TStep(); }
  TStep(TReason failure) : failure_(std::move(failure)) {}  // NOLINT: implicit by design

  bool ok() const { return !failure_.has_value(); }
  explicit operator bool() const { return ok(); }
  // Only of a step that failed.
  const TReason& Failure() const { return failure_.value(); }

 private:
  TStep() = default;
  std::optional<TReason> failure_;
};

// A value, or the reason it could not be had; never both, never neither.
template <class T>
class [[nodiscard]] TReasonOr {
 public:
  TReasonOr(T value) : outcome_(std::in_place_index<0>, std::move(value)) {}            // NOLINT
  TReasonOr(TReason failure) : outcome_(std::in_place_index<1>, std::move(failure)) {}  // NOLINT

  bool ok() const { return outcome_.index() == 0; }
  explicit operator bool() const { return ok(); }

  // Only of a value; std::get refuses the other.
  T& operator*() { return std::get<0>(outcome_); }
  const T& operator*() const { return std::get<0>(outcome_); }
  T* operator->() { return &std::get<0>(outcome_); }
  const T* operator->() const { return &std::get<0>(outcome_); }
  // Only of a failure.
  const TReason& Failure() const { return std::get<1>(outcome_); }

 private:
  std::variant<T, TReason> outcome_;
};
