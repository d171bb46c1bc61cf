/*
 * Lets a test read a message box that its own code opens and waits on. WhileBoxIsOpen publishes a
 * watch through the thread-local current_watch and starts a 20 ms thread timer; the box's modal
 * loop then dispatches WM_TIMER to LookForBox. LookForBox finds the box, fills the TSeenBox,
 * passes the watch to NoteChild for each child control, and posts IDOK to close the box. The watch
 * pointer has to be set before the timer starts and cleared only after the timer is killed,
 * because the watch lives on WhileBoxIsOpen's stack.
 */
#include "tests/ui/win32/win32_test_support.h"

#include <vector>

namespace test {

namespace {

// The window whose state is checked, and the findings; its address travels to NoteChild as the
// LPARAM.
struct TBoxWatch {
  HWND watched = nullptr;
  TSeenBox seen;
};

// A timer callback receives no user data, so the watch is reached through this pointer; it is null
// outside WhileBoxIsOpen, which makes stray ticks do nothing.
thread_local TBoxWatch* current_watch = nullptr;

BOOL CALLBACK NoteChild(HWND child, LPARAM watch_pointer) {
  auto& seen = reinterpret_cast<TBoxWatch*>(watch_pointer)->seen;
  const std::string name = ClassOf(child);
  const LONG_PTR style = ::GetWindowLongPtrW(child, GWL_STYLE);
  if (name == "Button") ++seen.buttons;
  if (name != "Static") return TRUE;
  // An icon static is compared by handle with the system's stop and information icons. Both flags
  // are assigned each time, so a later icon static overwrites an earlier one's result.
  if ((style & SS_TYPEMASK) == SS_ICON) {
    const auto icon = reinterpret_cast<HICON>(::SendMessageW(child, STM_GETICON, 0, 0));
    seen.stop_icon = icon != nullptr && icon == ::LoadIconW(nullptr, reinterpret_cast<LPCWSTR>(IDI_HAND));
    seen.information_icon =
        icon != nullptr && icon == ::LoadIconW(nullptr, reinterpret_cast<LPCWSTR>(IDI_ASTERISK));
    return TRUE;
  }
  // For text statics the last non-empty text wins, cut at 1023 characters.
  wchar_t text[1024] = {};
  ::GetWindowTextW(child, text, 1024);
  if (text[0] != L'\0') seen.text = text;
  return TRUE;
}

BOOL CALLBACK FindBox(HWND window, LPARAM found) {
  // "#32770" is the system dialog class that message boxes use; the first visible one ends the
  // enumeration.
  if (ClassOf(window) == "#32770" && ::IsWindowVisible(window)) {
    *reinterpret_cast<HWND*>(found) = window;
    return FALSE;
  }
  return TRUE;
}

void CALLBACK LookForBox(HWND, UINT, UINT_PTR, DWORD) {
  TBoxWatch* watch = current_watch;
  // Once a box has been read, later ticks return here, so only the first box is recorded and
  // dismissed.
  if (watch == nullptr || watch->seen.shown) return;
  HWND box = nullptr;
  ::EnumThreadWindows(::GetCurrentThreadId(), FindBox, reinterpret_cast<LPARAM>(&box));
  if (box == nullptr) return;
  auto& seen = watch->seen;
  seen.shown = true;
  wchar_t caption[256] = {};
  ::GetWindowTextW(box, caption, 256);
  seen.caption = caption;
  seen.owner = ::GetWindow(box, GW_OWNER);
  // With no watched window this stays false rather than the default true.
  seen.watched_enabled = watch->watched != nullptr && ::IsWindowEnabled(watch->watched);
  ::EnumChildWindows(box, NoteChild, reinterpret_cast<LPARAM>(watch));
  ::PostMessageW(box, WM_COMMAND, IDOK, 0);
}

}  // namespace

TSeenBox WhileBoxIsOpen(HWND watched, const std::function<void()>& action) {
  TBoxWatch watch;
  watch.watched = watched;
  current_watch = &watch;
  // A thread timer with no window is delivered by whatever loop pumps this thread, including the
  // message box's modal loop.
  const UINT_PTR timer = ::SetTimer(nullptr, 0, 20, LookForBox);
  action();
  ::KillTimer(nullptr, timer);
  current_watch = nullptr;
  return watch.seen;
}

std::wstring Wide(const std::string& utf8) {
  // UTF-8 never needs more UTF-16 units than it has bytes, so this buffer is large enough; a
  // failed conversion returns 0 and leaves the string empty.
  std::wstring wide(utf8.size(), L'\0');
  wide.resize(::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(),
                                    static_cast<int>(wide.size())));
  return wide;
}

std::string ClassOf(HWND window) {
  char name[256] = {};
  ::GetClassNameA(window, name, 256);
  return name;
}

std::string TextOf(HWND window) {
  char text[1024] = {};
  ::GetWindowTextA(window, text, 1024);
  return text;
}

std::vector<std::string> LinesOf(HWND list_box) {
  std::vector<std::string> lines;
  const LRESULT count = ::SendMessageA(list_box, LB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < count; ++i) {
    // LB_GETTEXTLEN leaves out the terminator, so the string is sized exactly to the item's
    // characters.
    std::string line(static_cast<std::size_t>(::SendMessageA(list_box, LB_GETTEXTLEN, i, 0)), '\0');
    ::SendMessageA(list_box, LB_GETTEXT, i, reinterpret_cast<LPARAM>(line.data()));
    lines.push_back(line);
  }
  return lines;
}

}  // namespace test
