/*
 * Runs the Windows side of a long operation that goes on in another thread. BeginOperation
 * disables the main window; HandleMessagesForAWhile then waits up to 50 ms for a message and pumps
 * the queue, dropping input not aimed at the progress window. ShowProgress creates, updates or
 * destroys the TProgressWindow, and EndOperation re-enables the owner, restores activation and
 * focus, and reposts any WM_QUIT taken off the queue meanwhile. TProgressWindow scales its frame
 * and children by the font's text height, draws its bar from permille_ and calls the cancel
 * callback for the Cancel button and the close box.
 */
#include "ui/win32/operation_window.h"

#include <memory>

#include "platform/win32/program_text.h"
#include "ui/control_table.h"
#include "ui/win32/main_window.h"
#include "ui/win32/win32_error.h"
#include "ui/win32/window_object.h"

namespace {

// How long the window's thread waits for the operation before it looks at its progress again.
constexpr DWORD kPollMilliseconds = 50;

constexpr DWORD kWindowStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
constexpr DWORD kWindowExStyle = WS_EX_DLGMODALFRAME;
// The client area at the design resolution, in the units of the main window's table.
constexpr int kClientWidth = 320;
constexpr int kClientHeight = 112;

// Keyboard messages, client and non-client mouse messages, and BM_CLICK count as input:
// HandleWaitingMessages drops these unless they go to the progress window.
bool IsInput(UINT message) {
  return (message >= WM_KEYFIRST && message <= WM_KEYLAST) ||
         (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST) ||
         (message >= WM_NCMOUSEMOVE && message <= WM_NCXBUTTONDBLCLK) || message == BM_CLICK;
}

void RegisterProgressWindowClass(HINSTANCE instance, WNDPROC procedure) {
  WNDCLASSEXA window_class{};
  window_class.cbSize = sizeof window_class;
  window_class.lpfnWndProc = procedure;
  window_class.hInstance = instance;
  window_class.hCursor = ::LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
  window_class.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1));
  window_class.lpszClassName = TProgressWindow::kClassName;
  // A progress window is built for each operation, so registering the class again is expected and
  // only other failures raise.
  if (::RegisterClassExA(&window_class) == 0 && ::GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
    RaiseLastWin32Error("RegisterClassExA");
  }
}

}  // namespace

