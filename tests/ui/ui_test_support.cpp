/*
 * Implements the fake host's side of the program: each call appends its name to log, boxes go into
 * lists the tests read, and queued messages run on request. CreateMainWindow must come first,
 * since show and loop hand its stored program to their hooks.
 */
#include "tests/ui/ui_test_support.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace test {

void MakeHidden(const std::string& path) {
#ifdef _WIN32
  // On Windows this replaces the path's attributes with hidden alone; elsewhere nothing is done.
  ASSERT_TRUE(SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_HIDDEN)) << path;
#else
  (void)path;
#endif
}

void FakeHost::ShowErrorBox(const std::string& caption, const std::string& text) {
  log.push_back("error box");
  error_boxes.push_back({caption, text});
}

void FakeHost::ShowNoticeBox(const std::string& caption, const std::string& text) {
  // Notices go into error_boxes too, marked by notice, so tests counting error_boxes count them.
  log.push_back("error box");
  error_boxes.push_back({caption, text, true});
}

void FakeHost::ProcessPendingMessages() {
  log.push_back("process pending messages");
  while (!waiting.empty()) {
    // Each message leaves the queue before it runs, so any it queues also runs in this call.
    auto message = std::move(waiting.front());
    waiting.pop_front();
    message();
  }
}

void FakeHost::RequestQuit() {
  log.push_back("quit");
  ++quit_requests;
}

void FakeHost::CreateMainWindow(TProgram& program) {
  log.push_back("create window");
  program_ = &program;
  if (on_create) on_create(program);
}

void FakeHost::ShowMainWindow() {
  log.push_back("show window");
  if (on_show) on_show(*program_);
}

void FakeHost::RunMessageLoop() {
  log.push_back("message loop");
  if (on_loop) on_loop(*program_);
}

void FakeHost::DestroyMainWindow() {
  log.push_back("destroy window");
  program_ = nullptr;
}

void FakeHost::FocusControl(TControlId control) {
  log.push_back(std::string("focus ") + ControlRow(control).name);
}

void FakeHost::ShowStartupFailureBox(const std::string& caption, const std::string& text) {
  log.push_back("startup failure box");
  startup_failure_boxes.push_back({caption, text});
}

}  // namespace test
