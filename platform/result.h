#pragma once

#include <optional>
#include <utility>

namespace platform {

// Failure codes of the platform layer. Both implementations number failures the way Windows
// numbers them where a Windows code fits; 0 means success.
inline constexpr int kOk = 0;
inline constexpr int kFileNotFound = 2;
inline constexpr int kPathNotFound = 3;
inline constexpr int kTooManyOpenFiles = 4;
inline constexpr int kAccessDenied = 5;
inline constexpr int kNotSameDevice = 17;
// A call that failed without naming a reason: the system left its error number at 0.
inline constexpr int kGeneralFailure = 31;
inline constexpr int kSharingViolation = 32;
// A call that a signal interrupted (ERROR_INTERRUPTED); POSIX: EINTR, whose number is Windows'
// code of too many open files.
inline constexpr int kInterrupted = 95;
inline constexpr int kFileExists = 80;
inline constexpr int kDirectoryNotEmpty = 145;
inline constexpr int kAlreadyExists = 183;
inline constexpr int kNotADirectory = 267;
inline constexpr int kIoDeviceError = 1117;
// A copy stopped by its watch (ERROR_REQUEST_ABORTED, as CopyFileExA reports it).
inline constexpr int kCancelled = 1235;

namespace detail {

// Ends the program at a broken rule of Status or Result: a failure made of a success, or the value
// of a failure read. Either is a bug of the caller, which would otherwise take a success for a
// failure or read a value that is not there; the check is made in every build.
[[noreturn]] void BrokenRule(const char* rule);

}  // namespace detail

// The outcome of a call that returns nothing but may fail.
class [[nodiscard]] Status {
 public:
  constexpr Status() = default;
  static constexpr Status Failure(int code) {
    if (code == kOk) detail::BrokenRule("a failure was made of the success code");
    return Status(code);
  }

  constexpr bool ok() const { return code_ == kOk; }
  constexpr explicit operator bool() const { return ok(); }
  constexpr int code() const { return code_; }

 private:
  constexpr explicit Status(int code) : code_(code) {}
  int code_ = kOk;
};

// A value, or the code of the failure that prevented it; never both, never neither.
template <class T>
class [[nodiscard]] Result {
 public:
  Result(T value) : value_(std::move(value)) {}     // NOLINT: implicit by design
  Result(Status failure) : code_(failure.code()) {  // NOLINT: implicit by design
    if (failure.ok()) detail::BrokenRule("a Result was made of a success, which has no value");
  }

  bool ok() const { return code_ == kOk; }
  explicit operator bool() const { return ok(); }
  int code() const { return code_; }

  T& operator*() {
    RequireValue();
    return *value_;
  }
  const T& operator*() const {
    RequireValue();
    return *value_;
  }
  T* operator->() {
    RequireValue();
    return &*value_;
  }
  const T* operator->() const {
    RequireValue();
    return &*value_;
  }

 private:
  void RequireValue() const {
    if (!ok()) detail::BrokenRule("the value of a failed Result was read");
  }

  std::optional<T> value_;
  int code_ = kOk;
};

}  // namespace platform
