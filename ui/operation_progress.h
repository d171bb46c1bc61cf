#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "store/progress.h"

// How far the operation that runs apart from the window has come, as the operation tells it on its
// own thread and the window reads it on the window's thread.
class TOperationProgress final : public TProgressObserver {
 public:
  struct TSnapshot {
    bool planned = false;  // nothing is known before the first plan
    Phase phase = Phase::kInstall;
    std::size_t files = 0;       // of the phase
    std::size_t files_done = 0;  // files of the phase that are done
    std::uint64_t bytes = 0;
    std::uint64_t bytes_done = 0;  // within the phase, the current file's arrived bytes included
    std::string current;           // the path of the file being handled, empty between files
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

// The clock the progress window's rule reads; a test gives one it moves by hand.
using TClock = std::function<std::chrono::steady_clock::time_point()>;
TClock SteadyClock();

// What the progress window shows, and whether it is open at all.
struct TProgressWindowState {
  bool open = false;
  std::string status;      // "Installing 412 of 1000 files"
  std::string name;        // the current file's bare name
  int permille = 0;        // the bar, by bytes (by files where the phase has no bytes)
  bool cancelled = false;  // Cancel was pressed; the button takes no second press
};

// The decision of the window: an operation that is done within the delay shows nothing at all;
// a longer one opens the progress window at the delay and keeps it open to its end.
class TProgressWindowRule {
 public:
  static constexpr std::chrono::milliseconds kDelay{500};

  TProgressWindowRule(TClock clock) : clock_(std::move(clock)), started_(clock_()) {}

  TProgressWindowState StateOf(const TOperationProgress::TSnapshot& progress, bool cancelled) const;

 private:
  TClock clock_;
  std::chrono::steady_clock::time_point started_;
};

// The line of the window: "Installing 412 of 1000 files", counting the file being handled.
std::string ProgressStatusText(const TOperationProgress::TSnapshot& progress);
// The bar's position, 0 to 1000.
int ProgressPermille(const TOperationProgress::TSnapshot& progress);

// Runs an operation on a thread of its own and keeps its outcome for the thread that started it.
// The store's objects that the operation uses belong to that thread alone until it is finished.
class TBackgroundOperation {
 public:
  using Work = std::function<void(TProgressObserver*)>;

  // Starts the work at once. `finished` is called on the work's thread as the last thing it does.
  TBackgroundOperation(Work work, std::function<void()> finished);
  TBackgroundOperation(const TBackgroundOperation&) = delete;
  TBackgroundOperation& operator=(const TBackgroundOperation&) = delete;
  // Waits for the work's end.
  ~TBackgroundOperation();

  TOperationProgress& Progress() { return progress_; }
  bool Finished() const { return finished_.load(std::memory_order_acquire); }

  // Once finished: waits for the thread and raises the work's failure, if it had one, here.
  void Finish();

 private:
  TOperationProgress progress_;
  std::exception_ptr failure_;
  std::atomic<bool> finished_{false};
  std::thread thread_;
};

// What a window does while an operation runs apart from it. Each program's host implements it
// thinly; RunOperationApart decides when the progress window opens and what it says.
class TOperationView {
 public:
  virtual ~TOperationView() = default;

  // The main window stops taking input (nothing of it is kept for later) and shows the busy cursor.
  virtual void BeginOperation() = 0;
  // Handles the program's messages, painting among them, until `wake` is called (from any thread)
  // or about the poll interval has passed. Input for the main window is dropped.
  virtual void HandleMessagesForAWhile() = 0;
  // From any thread: ends the current HandleMessagesForAWhile early.
  virtual void Wake() = 0;
  // Opens, updates or closes the progress window; its Cancel button, Escape and close box call
  // `cancel`.
  virtual void ShowProgress(const TProgressWindowState& state, const std::function<void()>& cancel) = 0;
  // The progress window closed, input dropped that was still on its way, the cursor back.
  virtual void EndOperation() = 0;
};

// Runs the work apart from the window's thread, keeping the window alive, and returns when it has
// ended, raising its failure on the window's thread.
void RunOperationApart(TOperationView& view, const TBackgroundOperation::Work& work, const TClock& clock);
