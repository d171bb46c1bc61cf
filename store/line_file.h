#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file.h"

// A text file read and written one line at a time. Lines end in CR LF when written; on reading a
// CR alone also ends a line, an LF alone is part of the text, and a Ctrl-Z ends the data. Every
// failure raises EInOutError at once.
//
// Writing replaces the file safely: the lines go to a temporary file that CloseFile renames over
// the target, so a failure while writing or closing leaves the earlier content whole.
class TLineFile {
 public:
  enum class State { kUnbound, kClosed, kReading, kWriting };

  // The longest path a line file takes; an open of a longer one fails with code 3
  // (platform::kPathNotFound).
  static constexpr std::size_t kMaxPathLength = 259;
  // Output goes to the file in blocks of this size: the lines are written beside the file's
  // earlier version, which no reader sees until CloseFile, so the blocks can be large.
  static constexpr std::size_t kOutputBufferSize = 64 * 1024;

  TLineFile() = default;
  TLineFile(const TLineFile&) = delete;
  TLineFile& operator=(const TLineFile&) = delete;
  ~TLineFile() { Release(); }

  // Gives the handle the path of its next open, unchanged. An open file is let go first, as by
  // Release.
  void Bind(std::string path);

  // Both close an open handle first, writing out pending output.
  void OpenRead();
  void OpenWrite();

  bool AtEnd();
  std::string ReadLine();
  // Reads the next line like ReadLine, appending it to `text`; returns the length it added. Lets
  // a caller keep many lines in one buffer, with no string of its own for each.
  std::size_t AppendLine(std::string& text);
  void WriteLine(std::string_view text);
  void CloseFile();

  // Lets go of an open file without writing anything further: a file being written keeps its
  // earlier content. Used when an operation ends early, so that no handle outlives it.
  void Release() noexcept;

  State GetState() const { return state_; }
  // Whether the latest write's CloseFile put the new content in the file's place, also where it
  // failed afterwards (its flush to the disk): the file may then hold the new lines.
  bool LastWriteLanded() const { return last_write_landed_; }
  const std::string& Path() const { return path_; }

 private:
  void CloseIfOpen();
  bool FillInput();
  void WriteOut(std::size_t size);
  [[noreturn]] void Fail(int code);

  std::string path_;
  State state_ = State::kUnbound;

  std::optional<platform::FileReader> reader_;
  std::vector<char> input_;
  std::size_t input_pos_ = 0;
  std::size_t input_end_ = 0;
  bool input_exhausted_ = false;
  std::uint64_t read_ = 0;  // the bytes read since the open
  bool last_write_landed_ = false;

  std::optional<platform::FileWriter> writer_;
  std::string output_;
};

// Whether a file (an entry that is not a directory) stands at a path; raises EInOutError, naming
// the path, when that cannot be told: only "not there" counts as missing.
bool FileThere(const std::string& path);

// Opens a bound line file for reading at its start, creating the file empty first when there is
// none. A file created here stays, 0 bytes long, even when a later step of the caller fails; it is
// not flushed to the disk, since an empty file that a crash takes away again recorded nothing.
void OpenReadOrCreate(TLineFile& file);

// Lets go of a line file when the scope that opened it ends early, by an exception from anywhere;
// after a normal end the file is already closed and nothing happens.
class TLineFileScope {
 public:
  explicit TLineFileScope(TLineFile& file) : file_(file) {}
  TLineFileScope(const TLineFileScope&) = delete;
  TLineFileScope& operator=(const TLineFileScope&) = delete;
  ~TLineFileScope() { file_.Release(); }

 private:
  TLineFile& file_;
};
