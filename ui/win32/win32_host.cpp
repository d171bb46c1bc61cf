#include "ui/win32/win32_host.h"

#include <vector>

#include "platform/win32/program_text.h"
#include "ui/win32/win32_error.h"
#include "ui/win32/window_object.h"

namespace {

// Posted to the application window when it was activated, to hand the activation on to the main
// window once the system is done activating.
constexpr UINT kActivateMainWindow = WM_APP + 1;

constexpr DWORD kApplicationStyle = WS_POPUP | WS_CAPTION | WS_CLIPSIBLINGS | WS_SYSMENU | WS_MINIMIZEBOX;

// The program's texts are in the ANSI code page throughout: paths as the system gave them, and
// the German texts of the messages converted into it where the message was made.
std::wstring WideOf(const std::string& text) {
  return platform::win32::WideFromSystemText(text, ::GetACP());
}

// The launcher's show request: the start-up information's when the launcher gave one, otherwise
// the system's default request.
int LauncherShowCode() {
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  ::GetStartupInfoA(&startup);
  return (startup.dwFlags & STARTF_USESHOWWINDOW) != 0 ? startup.wShowWindow : SW_SHOWDEFAULT;
}

BOOL CALLBACK NoteIfTakingInput(HWND window, LPARAM found) {
  if (::IsWindowVisible(window) && ::IsWindowEnabled(window)) {
    reinterpret_cast<std::vector<HWND>*>(found)->push_back(window);
  }
  return TRUE;
}

// The program's top-level windows that take input now; the error box shuts them off while it is
// open.
std::vector<HWND> EnabledTopLevelWindows() {
  std::vector<HWND> windows;
  ::EnumThreadWindows(::GetCurrentThreadId(), NoteIfTakingInput, reinterpret_cast<LPARAM>(&windows));
  return windows;
}

// The application window stands in the middle of the monitor of the window that was active, so
// that the box it owns appears there.
void PlaceOnMonitorOf(HWND application, HWND active) {
  if (active == nullptr) return;
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  if (!::GetMonitorInfoA(::MonitorFromWindow(active, MONITOR_DEFAULTTOPRIMARY), &monitor)) return;
  const RECT& work = monitor.rcWork;
  ::SetWindowPos(application, nullptr, (work.left + work.right) / 2, (work.top + work.bottom) / 2, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace

TWin32Host::TWin32Host(HINSTANCE instance) : instance_(instance) {}

TWin32Host::~TWin32Host() {
  DestroyMainWindow();
  if (application_window_ != nullptr) {
    ForgetWindowObject(application_window_);
    ::DestroyWindow(application_window_);
    application_window_ = nullptr;
  }
}

void TWin32Host::ShowFailure(const std::exception& failure) noexcept {
  try {
    if (program_ != nullptr) program_->Application().ShowFailure(failure);
  } catch (...) {
    // Not even the box could be shown; the program goes on all the same.
  }
}

void TWin32Host::ShowErrorBox(const std::string& caption, const std::string& text) {
  ShowBox(caption, text, MB_ICONSTOP);
}

void TWin32Host::ShowNoticeBox(const std::string& caption, const std::string& text) {
  ShowBox(caption, text, MB_ICONINFORMATION);
}

void TWin32Host::ShowBox(const std::string& caption, const std::string& text, unsigned icon) {
  // A pressed button springs back.
  if (::GetCapture() != nullptr) ::ReleaseCapture();
  const HWND active = ::GetActiveWindow();
  const HWND focus = ::GetFocus();
  PlaceOnMonitorOf(application_window_, active);
  const std::vector<HWND> shut_off = EnabledTopLevelWindows();
  for (HWND window : shut_off) ::EnableWindow(window, FALSE);
  ::MessageBoxW(application_window_, WideOf(text).c_str(), WideOf(caption).c_str(), MB_OK | icon);
  for (HWND window : shut_off) {
    if (::IsWindow(window)) ::EnableWindow(window, TRUE);
  }
  if (active != nullptr && ::IsWindow(active)) ::SetActiveWindow(active);
  if (focus != nullptr && ::IsWindow(focus)) ::SetFocus(focus);
}

void TWin32Host::ShowStartupFailureBox(const std::string& caption, const std::string& text) {
  ::MessageBoxW(nullptr, WideOf(text).c_str(), WideOf(caption).c_str(), MB_OK | MB_ICONSTOP | MB_TASKMODAL);
}

void TWin32Host::DispatchOne(MSG& message) {
  if (main_window_ != nullptr && ::IsDialogMessageA(main_window_->Handle(), &message)) return;
  ::TranslateMessage(&message);
  ::DispatchMessageA(&message);
}

void TWin32Host::ProcessPendingMessages() {
  MSG message{};
  while (!quit_ && ::PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) {
      quit_ = true;
      break;
    }
    DispatchOne(message);
  }
}

void TWin32Host::RunOperation(const std::function<void(TProgressObserver*)>& work) {
  if (main_window_ == nullptr || program_ == nullptr) {
    work(nullptr);
    return;
  }
  TWin32OperationView view(instance_, main_window_->Handle(), application_window_, main_window_->WindowFont(),
                           program_->Application().Title());
  operation_ = &view;
  main_window_->SetBusy(true);
  struct TDone {
    TWin32Host& host;
    ~TDone() {
      host.operation_ = nullptr;
      if (host.main_window_ != nullptr) host.main_window_->SetBusy(false);
    }
  } done{*this};
  RunOperationApart(view, work, clock_);
}

void TWin32Host::RequestQuit() {
  ::PostQuitMessage(0);
}

void TWin32Host::RunMessageLoop() {
  while (!quit_) {
    MSG message{};
    const BOOL taken = ::GetMessageA(&message, nullptr, 0, 0);
    if (taken == -1) RaiseLastWin32Error("GetMessageA");
    if (taken == 0) {
      quit_ = true;
      break;
    }
    DispatchOne(message);
    RaiseKeptFailure();
  }
  RaiseKeptFailure();
}

void TWin32Host::RaiseKeptFailure() {
  if (!kept_failure_) return;
  std::exception_ptr failure = kept_failure_;
  kept_failure_ = nullptr;
  std::rethrow_exception(failure);
}

void TWin32Host::CreateApplicationWindow(const std::string& title) {
  WNDCLASSEXA window_class{};
  window_class.cbSize = sizeof window_class;
  window_class.lpfnWndProc = ObjectWindowProcedure<TWin32Host, &TWin32Host::application_window_,
                                                   &TWin32Host::GuardedApplicationMessage>;
  window_class.hInstance = instance_;
  window_class.hIcon = ::LoadIconA(instance_, "MAINICON");
  if (window_class.hIcon == nullptr)
    window_class.hIcon = ::LoadIconA(nullptr, reinterpret_cast<LPCSTR>(IDI_APPLICATION));
  window_class.hCursor = ::LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
  window_class.lpszClassName = kApplicationClassName;
  if (::RegisterClassExA(&window_class) == 0 && ::GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
    RaiseLastWin32Error("RegisterClassExA");
  }
  // No size of its own: all that shows of it is the taskbar entry.
  if (::CreateWindowExA(0, kApplicationClassName, title.c_str(), kApplicationStyle,
                        ::GetSystemMetrics(SM_CXSCREEN) / 2, ::GetSystemMetrics(SM_CYSCREEN) / 2, 0, 0,
                        nullptr, nullptr, instance_, this) == nullptr) {
    RaiseLastWin32Error("CreateWindowExA");
  }
  // The taskbar entry's menu.
  KeepOnlyInSystemMenu(application_window_, {SC_RESTORE, SC_MINIMIZE, SC_CLOSE});
}

void TWin32Host::CreateMainWindow(TProgram& program) {
  program_ = &program;
  if (application_window_ == nullptr) CreateApplicationWindow(program.Application().Title());
  main_window_ = std::make_unique<TWin32MainWindow>(*this, program, instance_, application_window_);
}

void TWin32Host::ShowApplicationWindow(bool minimized) {
  if (minimized) {
    ::ShowWindow(application_window_, SW_SHOWMINNOACTIVE);
    return;
  }
  ::SetWindowPos(application_window_, nullptr, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
}

void TWin32Host::ShowMainWindow() {
  const TWindowState state = WindowStateOfShowCode(LauncherShowCode());
  ShowApplicationWindow(state == TWindowState::kMinimized);
  // A minimized start shows the main window when the user first restores the program.
  if (state == TWindowState::kMinimized) return;
  main_window_->Show(state);
}

void TWin32Host::DestroyMainWindow() {
  main_window_.reset();
}

void TWin32Host::FocusControl(TControlId control) {
  if (main_window_ != nullptr) main_window_->Focus(control);
}

void TWin32Host::ActivateMainWindow() {
  if (main_window_ == nullptr || !main_window_->Shown()) return;
  const HWND main = main_window_->Handle();
  if (::IsWindowVisible(main) && ::IsWindowEnabled(main) && ::GetActiveWindow() != main) {
    ::SetActiveWindow(main);
  }
}

LRESULT TWin32Host::GuardedApplicationMessage(UINT message, WPARAM wparam, LPARAM lparam) {
  return Guarded([&] { return ApplicationMessage(message, wparam, lparam); });
}

LRESULT TWin32Host::ApplicationMessage(UINT message, WPARAM wparam, LPARAM lparam) {
  const HWND window = application_window_;
  switch (message) {
    case WM_SYSCOMMAND:
      return OnApplicationSystemCommand(wparam, lparam);
    case WM_CLOSE:
      return OnApplicationClose();
    case WM_ACTIVATE:
      if (LOWORD(wparam) != WA_INACTIVE && HIWORD(wparam) == 0)
        ::PostMessageA(window, kActivateMainWindow, 0, 0);
      return 0;
    case kActivateMainWindow:
      ActivateMainWindow();
      return 0;
    case WM_GETMINMAXINFO:
      // The window has no size, and must keep none.
      reinterpret_cast<MINMAXINFO*>(lparam)->ptMinTrackSize = POINT{0, 0};
      return 0;
    case WM_QUERYENDSESSION:
      return TRUE;
    case WM_ENDSESSION:
      return OnEndSession(wparam);
    default:
      return ::DefWindowProcA(window, message, wparam, lparam);
  }
}

LRESULT TWin32Host::OnApplicationSystemCommand(WPARAM wparam, LPARAM lparam) {
  const LRESULT result = ::DefWindowProcA(application_window_, WM_SYSCOMMAND, wparam, lparam);
  // The first restore after a minimized start is the main window's first showing.
  if ((wparam & 0xFFF0) == SC_RESTORE && main_window_ != nullptr && !main_window_->Shown()) {
    main_window_->Show(TWindowState::kNormal);
  }
  return result;
}

// Close on the taskbar entry's menu asks the main window to close.
LRESULT TWin32Host::OnApplicationClose() {
  if (main_window_ != nullptr) ::SendMessageA(main_window_->Handle(), WM_CLOSE, 0, 0);
  return 0;
}

// Windows shuts down or logs the user off: the program agreed, and ends without saving.
LRESULT TWin32Host::OnEndSession(WPARAM ending) {
  if (ending) quit_ = true;
  return 0;
}
