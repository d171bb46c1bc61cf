#include "platform/interrupt.h"

#include <windows.h>

#include <atomic>

namespace platform {

namespace {

constexpr int kInterruptSignal = 2;  // SIGINT's number, which Ctrl-C stands for

std::atomic<int> stop_signal{0};

// Called on a thread of its own for each Ctrl-C or Ctrl-Break. FALSE hands the event on to the
// default handler, which ends the process.
BOOL WINAPI NoteStop(DWORD event) {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) return FALSE;
  int none = 0;
  return stop_signal.compare_exchange_strong(none, kInterruptSignal) ? TRUE : FALSE;
}

}  // namespace

void StopSafelyOnInterrupt() {
  ::SetConsoleCtrlHandler(NoteStop, TRUE);
}

int StopSignal() {
  return stop_signal.load();
}

bool StandardErrorIsTerminal() {
  DWORD mode = 0;
  return ::GetConsoleMode(::GetStdHandle(STD_ERROR_HANDLE), &mode) != 0;
}

bool StandardOutputIsTerminal() {
  DWORD mode = 0;
  return ::GetConsoleMode(::GetStdHandle(STD_OUTPUT_HANDLE), &mode) != 0;
}

int TerminalWidth() {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!::GetConsoleScreenBufferInfo(::GetStdHandle(STD_ERROR_HANDLE), &info)) return 80;
  const int width = info.srWindow.Right - info.srWindow.Left + 1;
  return width > 0 ? width : 80;
}

}  // namespace platform
