#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

namespace test {

// A message box as the test found it while it was open, before the test dismissed it.
struct TSeenBox {
  bool shown = false;
  std::wstring caption;
  std::wstring text;
  HWND owner = nullptr;
  bool stop_icon = false;       // the system's stop sign, as MB_ICONSTOP shows it
  bool information_icon = false;  // the system's "i", as MB_ICONINFORMATION shows it
  int buttons = 0;              // push buttons of the box
  bool watched_enabled = true;  // whether the watched window took input while the box was open
};

// Runs `action`, which is expected to open one message box on this thread and wait for it; the
// box is read and then dismissed with OK from inside its own message loop, so that the test does
// not wait for a user. `watched` is a window whose state during the box is noted.
TSeenBox WhileBoxIsOpen(HWND watched, const std::function<void()>& action);

// The text in UTF-16, as a box shows it.
std::wstring Wide(const std::string& utf8);

// The class name and the text of a window.
std::string ClassOf(HWND window);
std::string TextOf(HWND window);

// The lines of a LISTBOX with strings.
std::vector<std::string> LinesOf(HWND list_box);

}  // namespace test
