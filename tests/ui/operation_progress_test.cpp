// The rule of the progress window, on a clock that the fake window moves by hand: an operation
// that ends within the delay shows nothing; a longer one opens the window at the delay with its
// texts, and its Cancel stops the operation, whose failure reaches the window's thread.
#include "ui/long_operation.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/separator.h"

namespace {

using Phase = TProgressObserver::Phase;
using std::chrono::milliseconds;

// Each wait for messages moves the clock by a tenth of a second, once the operation has told its
// progress, so that the states the window sees follow from the fake time alone.
class FakeOperationView final : public TOperationView {
 public:
  void BeginOperation() override { log.push_back("begin"); }
  void HandleMessagesForAWhile() override {
    while (!operation_ready.load()) std::this_thread::yield();
    // The clock stands still at its limit: only the operation's end goes on from there.
    if (now_ms.load() >= clock_limit_ms) {
      while (wakes.load() == 0) std::this_thread::yield();
      return;
    }
    now_ms += 100;
  }
  void Wake() override { ++wakes; }
  void ShowProgress(const TProgressWindowState& state, const std::function<void()>& cancel) override {
    states.push_back(state);
    if (state.open && press_cancel_when_open) cancel();
  }
  void EndOperation() override { log.push_back("end"); }

  TClock Clock() {
    return [this] { return std::chrono::steady_clock::time_point(milliseconds(now_ms.load())); };
  }

