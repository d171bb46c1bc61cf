#include "ui/operation_progress.h"

#include <algorithm>

void TOperationProgress::Planned(Phase phase, std::size_t files, std::uint64_t bytes) {
  const std::lock_guard<std::mutex> lock(mutex_);
  now_ = TSnapshot{true, phase, files, 0, bytes, 0, {}};
  current_bytes_ = current_done_ = 0;
}

void TOperationProgress::FileBegun(const std::string& path, std::uint64_t bytes) {
  const std::lock_guard<std::mutex> lock(mutex_);
  now_.current = path;
  current_bytes_ = bytes;
  current_done_ = 0;
}

void TOperationProgress::FileProgress(std::uint64_t copied) {
  const std::lock_guard<std::mutex> lock(mutex_);
  // A file that grew since it was measured counts no further than its plan.
  const std::uint64_t counted = std::min(copied, current_bytes_);
  if (counted > current_done_) {
    now_.bytes_done += counted - current_done_;
    current_done_ = counted;
  }
}

void TOperationProgress::FileDone() {
  const std::lock_guard<std::mutex> lock(mutex_);
  // A file that failed, or arrived in one step, counts as whole: the bar moves on by its plan.
  now_.bytes_done += current_bytes_ - current_done_;
  current_bytes_ = current_done_ = 0;
  ++now_.files_done;
}

TOperationProgress::TSnapshot TOperationProgress::Snapshot() const {
  const std::lock_guard<std::mutex> lock(mutex_);
  return now_;
}

TClock SteadyClock() {
  return [] { return std::chrono::steady_clock::now(); };
}
