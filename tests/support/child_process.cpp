/*
 * Runs a child process: any output asked to be captured is first redirected to a temporary file of
 * its own, then the child is started. When a wait sees the child end, Ended reads both files into
 * out_ and err_ and deletes them. The destructor kills and waits for a child still running, then
 * removes any capture files left. Run starts a child, waits for it and copies its outcome into a
 * Ran.
 */
#include "tests/support/child_process.h"

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

namespace fs = std::filesystem;

namespace test {

namespace {

// A name in the system's temporary directory, told apart by one random number.
std::string CaptureFile() {
  std::random_device random;
  return (fs::temp_directory_path() / ("dorvane-child-" + std::to_string(random()))).string();
}

// The whole file, which goes with it.
std::string TakeFile(const std::string& path) {
  // An empty path means that stream was not captured: nothing is read or removed.
  if (path.empty()) return {};
  std::string bytes;
  {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream read;
    read << in.rdbuf();
    bytes = read.str();
  }
  // The error_code form of remove reports a missing file without throwing.
  std::error_code error;
  fs::remove(path, error);
  return bytes;
}

}  // namespace

ChildProcess::ChildProcess(const std::vector<std::string>& arguments, const ChildOptions& options)
    : system_(NewSystem()) {
  Start(arguments, WithCaptureFiles(options));
}

ChildProcess::~ChildProcess() {
  EndIfRunning();
}

// This must come before Start, which sees only kFile streams; the paths are kept in members so
// that Ended can read them back later.
ChildOptions ChildProcess::WithCaptureFiles(const ChildOptions& options) {
  ChildOptions with_files = options;
  if (options.out.kind == Stream::Kind::kCaptured) {
    out_file_ = CaptureFile();
    with_files.out = Stream::File(out_file_);
  }
  if (options.err.kind == Stream::Kind::kCaptured) {
    err_file_ = CaptureFile();
    with_files.err = Stream::File(err_file_);
  }
  return with_files;
}

ExitStatus ChildProcess::Wait() {
  // A child that never started gives the default status, code -1 and signal 0.
  if (!ended_ && started_) Ended(*SystemWait(std::nullopt));
  return ended_.value_or(ExitStatus{});
}

std::optional<ExitStatus> ChildProcess::WaitFor(std::chrono::steady_clock::duration timeout) {
  if (!ended_ && started_) {
    if (const auto status = SystemWait(timeout)) Ended(*status);
  }
  // A child that never started gives the default status instead of nullopt, so a caller polling
  // for the end stops.
  if (!started_) return ExitStatus{};
  return ended_;
}

void ChildProcess::Ended(const ExitStatus& status) {
  ended_ = status;
  out_ = TakeFile(out_file_);
  err_ = TakeFile(err_file_);
}

void ChildProcess::EndIfRunning() {
  if (started_ && !ended_) {
    CloseInput();
    Kill();
    Wait();
  }
  // A child that never started leaves its capture files unopened or empty.
  TakeFile(out_file_);
  TakeFile(err_file_);
}

Ran Run(const std::vector<std::string>& arguments, const ChildOptions& options) {
  ChildProcess child(arguments, options);
  Ran ran;
  ran.started = child.Started();
  ran.failure = child.Failure();
  // Wait must come before Out and Err, which are only filled once the child has ended.
  ran.status = child.Wait();
  ran.out = child.Out();
  ran.err = child.Err();
  return ran;
}

}  // namespace test