  std::atomic<long> now_ms{0};
  std::atomic<bool> operation_ready{false};
  std::atomic<int> wakes{0};
  bool press_cancel_when_open = false;
  long clock_limit_ms = 1000000;
  std::vector<TProgressWindowState> states;
  std::vector<std::string> log;
};

// The first three of ten files done, the fourth half copied.
void TellProgress(TProgressObserver& progress) {
  progress.Planned(Phase::kInstall, 10, 1000);
  for (int i = 0; i < 3; ++i) {
    progress.FileBegun("lib" + test::Sep() + "f" + std::to_string(i), 100);
    progress.FileProgress(100);
    progress.FileDone();
  }
  progress.FileBegun("lib" + test::Sep() + "texture.dds", 100);
  progress.FileProgress(50);
}

TEST(ProgressWindowRuleTest, AnOperationWithinTheDelayShowsNothing) {
  FakeOperationView view;
  view.clock_limit_ms = 400;
  RunOperationApart(
      view,
      [&](TProgressObserver* progress) {
        TellProgress(*progress);
        view.operation_ready = true;
        // Ends at 400 ms of the clock.
        while (view.now_ms.load() < 400) std::this_thread::yield();
      },
      view.Clock());
  for (const auto& state : view.states) EXPECT_FALSE(state.open) << "at " << view.now_ms << " ms";
  EXPECT_EQ(view.log, (std::vector<std::string>{"begin", "end"}));
  EXPECT_GE(view.wakes.load(), 1) << "the end of the operation did not wake the window";
}

TEST(ProgressWindowRuleTest, PastTheDelayTheWindowShowsTheProgressAndCancelStopsTheOperation) {
  FakeOperationView view;
  view.press_cancel_when_open = true;
  long cancelled_at = -1;
  EXPECT_THROW(RunOperationApart(
                   view,
                   [&](TProgressObserver* progress) {
                     TellProgress(*progress);
                     view.operation_ready = true;
                     while (!progress->CancelRequested()) std::this_thread::yield();
                     cancelled_at = view.now_ms.load();
                     throw std::runtime_error("stopped");
                   },
                   view.Clock()),
               std::runtime_error);
  ASSERT_GE(view.states.size(), 2u);
  std::size_t first_open = 0;
  while (first_open < view.states.size() && !view.states[first_open].open) ++first_open;
  ASSERT_LT(first_open, view.states.size()) << "the window never opened";
  // One wait of 100 ms each: the window opens at the fifth, 500 ms.
  EXPECT_EQ(first_open, 4u);
  EXPECT_GE(cancelled_at, 500);
  const TProgressWindowState& open = view.states[first_open];
  EXPECT_EQ(open.status, "Installing 4 of 10 files");
  EXPECT_EQ(open.name, "texture.dds");
  EXPECT_EQ(open.permille, 350);
  EXPECT_FALSE(open.cancelled);
  // Closed at the end, and the window given back.
  EXPECT_FALSE(view.states.back().open);
  EXPECT_EQ(view.log, (std::vector<std::string>{"begin", "end"}));
}

// Once the operation waits for the disk, the window says so and Cancel is no longer offered: a
// press of Escape or of the close box then asks nothing of the operation, which in a change would
// otherwise stop the install that follows.
TEST(ProgressWindowRuleTest, WhileTheDiskIsWaitedForTheWindowSaysSoAndNoCancelReachesTheOperation) {
  FakeOperationView view;
  view.press_cancel_when_open = true;
  bool asked_to_stop = false;
  RunOperationApart(
      view,
      [&](TProgressObserver* progress) {
        TellProgress(*progress);
        progress->FileDone();
        progress->Planned(Phase::kFlush, 0, 0);
        view.operation_ready = true;
        while (view.now_ms.load() < 800) std::this_thread::yield();
        asked_to_stop = progress->CancelRequested();
      },
      view.Clock());
  EXPECT_FALSE(asked_to_stop);
  std::size_t open = 0;
  for (const auto& state : view.states) {
    if (!state.open) continue;
    ++open;
    EXPECT_EQ(state.status, "Writing to disk\u2026");
    EXPECT_FALSE(state.cancellable);
    EXPECT_FALSE(state.cancelled);
    EXPECT_EQ(state.permille, 1000);
  }
  EXPECT_GE(open, 1u) << "the window never opened";
}

TEST(ProgressTextTest, TheStatusCountsTheFileAtHandAndTheBarGoesByBytesOrFiles) {
  struct Case {
    Phase phase;
    std::size_t files, done;
    std::uint64_t bytes, bytes_done;
    const char* status;
    int permille;
    bool cancelled = false;
  };
  const Case cases[] = {
      {Phase::kInstall, 1000, 411, 2000, 500, "Installing 412 of 1000 files", 250},
      {Phase::kInstall, 1, 0, 0, 0, "Installing 1 of 1 file", 0},
      // All done: the count stops at the total.
      {Phase::kInstall, 3, 3, 30, 30, "Installing 3 of 3 files", 1000},
      // No bytes to copy (empty files, an uninstall): the bar goes by files.
      {Phase::kUninstall, 8, 2, 0, 0, "Uninstalling 3 of 8 files", 250},
      {Phase::kUninstall, 0, 0, 0, 0, "Uninstalling 0 of 0 files", 0},
      // Cancel pressed: the window says so at once, while the step at hand ends, and then counts
      // the originals that go back (the files done, not the one at hand).
      {Phase::kInstall, 1000, 411, 2000, 500, "Stopping...", 250, true},
      {Phase::kUninstall, 8, 2, 0, 0, "Stopping...", 250, true},
      {Phase::kStopping, 4855, 12, 0, 0, "Stopping: 12 of 4,855 originals back", 2, true},
      {Phase::kStopping, 1234567, 1000, 0, 0, "Stopping: 1,000 of 1,234,567 originals back", 0, true},
      {Phase::kStopping, 999, 999, 0, 0, "Stopping: 999 of 999 originals back", 1000, true},
      // Every file handled, the disk waited for.
      {Phase::kFlush, 0, 0, 0, 0, "Writing to disk\u2026", 1000},
  };
  for (const auto& c : cases) {
    TOperationProgress::TSnapshot snapshot;
    snapshot.planned = true;
    snapshot.phase = c.phase;
    snapshot.files = c.files;
    snapshot.files_done = c.done;
    snapshot.bytes = c.bytes;
    snapshot.bytes_done = c.bytes_done;
    EXPECT_EQ(ProgressStatusText(snapshot, c.cancelled), c.status);
    EXPECT_EQ(ProgressPermille(snapshot), c.permille) << c.status;
  }
}

// A file that fails or arrives in one step still moves the bar by its plan, and no file counts more
// than its plan, also one that grew since it was measured.
TEST(OperationProgressTest, EachFileMovesTheBarByItsPlannedSize) {
  TOperationProgress progress;
  progress.Planned(Phase::kInstall, 3, 300);
  progress.FileBegun("a", 100);
  progress.FileDone();  // failed, or cloned without a report
  progress.FileBegun("b", 100);
  progress.FileProgress(60);
  EXPECT_EQ(progress.Snapshot().bytes_done, 160u);
  EXPECT_EQ(progress.Snapshot().current, "b");
  progress.FileProgress(500);
  progress.FileDone();
  EXPECT_EQ(progress.Snapshot().bytes_done, 200u);
  EXPECT_EQ(progress.Snapshot().files_done, 2u);
  // Between files the last one handled stays named.
  EXPECT_EQ(progress.Snapshot().current, "b");
  // The next phase starts from nothing.
  progress.Planned(Phase::kUninstall, 5, 0);
  EXPECT_EQ(progress.Snapshot().files_done, 0u);
  EXPECT_EQ(progress.Snapshot().bytes_done, 0u);
  EXPECT_EQ(progress.Snapshot().current, "");
}

}  // namespace
