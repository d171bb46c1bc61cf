#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

#include "store/progress.h"

// What the window and the progress line say while an operation waits for the disk.
inline constexpr const char* kWritingToDiskText = "Writing to disk\u2026";

// How far an install, uninstall or change has come, as the operation tells it on its own thread and
// the window (or the companion's progress line) reads it on another.
class TOperationProgress final : public TProgressObserver {
 public:
  struct TSnapshot {
    bool planned = false;  // nothing is known before the first plan
    Phase phase = Phase::kInstall;
    std::size_t files = 0;       // of the phase
    std::size_t files_done = 0;  // files of the phase that are done
    std::uint64_t bytes = 0;
    std::uint64_t bytes_done = 0;  // within the phase, the current file's arrived bytes included
    // The path of the file being handled, or between two files of the last one handled: the store
    // takes a deletion in far less time than it takes to read the manifest's next line, and a
    // window that looks now and then would find the line empty nearly every time. Empty before
    // the phase's first file.
    std::string current;
  };

  // TProgressObserver, on the operation's thread.
  void Planned(Phase phase, std::size_t files, std::uint64_t bytes) override;
  void FileBegun(const std::string& path, std::uint64_t bytes) override;
  void FileProgress(std::uint64_t copied) override;
  void FileDone() override;
  bool CancelRequested() override { return cancel_.load(std::memory_order_relaxed); }

  // From any thread: the operation stops at its next question.
  void RequestCancel() { cancel_.store(true, std::memory_order_relaxed); }

  TSnapshot Snapshot() const;

 private:
  mutable std::mutex mutex_;
  TSnapshot now_;
  std::uint64_t current_bytes_ = 0;  // the current file's planned size
  std::uint64_t current_done_ = 0;   // its bytes arrived so far
  std::atomic<bool> cancel_{false};
};

// The clock by which the progress window and the progress line wait; a test gives one it moves by
// hand.
using TClock = std::function<std::chrono::steady_clock::time_point()>;
TClock SteadyClock();
