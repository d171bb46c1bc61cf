/*
 * Holds a file or directory through a separate hold_file process for as long as a HeldFile lives.
 * The constructor starts the holder with a pipe as its input and polls for a marker file that
 * tells whether holding began. The destructor closes that input, waits for the holder and removes
 * the markers; Kill ends the holder at once.
 */
#include "tests/support/held_file.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <thread>

#include "tests/support/files.h"
#include "tests/support/support_program.h"

namespace fs = std::filesystem;

namespace test {

namespace {

const char* ModeName(HeldFile::Mode mode) {
  switch (mode) {
    case HeldFile::Mode::kRead:
      return "read";
    case HeldFile::Mode::kWrite:
      return "write";
    case HeldFile::Mode::kDirectoryLock:
      break;
  }
  return "lock";
}

}  // namespace

HeldFile::HeldFile(Mode mode, const std::string& path) {
  std::random_device random;
  // A random name in the temporary directory keeps HeldFiles that exist together from sharing a
  // marker.
  marker_ = (fs::temp_directory_path() / ("dorvane-held-" + std::to_string(random()))).string();
  ChildOptions options;
  options.in = Stream::Pipe();
  holder_ = std::make_unique<ChildProcess>(
      std::vector<std::string>{SupportProgram("hold_file"), ModeName(mode), path, marker_}, options);
  if (!holder_->Started()) {
    ADD_FAILURE() << holder_->Failure();
    return;
  }
  // The holder writes the marker once it holds, or ".failed" beside it when it cannot.
  for (int i = 0; i < 1000; ++i) {
    if (Exists(marker_)) {
      holding_ = true;
      return;
    }
    if (Exists(marker_ + ".failed")) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

HeldFile::~HeldFile() {
  // The end of its input ends the holder.
  holder_->CloseInput();
  holder_->Wait();
  std::error_code error;
  fs::remove(marker_, error);
  fs::remove(marker_ + ".failed", error);
}

void HeldFile::Kill() {
  holder_->Kill();
  holder_->Wait();
}

}  // namespace test