TProgressWindow::TProgressWindow(HINSTANCE instance, HWND owner, HFONT font, const std::string& caption)
    : owner_(owner) {
  RegisterProgressWindowClass(
      instance, ObjectWindowProcedure<TProgressWindow, &TProgressWindow::window_, &TProgressWindow::Message>);
  // Every place and size grows with the text height, as the main window's do.
  const int text_height = WindowTextHeight(font);
  // Each design value grows by text_height over the table's design height: at a text height twice
  // the design one, 320 becomes 640.
  const auto scaled = [&](int design) {
    return MulDivRounded(design, text_height, kMainWindow.design_text_height);
  };
  // The scaled client size is grown to a frame with the window's own styles, so the client area
  // keeps that size; the position is set later by Show.
  RECT frame{0, 0, scaled(kClientWidth), scaled(kClientHeight)};
  ::AdjustWindowRectEx(&frame, kWindowStyle, FALSE, kWindowExStyle);
  // window_ is read right after this call, so it must already be set when CreateWindowExA returns;
  // the procedure template is given this member and `this` comes as the creation parameter.
  if (::CreateWindowExA(kWindowExStyle, kClassName, caption.c_str(), kWindowStyle, 0, 0,
                        frame.right - frame.left, frame.bottom - frame.top, owner, nullptr, instance,
                        this) == nullptr) {
    RaiseLastWin32Error("CreateWindowExA");
  }
  // The caption in the program's text, as the error boxes show it.
  ::SetWindowTextW(window_, platform::win32::WideFromProgramText(caption, ::GetACP()).c_str());
  struct Child {
    const char* class_name;
    const char* text;
    DWORD style;
    int id;
    // right and bottom hold width and height here, which is what CreateWindowExA takes after
    // scaling.
    RECT place;  // left, top, width, height
  };
  const Child children[] = {
      {"STATIC", "", WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX, kStatusId, {12, 10, 296, 16}},
      {"STATIC",
       "",
       WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX | SS_PATHELLIPSIS,
       kNameId,
       {12, 30, 296, 16}},
      {"STATIC", "", WS_CHILD | WS_VISIBLE | SS_OWNERDRAW, kBarId, {12, 52, 296, 18}},
      {"BUTTON",
       "Cancel",
       WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON,
       IDCANCEL,
       {122, 80, 75, 25}},
  };
  for (const auto& child : children) {
    const HWND control =
        ::CreateWindowExA(0, child.class_name, child.text, child.style, scaled(child.place.left),
                          scaled(child.place.top), scaled(child.place.right), scaled(child.place.bottom), window_,
                          reinterpret_cast<HMENU>(static_cast<INT_PTR>(child.id)), instance, nullptr);
    // A throwing constructor gets no destructor call, so the window is destroyed here before
    // raising.
    if (control == nullptr) {
      ::DestroyWindow(window_);
      RaiseLastWin32Error("CreateWindowExA");
    }
    ::SendMessageA(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  }
  // Only the move and the close are left on the system menu.
  const HMENU menu = ::GetSystemMenu(window_, FALSE);
  // GetSystemMenu may give no menu, in which case the window keeps its full system menu.
  if (menu != nullptr) {
    for (const UINT command : {SC_RESTORE, SC_SIZE, SC_MINIMIZE, SC_MAXIMIZE})
      ::DeleteMenu(menu, command, MF_BYCOMMAND);
  }
}

TProgressWindow::~TProgressWindow() {
  if (window_ == nullptr) return;
  ForgetWindowObject(window_);
  ::DestroyWindow(window_);
}

void TProgressWindow::Show(const TProgressWindowState& state) {
  // The status is the program's own text ("Writing to disk…"), in UTF-8.
  ::SetWindowTextW(Control(kStatusId), platform::win32::WideFromProgramText(state.status, ::GetACP()).c_str());
  ::SetWindowTextA(Control(kNameId), state.name.c_str());
  ::EnableWindow(::GetDlgItem(window_, IDCANCEL), state.cancelled || !state.cancellable ? FALSE : TRUE);
  // The bar is repainted only on a change, without erasing, since DrawBar fills its whole
  // rectangle.
  if (state.permille != permille_) {
    permille_ = state.permille;
    ::InvalidateRect(Control(kBarId), nullptr, FALSE);
  }
  // Only the first Show places the window: with the owner spanning 100 to 900 and this window 400
  // wide, its left edge goes to (100 + 900 - 400) / 2 = 300.
  if (shown_) return;
  shown_ = true;
  RECT owner{};
  RECT own{};
  ::GetWindowRect(owner_, &owner);
  ::GetWindowRect(window_, &own);
  const int width = own.right - own.left;
  const int height = own.bottom - own.top;
  ::SetWindowPos(window_, HWND_TOP, (owner.left + owner.right - width) / 2,
                 (owner.top + owner.bottom - height) / 2, 0, 0, SWP_NOSIZE | SWP_SHOWWINDOW);
  ::SetFocus(::GetDlgItem(window_, IDCANCEL));
}

void TProgressWindow::DrawBar(const DRAWITEMSTRUCT& item) const {
  RECT area = item.rcItem;
  ::FillRect(item.hDC, &area, ::GetSysColorBrush(COLOR_WINDOW));
  ::DrawEdge(item.hDC, &area, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
  RECT done = area;
  // The filled part is permille_ thousandths of the inner width: 500 of 296 pixels gives 148. The
  // product is taken in long long so it cannot overflow.
  done.right =
      area.left + static_cast<LONG>((area.right - area.left) * static_cast<long long>(permille_) / 1000);
  ::FillRect(item.hDC, &done, ::GetSysColorBrush(COLOR_HIGHLIGHT));
}

LRESULT TProgressWindow::Message(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_COMMAND:
      // Escape reaches here as IDCANCEL through IsDialogMessageA, so it cancels like the button
      // does.
      if (LOWORD(wparam) == IDCANCEL && cancel_) cancel_();
      return 0;
    case WM_CLOSE:
      // Returning 0 instead of calling DefWindowProcA keeps the close box from destroying the
      // window; it only asks to cancel.
      if (cancel_) cancel_();
      return 0;
    case WM_DRAWITEM: {
      const auto& item = *reinterpret_cast<const DRAWITEMSTRUCT*>(lparam);
      // Returning FALSE tells the system this owner-drawn item was not drawn here.
      if (item.CtlID != static_cast<UINT>(kBarId)) return FALSE;
      DrawBar(item);
      return TRUE;
    }
    default:
      return ::DefWindowProcA(window_, message, wparam, lparam);
  }
}

TWin32OperationView::TWin32OperationView(HINSTANCE instance, HWND main_window, HWND wake_window, HFONT font,
                                         std::string caption)
    : instance_(instance),
      main_window_(main_window),
      wake_window_(wake_window),
      font_(font),
      caption_(std::move(caption)) {}

TWin32OperationView::~TWin32OperationView() = default;

void TWin32OperationView::BeginOperation() {
  // The focus is saved so EndOperation can give it back; a mouse capture is released so a drag in
  // progress does not stay with the disabled window.
  focus_ = ::GetFocus();
  if (::GetCapture() != nullptr) ::ReleaseCapture();
  ::EnableWindow(main_window_, FALSE);
  ::SetCursor(::LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_WAIT)));
}

