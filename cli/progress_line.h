#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <iosfwd>
#include <string>

#include "ui/operation_progress.h"

// The one line by which add, uninstall and change show on a terminal how far they have come, and
// the safe stop that a signal asks for. Drawn on standard error, at most ten times a second,
// overwritten in place and cleared when the operation ends.
class TProgressLine final : public TProgressObserver {
 public:
  struct TTerminal {
    bool draw = false;                 // standard error is a terminal, or --progress
    std::function<int()> width;        // the terminal's width in characters
    std::function<int()> stop_signal;  // the signal that asked for the stop, 0 while none
    TClock clock = SteadyClock();
  };

  TProgressLine(std::ostream& err, TTerminal terminal) : err_(err), terminal_(std::move(terminal)) {}

  void Planned(Phase phase, std::size_t files, std::uint64_t bytes) override;
  void FileBegun(const std::string& path, std::uint64_t bytes) override;
  void FileProgress(std::uint64_t copied) override;
  void FileDone() override;
  bool CancelRequested() override { return StopSignal() != 0; }

  // Whether the line is drawn at all, as --progress and --no-progress decide.
  void Draw(bool draw) { terminal_.draw = draw; }

  int StopSignal() const { return terminal_.stop_signal ? terminal_.stop_signal() : 0; }

  // Removes the line, if one is drawn, so that what follows starts at the line's beginning.
  void Clear();

 private:
  void Redraw(bool now);

  std::ostream& err_;
  TTerminal terminal_;
  TOperationProgress progress_;
  std::chrono::steady_clock::time_point started_{};
  std::chrono::steady_clock::time_point drawn_{};
  std::size_t drawn_width_ = 0;  // of the line on the terminal now, 0 when none is
};

// The line's text, at most `width` - 1 characters so that the terminal never wraps it: files and
// bytes done of the total, the rate, the time left, then the current file's name, cut at its end.
std::string ProgressLineText(const TOperationProgress::TSnapshot& progress, double seconds, int width);
