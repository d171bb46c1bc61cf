#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// What an install or an uninstall tells whoever waits for it, and how it learns that it is to stop.
// The operation calls it from the thread it runs on; an observer that is read from another thread
// keeps what it is told safe for that thread itself.
//
// The calls of one phase come in this order: Planned once, then for each file FileBegun, any number
// of FileProgress, FileDone. A change has an uninstall phase and then an install phase. A file that
// fails is done all the same, so that the count moves on.
//
// An install that was stopped puts back the originals of the copies it did not make, one a file
// of a phase of its own (kStopping) after the install's, so that the stop shows how far it is.
// Once its files are handled, an operation that goes on to wait for the disk says so with
// Planned(Phase::kFlush, 0, 0); no file follows in that phase, and the operation asks
// CancelRequested no more: what is written then is the operation's last step, which a stop would
// not shorten. (In a change, the install that follows its uninstall's flush asks again.)
class TProgressObserver {
 public:
  enum class Phase {
    kInstall,
    kUninstall,
    kStopping,
    kFlush,  // what the operation wrote is on its way to the disk
  };

  virtual ~TProgressObserver() = default;

  // The work of a phase: how many files it handles and how many bytes they hold (an uninstall
  // moves no data and plans 0 bytes; a file whose size cannot be read counts 0).
  virtual void Planned(Phase phase, std::size_t files, std::uint64_t bytes) = 0;
  // The file at `path` is taken on next; `bytes` is its size as planned.
  virtual void FileBegun(const std::string& path, std::uint64_t bytes) = 0;
  // The bytes of the current file that have arrived so far, at most its size; a clone, and any copy
  // on Windows, arrives in one step.
  virtual void FileProgress(std::uint64_t copied) = 0;
  virtual void FileDone() = 0;

  // Asked between files and between the chunks of a copy. Once it has said true, the operation
  // stops at the next step where the store's promise allows it and ends with ELibOperationCancelled.
  virtual bool CancelRequested() = 0;
};