void TWin32OperationView::HandleMessagesForAWhile() {
  ::MsgWaitForMultipleObjects(0, nullptr, FALSE, kPollMilliseconds, QS_ALLINPUT);
  HandleWaitingMessages();
}

void TWin32OperationView::HandleWaitingMessages() {
  MSG message{};
  while (::PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) {
      // Kept for the message loop, which ends once the operation has.
      quit_seen_ = true;
      quit_code_ = message.wParam;
      continue;
    }
    const HWND progress = window_ ? window_->Handle() : nullptr;
    const bool for_progress =
        progress != nullptr && (message.hwnd == progress || ::IsChild(progress, message.hwnd));
    // Clicks and keys meant for the disabled main window are dropped, not deferred, while painting
    // and other messages are still dispatched.
    if (IsInput(message.message) && !for_progress) continue;
    // IsDialogMessageA gives the progress window Tab, Enter and Escape handling.
    if (for_progress && ::IsDialogMessageA(progress, &message)) continue;
    ::TranslateMessage(&message);
    ::DispatchMessageA(&message);
  }
}

void TWin32OperationView::Wake() {
  // From the operation's thread: any message ends the window thread's wait.
  ::PostMessageA(wake_window_, WM_NULL, 0, 0);
}

void TWin32OperationView::ShowProgress(const TProgressWindowState& state,
                                       const std::function<void()>& cancel) {
  // A closed state destroys the progress window; a later open state creates a new one.
  if (!state.open) {
    window_.reset();
    return;
  }
  if (!window_) window_ = std::make_unique<TProgressWindow>(instance_, main_window_, font_, caption_);
  // The cancel callback is replaced on every call, so the window always invokes the latest one.
  window_->OnCancel(cancel);
  window_->Show(state);
}

void TWin32OperationView::EndOperation() {
  // Whatever input is still on its way is dropped like the rest.
  HandleWaitingMessages();
  // The owner is enabled first, so that the system gives the activation back to it.
  ::EnableWindow(main_window_, TRUE);
  window_.reset();
  // The main window is activated again only when it is visible and another window has the
  // activation.
  if (::GetActiveWindow() != main_window_ && ::IsWindowVisible(main_window_)) ::SetActiveWindow(main_window_);
  if (focus_ != nullptr && ::IsWindow(focus_)) ::SetFocus(focus_);
  ::SetCursor(::LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW)));
  // A WM_QUIT swallowed during the operation is posted again so the main message loop still ends
  // with its code.
  if (quit_seen_) ::PostQuitMessage(static_cast<int>(quit_code_));
}
