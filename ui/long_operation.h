#pragma once

#include <atomic>
#include <exception>
#include <functional>
#include <string>
#include <thread>

#include "ui/operation_progress.h"

// An install, uninstall or change that the window runs apart from its own thread, and the
// progress window it shows meanwhile.

// What the progress window shows, and whether it is open at all.
struct TProgressWindowState {
  bool open = false;
  std::string status;      // "Installing 412 of 1000 files"
  std::string name;        // the current file's bare name
  int permille = 0;        // the bar, by bytes (by files where the phase has no bytes)
  bool cancelled = false;  // Cancel was pressed; the button takes no second press
  // Cancel is offered: not once the operation waits for the disk, which a stop would not shorten.
  bool cancellable = true;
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

// The line of the window: "Installing 412 of 1000 files", counting the file being handled, or
// "Writing to disk…" while the operation waits for the disk. Once Cancel was pressed,
// "Stopping..." until the originals of the copies not made go back, and then "Stopping: 12 of
// 4,855 originals back".
std::string ProgressStatusText(const TOperationProgress::TSnapshot& progress, bool cancelled = false);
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
