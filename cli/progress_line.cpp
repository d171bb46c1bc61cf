/*
 * Draws the progress of add, uninstall and change as one line on standard error. Each observer
 * call first updates the TOperationProgress counters, then asks Redraw. Redraw draws at most once
 * each 100 ms, except when Planned forces a draw. The text comes from ProgressLineText, built from
 * a snapshot and the seconds since Planned; a carriage return restarts the line and spaces cover a
 * longer earlier one. Nothing is drawn while `terminal_.draw` is false.
 */
#include "cli/progress_line.h"

#include <cmath>
#include <cstdio>
#include <ostream>

#include "store/lib_store.h"

namespace {

constexpr auto kRedrawInterval = std::chrono::milliseconds(100);

std::string Bytes(double bytes) {
  static constexpr const char* kUnits[] = {"B", "KiB", "MiB", "GiB", "TiB"};
  int unit = 0;
  // The unit stops at TiB however large the count: 1536 gives "1.5 KiB", and a count below 1024
  // gives "512 B" with no decimals.
  while (bytes >= 1024 && unit + 1 < static_cast<int>(std::size(kUnits))) {
    bytes /= 1024;
    ++unit;
  }
  char text[32];
  std::snprintf(text, sizeof text, unit == 0 ? "%.0f %s" : "%.1f %s", bytes, kUnits[unit]);
  return text;
}

std::string Duration(double seconds) {
  // Rounded up, so 0.3 s left shows "1 s", not "0 s".
  const long whole = std::lround(std::ceil(seconds));
  char text[32];
  if (whole < 60) {
    std::snprintf(text, sizeof text, "%ld s", whole);
  } else if (whole < 3600) {
    // 125 seconds gives "2:05 min"; for an hour or more, 3725 seconds gives "1:02 h", hours and
    // minutes with the seconds dropped.
    std::snprintf(text, sizeof text, "%ld:%02ld min", whole / 60, whole % 60);
  } else {
    std::snprintf(text, sizeof text, "%ld:%02ld h", whole / 3600, whole / 60 % 60);
  }
  return text;
}

// Cuts a text to at most `length` bytes, never inside a UTF-8 character.
std::string CutTo(const std::string& text, std::size_t length) {
  if (text.size() <= length) return text;
  std::size_t end = length;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return text.substr(0, end);
}

}  // namespace

std::string ProgressLineText(const TOperationProgress::TSnapshot& progress, double seconds, int width) {
  // The flush phase shows only the writing-to-disk text. Like every line, it is kept to width - 1,
  // and is empty when width is 1 or less.
  if (progress.phase == TProgressObserver::Phase::kFlush) return CutTo(kWritingToDiskText, width > 1 ? width - 1 : 0);
  const bool install = progress.phase == TProgressObserver::Phase::kInstall;
  const bool stopping = progress.phase == TProgressObserver::Phase::kStopping;
  std::string line = std::string(install ? "Installing " : stopping ? "Stopping: " : "Uninstalling ") +
                     std::to_string(progress.files_done) + "/" + std::to_string(progress.files) +
                     (stopping ? " originals back" : " files");
  // An install goes by bytes, an uninstall by files.
  const double done =
      install ? static_cast<double>(progress.bytes_done) : static_cast<double>(progress.files_done);
  const double total = install ? static_cast<double>(progress.bytes) : static_cast<double>(progress.files);
  if (install) line += ", " + Bytes(done) + " of " + Bytes(total);
  // The rate is shown only after 0.2 s with something done, so `done / seconds` never divides by
  // zero and the time left stays finite. Example: 50 MiB done of 200 MiB after 5 s gives "10.0
  // MiB/s, 15 s left".
  if (seconds > 0.2 && done > 0) {
    const double rate = done / seconds;
    line += ", " + (install ? Bytes(rate) + "/s" : std::to_string(std::lround(rate)) + " files/s");
    if (total > done) line += ", " + Duration((total - done) / rate) + " left";
  }
  // The current name comes last, so cutting to `room` drops the name's end before any count.
  const std::string name = BareName(progress.current);
  const std::size_t room = width > 1 ? static_cast<std::size_t>(width - 1) : 0;
  if (!name.empty()) line += "  " + name;
  return CutTo(line, room);
}

void TProgressLine::Planned(Phase phase, std::size_t files, std::uint64_t bytes) {
  progress_.Planned(phase, files, bytes);
  // The clock starts at each Planned, so rate and time left cover only the current phase.
  started_ = terminal_.clock();
  Redraw(true);
}

void TProgressLine::FileBegun(const std::string& path, std::uint64_t bytes) {
  progress_.FileBegun(path, bytes);
  Redraw(false);
}

void TProgressLine::FileProgress(std::uint64_t copied) {
  progress_.FileProgress(copied);
  Redraw(false);
}

void TProgressLine::FileDone() {
  progress_.FileDone();
  Redraw(false);
}

void TProgressLine::Redraw(bool now) {
  if (!terminal_.draw) return;
  const auto at = terminal_.clock();
  if (!now && at - drawn_ < kRedrawInterval) return;
  drawn_ = at;
  const double seconds = std::chrono::duration<double>(at - started_).count();
  const std::string line =
      ProgressLineText(progress_.Snapshot(), seconds, terminal_.width ? terminal_.width() : 80);
  // Spaces over what is left of a longer line before; no terminal control sequence is needed.
  const std::size_t pad = drawn_width_ > line.size() ? drawn_width_ - line.size() : 0;
  err_ << '\r' << line << std::string(pad, ' ') << std::flush;
  drawn_width_ = line.size();
}

void TProgressLine::Clear() {
  // When nothing is drawn, Clear writes nothing, so a run without a progress line leaves standard
  // error untouched here.
  if (drawn_width_ == 0) return;
  err_ << '\r' << std::string(drawn_width_, ' ') << '\r' << std::flush;
  drawn_width_ = 0;
}
