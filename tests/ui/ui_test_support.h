#pragma once

#include <deque>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"
#include "ui/project1.h"

namespace test {

// Gives a file or directory the hidden attribute; on POSIX systems a name that begins with "."
// is what hides it.
void MakeHidden(const std::string& path);

// A temporary directory, and the current directory, which the directory trees move, put back
// after each test by TempDirTest.
class CurrentDirectoryTest : public TempDirTest {
 protected:
  // Makes a directory the process's current directory, by the standard library's means.
  static void ChangeTo(const std::string& path) { std::filesystem::current_path(path); }
  static std::string Current() { return std::filesystem::current_path().string(); }
};

// The toolkit's side as a script: it records what the program asks of it, runs the messages
// queued as waiting when asked to process them, and plays the main window's life through the
// functions it is given.
class FakeHost : public TProgramHost {
 public:
  struct Box {
    std::string caption;
    std::string text;
    bool notice = false;  // with the information icon instead of the stop icon
  };

  void ShowErrorBox(const std::string& caption, const std::string& text) override;
  void ShowNoticeBox(const std::string& caption, const std::string& text) override;
  void ProcessPendingMessages() override;
  void RequestQuit() override;
  void CreateMainWindow(TProgram& program) override;
  void ShowMainWindow() override;
  void RunMessageLoop() override;
  void DestroyMainWindow() override;
  void FocusControl(TControlId control) override;
  void ShowStartupFailureBox(const std::string& caption, const std::string& text) override;

  std::vector<Box> error_boxes;
  std::vector<Box> startup_failure_boxes;
  std::vector<std::string> log;               // every call in order, by name
  std::deque<std::function<void()>> waiting;  // messages in the queue, each dispatched by the test
  int quit_requests = 0;

  // What the window does at each step; the defaults do nothing but record the step.
  std::function<void(TProgram&)> on_create;
  std::function<void(TProgram&)> on_show;
  std::function<void(TProgram&)> on_loop;

 private:
  TProgram* program_ = nullptr;
};

}  // namespace test
