#include "store/line_file.h"

#include <algorithm>

#include "platform/file_system.h"
#include "platform/result.h"
#include "store/io_codes.h"
#include "store/io_error.h"

namespace {

constexpr char kCr = 13;
constexpr char kLf = 10;
constexpr char kCtrlZ = 26;
constexpr std::size_t kInputBufferSize = 64 * 1024;
// A path longer than a line file takes fails as Windows' ANSI calls fail it, with "Ungültiger
// Dateiname".
constexpr int kPathTooLong = platform::kPathNotFound;

}  // namespace

void TLineFile::Bind(std::string path) {
  Release();
  path_ = std::move(path);
  state_ = State::kClosed;
}

void TLineFile::Fail(int code) {
  Release();
  throw EInOutError(code, path_);
}

void TLineFile::Release() noexcept {
  reader_.reset();
  writer_.reset();
  input_.clear();
  input_.shrink_to_fit();
  output_.clear();
  output_.shrink_to_fit();
  input_pos_ = input_end_ = 0;
  input_exhausted_ = false;
  read_ = 0;
  if (state_ != State::kUnbound) state_ = State::kClosed;
}

void TLineFile::CloseIfOpen() {
  if (state_ == State::kReading || state_ == State::kWriting) CloseFile();
}

void TLineFile::OpenRead() {
  if (state_ == State::kUnbound) throw EInOutError(kNotBound);
  CloseIfOpen();
  if (path_.size() > kMaxPathLength) Fail(kPathTooLong);
  auto reader = platform::FileReader::Open(path_);
  if (!reader) Fail(reader.code());
  reader_.emplace(std::move(*reader));
  input_.resize(kInputBufferSize);
  state_ = State::kReading;
}

void TLineFile::OpenWrite() {
  if (state_ == State::kUnbound) throw EInOutError(kNotBound);
  CloseIfOpen();
  if (path_.size() > kMaxPathLength) Fail(kPathTooLong);
  last_write_landed_ = false;
  auto writer = platform::FileWriter::Open(path_);
  if (!writer) Fail(writer.code());
  writer_.emplace(std::move(*writer));
  output_.reserve(kOutputBufferSize);
  state_ = State::kWriting;
}

bool TLineFile::FillInput() {
  if (input_pos_ < input_end_) return true;
  if (input_exhausted_) return false;
  auto got = reader_->Read(input_.data(), input_.size());
  if (!got) Fail(got.code());
  // The data ended before the size the file had when it was opened: what was read is not the
  // whole file, and nothing may take it for that.
  if (*got == 0 && read_ < reader_->SizeAtOpen()) Fail(kIoReadPastEnd);
  read_ += *got;
  input_pos_ = 0;
  input_end_ = *got;
  input_exhausted_ = *got == 0;
  return !input_exhausted_;
}

bool TLineFile::AtEnd() {
  if (state_ != State::kReading) throw EInOutError(kNotOpenForReading);
  return !FillInput() || input_[input_pos_] == kCtrlZ;
}

std::string TLineFile::ReadLine() {
  std::string line;
  AppendLine(line);
  return line;
}

std::size_t TLineFile::AppendLine(std::string& line) {
  if (state_ != State::kReading) throw EInOutError(kNotOpenForReading);
  const std::size_t start = line.size();
  while (FillInput()) {
    const char* begin = input_.data() + input_pos_;
    const char* end = input_.data() + input_end_;
    const char* stop = std::find_if(begin, end, [](char c) { return c == kCr || c == kCtrlZ; });
    line.append(begin, stop);
    input_pos_ += static_cast<std::size_t>(stop - begin);
    if (stop == end) continue;
    // A Ctrl-Z is never consumed: from here on the file is at its end.
    if (*stop == kCtrlZ) break;
    ++input_pos_;
    if (FillInput() && input_[input_pos_] == kLf) ++input_pos_;
    break;
  }
  return line.size() - start;
}

void TLineFile::WriteOut(std::size_t size) {
  if (size == 0) return;
  if (const auto status = writer_->Write(output_.data(), size); !status) Fail(status.code());
  output_.erase(0, size);
}

void TLineFile::WriteLine(std::string_view text) {
  if (state_ != State::kWriting) throw EInOutError(kNotOpenForWriting);
  output_.append(text);
  output_ += kCr;
  output_ += kLf;
  // The buffer is written out whole each time it fills, a long line with it.
  if (output_.size() >= kOutputBufferSize) WriteOut(output_.size());
}

void TLineFile::CloseFile() {
  switch (state_) {
    case State::kReading: {
      const auto status = reader_->Close();
      Release();
      if (!status) throw EInOutError(status.code(), path_);
      return;
    }
    case State::kWriting: {
      WriteOut(output_.size());
      const auto status = writer_->Commit();
      last_write_landed_ = writer_->Replaced();
      Release();
      if (!status) throw EInOutError(status.code(), path_);
      return;
    }
    default:
      throw EInOutError(kNotOpen);
  }
}

bool FileThere(const std::string& path) {
  const auto found = platform::FileFound(path);
  if (!found) throw EInOutError(found.code(), path);
  return *found;
}

// Only a file that is not there is made, and never by emptying one: an entry that the look could
// not see, or that came meanwhile, stays as it is and is opened as it stands (a directory then
// fails the open with kAccessDenied). A link that leads nowhere holds nothing: the writer puts an
// empty file in its place, as it replaces any link it writes.
void OpenReadOrCreate(TLineFile& file) {
  if (file.GetState() == TLineFile::State::kUnbound) throw EInOutError(kNotBound);
  if (file.Path().size() <= TLineFile::kMaxPathLength) {
    if (!FileThere(file.Path())) {
      const auto created = platform::CreateNewFile(file.Path());
      if (!created && created.code() != platform::kAlreadyExists) throw EInOutError(created.code(), file.Path());
      if (!created) {
        const auto standing = platform::StatusOf(file.Path());
        if (standing && standing->kind == platform::FileStatus::Kind::kLink) file.OpenWrite();
      }
    }
  }
  file.OpenRead();
}
