/*
 * Turns a progress snapshot into the progress window's status line and bar position, and decides
 * through TProgressWindowRule whether that window is open yet. TBackgroundOperation runs the work
 * on its own thread, keeping its exception for the starting thread. RunOperationApart ties these
 * together: it locks the main window, starts the work with a callback that wakes the message loop,
 * and alternates handling messages with showing a fresh state until the finished flag is set. The
 * work's failure is raised only after the window has been given back.
 */
#include "ui/long_operation.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "store/lib_store.h"

namespace {

// A count with its thousands set apart: "4,855".
std::string Grouped(std::size_t number) {
  const std::string digits = std::to_string(number);
  std::string grouped;
  for (std::size_t at = 0; at < digits.size(); ++at) {
    // A comma goes before each digit with a multiple of three digits after it, never before the
    // first: for 4855 the digit at 1 has 3 after it, giving "4,855".
    if (at > 0 && (digits.size() - at) % 3 == 0) grouped += ',';
    grouped += digits[at];
  }
  return grouped;
}

}  // namespace

std::string ProgressStatusText(const TOperationProgress::TSnapshot& progress, bool cancelled) {
  // Checked before `cancelled`, so the flush text shows even after a press.
  if (progress.phase == TProgressObserver::Phase::kFlush) return kWritingToDiskText;
  if (progress.planned && progress.phase == TProgressObserver::Phase::kStopping)
    return "Stopping: " + Grouped(progress.files_done) + " of " + Grouped(progress.files) + " originals back";
  // Asked to stop, the operation finishes the step it is in before it stops.
  if (cancelled) return "Stopping...";
  const char* verb = progress.phase == TProgressObserver::Phase::kInstall ? "Installing" : "Uninstalling";
  if (!progress.planned) return std::string(verb) + " files";
  // Counts the file under way: 0 done of 1000 reads "1 of 1000", and the min keeps 1000 done of
  // 1000 at "1000 of 1000".
  const std::size_t at = std::min(progress.files_done + 1, progress.files);
  return std::string(verb) + " " + std::to_string(at) + " of " + std::to_string(progress.files) +
         (progress.files == 1 ? " file" : " files");
}

int ProgressPermille(const TOperationProgress::TSnapshot& progress) {
  // Every file is handled; only the disk is waited for.
  if (progress.phase == TProgressObserver::Phase::kFlush) return 1000;
  // Bytes win where the phase has them; the min holds the bar at 1000 should bytes_done overrun:
  // 250 of 1000 bytes gives 250.
  if (progress.bytes > 0)
    return static_cast<int>(std::min<std::uint64_t>(progress.bytes_done, progress.bytes) * 1000 /
                            progress.bytes);
  if (progress.files > 0)
    return static_cast<int>(std::min(progress.files_done, progress.files) * 1000 / progress.files);
  // No files and no bytes give 0 rather than dividing by zero.
  return 0;
}

TProgressWindowState TProgressWindowRule::StateOf(const TOperationProgress::TSnapshot& progress,
                                                  bool cancelled) const {
  TProgressWindowState state;
  // Measured from the rule's construction; a closed state carries only defaults.
  state.open = clock_() - started_ >= kDelay;
  if (!state.open) return state;
  state.status = ProgressStatusText(progress, cancelled);
  state.name = BareName(progress.current);
  state.permille = ProgressPermille(progress);
  state.cancelled = cancelled;
  // Matches the cancel lambda in RunOperationApart, which ignores presses during the flush.
  state.cancellable = progress.phase != TProgressObserver::Phase::kFlush;
  return state;
}

TBackgroundOperation::TBackgroundOperation(Work work, std::function<void()> finished) {
  thread_ = std::thread([this, work = std::move(work), finished = std::move(finished)] {
    try {
      work(&progress_);
    } catch (...) {
      failure_ = std::current_exception();
    }
    // Stored after failure_ is set and before the callback, so the loop that the callback wakes
    // already sees Finished() true.
    finished_.store(true, std::memory_order_release);
    if (finished) finished();
  });
}

TBackgroundOperation::~TBackgroundOperation() {
  // The thread captures this, so it must end before the object does; a joinable std::thread
  // destroyed unjoined calls std::terminate.
  if (thread_.joinable()) thread_.join();
}

void TBackgroundOperation::Finish() {
  if (thread_.joinable()) thread_.join();
  // The exchange empties failure_, so a second Finish raises nothing.
  if (failure_) std::rethrow_exception(std::exchange(failure_, nullptr));
}

namespace {

// Gives the window back however the operation ends.
class TOperationScope {
 public:
  explicit TOperationScope(TOperationView& view) : view_(view) { view_.BeginOperation(); }
  TOperationScope(const TOperationScope&) = delete;
  TOperationScope& operator=(const TOperationScope&) = delete;
  // Runs however the block is left, exceptions included.
  ~TOperationScope() { view_.EndOperation(); }

 private:
  TOperationView& view_;
};

}  // namespace

void RunOperationApart(TOperationView& view, const TBackgroundOperation::Work& work, const TClock& clock) {
  const TProgressWindowRule rule(clock);
  bool cancelled = false;
  // Outlives the scope, so EndOperation runs before Finish can raise the work's failure.
  std::optional<TBackgroundOperation> operation;
  {
    const TOperationScope scope(view);
    operation.emplace(work, [&view] { view.Wake(); });
    const auto cancel = [&] {
      // Escape and the close box, too, do nothing while the operation waits for the disk: in a
      // change, the stop would hold for the install that follows.
      if (operation->Progress().Snapshot().phase == TProgressObserver::Phase::kFlush) return;
      cancelled = true;
      operation->Progress().RequestCancel();
    };
    while (!operation->Finished()) {
      view.HandleMessagesForAWhile();
      // Checked again so that a finished operation shows no stale progress.
      if (operation->Finished()) break;
      view.ShowProgress(rule.StateOf(operation->Progress().Snapshot(), cancelled), cancel);
    }
    // A default state is closed, so the progress window goes before EndOperation.
    view.ShowProgress(TProgressWindowState{}, cancel);
  }
  operation->Finish();
}
