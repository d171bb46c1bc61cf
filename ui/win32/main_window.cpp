#include "ui/win32/main_window.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "ui/out_of_resources.h"
#include "ui/win32/win32_error.h"
#include "ui/win32/win32_host.h"
#include "ui/win32/window_object.h"

namespace {

// Posted by a push button to itself when it got the focus.
constexpr UINT kShowFocusedAsDefault = WM_APP + 1;

// The room from one level of a tree to the next, and between a folder picture and its name.
constexpr int kIndentPerLevel = 8;
constexpr int kPictureGap = 4;

DWORD StyleOf(TControlKind kind) {
  switch (kind) {
    case TControlKind::kLabel:
      return WS_CHILD | WS_VISIBLE | WS_GROUP | SS_LEFT | SS_NOPREFIX;
    case TControlKind::kButton:
      return WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON;
    case TControlKind::kDirectoryTree:
      return WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | LBS_OWNERDRAWFIXED | LBS_NOTIFY |
             LBS_NOINTEGRALHEIGHT;
    case TControlKind::kListBox:
      return WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT;
  }
  return WS_CHILD;
}

const char* ClassOf(TControlKind kind) {
  switch (kind) {
    case TControlKind::kLabel:
      return "STATIC";
    case TControlKind::kButton:
      return "BUTTON";
    case TControlKind::kDirectoryTree:
    case TControlKind::kListBox:
      break;
  }
  return "LISTBOX";
}

constexpr DWORD kWindowStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
// A dialog frame, and so no icon in the title bar.
constexpr DWORD kWindowExStyle = WS_EX_DLGMODALFRAME;

HFONT CreateFontOf(const TFontDescription& font, int pixels_per_inch) {
  const HFONT created =
      ::CreateFontA(-ScaledFontHeight(font.character_height, pixels_per_inch), 0, 0, 0, FW_NORMAL, FALSE,
                    FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                    DEFAULT_PITCH | FF_DONTCARE, font.face);
  if (created == nullptr) RaiseLastWin32Error("CreateFontA");
  return created;
}

// The screen's DC for measuring, released however the measuring ends.
class TScreenDc {
 public:
  TScreenDc() : dc_(::GetDC(nullptr)) {
    if (dc_ == nullptr) RaiseLastWin32Error("GetDC");
  }
  TScreenDc(const TScreenDc&) = delete;
  TScreenDc& operator=(const TScreenDc&) = delete;
  ~TScreenDc() { ::ReleaseDC(nullptr, dc_); }
  HDC Get() const { return dc_; }

 private:
  HDC dc_;
};

}  // namespace

int WindowTextHeight(HFONT window_font) {
  const TScreenDc screen;
  if (::GetDeviceCaps(screen.Get(), LOGPIXELSY) == kMainWindow.design_pixels_per_inch)
    return kMainWindow.design_text_height;
  int text_height = kMainWindow.design_text_height;
  const HGDIOBJ before = ::SelectObject(screen.Get(), window_font);
  TEXTMETRICA metrics{};
  if (::GetTextMetricsA(screen.Get(), &metrics)) text_height = metrics.tmHeight;
  ::SelectObject(screen.Get(), before);
  return text_height;
}

namespace {

void RegisterMainWindowClass(HINSTANCE instance, WNDPROC procedure) {
  WNDCLASSEXA window_class{};
  window_class.cbSize = sizeof window_class;
  window_class.style = CS_DBLCLKS;
  window_class.lpfnWndProc = procedure;
  window_class.hInstance = instance;
  window_class.hCursor = ::LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
  window_class.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1));
  window_class.lpszClassName = TWin32MainWindow::kClassName;
  if (::RegisterClassExA(&window_class) == 0 && ::GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
    RaiseLastWin32Error("RegisterClassExA");
  }
}

}  // namespace

void KeepOnlyInSystemMenu(HWND window, std::initializer_list<UINT> commands) {
  const HMENU menu = ::GetSystemMenu(window, FALSE);
  if (menu == nullptr) return;
  // Every other command goes (Wine adds one of its own), and with them the separators that no
  // longer separate anything.
  for (int i = ::GetMenuItemCount(menu) - 1; i >= 0; --i) {
    const UINT command = ::GetMenuItemID(menu, i);
    const bool kept = std::find(commands.begin(), commands.end(), command & 0xFFF0) != commands.end();
    if (command != 0 && !kept) ::DeleteMenu(menu, i, MF_BYPOSITION);
  }
  for (int i = ::GetMenuItemCount(menu) - 1; i >= 0; --i) {
    const int count = ::GetMenuItemCount(menu);
    const bool separator = ::GetMenuItemID(menu, i) == 0;
    const bool after_separator = i + 1 < count && ::GetMenuItemID(menu, i + 1) == 0;
    if (separator && (i == 0 || i + 1 == count || after_separator)) ::DeleteMenu(menu, i, MF_BYPOSITION);
  }
}

LRESULT CALLBACK PushButtonProcedure(HWND button, UINT message, WPARAM wparam, LPARAM lparam) {
  return WindowObject<TWin32MainWindow>(button)->PushButtonMessage(button, message, wparam, lparam);
}

LRESULT CALLBACK DirectoryTreeProcedure(HWND tree, UINT message, WPARAM wparam, LPARAM lparam) {
  return WindowObject<TWin32MainWindow>(tree)->DirectoryTreeMessage(tree, message, wparam, lparam);
}

TWin32MainWindow::TWin32MainWindow(TWin32Host& host, TProgram& program, HINSTANCE instance, HWND owner)
    : host_(host), program_(program), form_(program.Form1()) {
  RegisterMainWindowClass(
      instance,
      ObjectWindowProcedure<TWin32MainWindow, &TWin32MainWindow::window_, &TWin32MainWindow::GuardedMessage>);
  try {
    CreateFonts();
    RECT frame{0, 0, layout_.client_width, layout_.client_height};
    ::AdjustWindowRectEx(&frame, kWindowStyle, FALSE, kWindowExStyle);
    if (::CreateWindowExA(kWindowExStyle, kClassName, form_.Caption(), kWindowStyle, 0, 0,
                          frame.right - frame.left, frame.bottom - frame.top, owner, nullptr, instance,
                          this) == nullptr) {
      RaiseLastWin32Error("CreateWindowExA");
    }
    CreateControls(instance);
    ArrangeTabOrder();
    ReduceSystemMenu();
    ConnectModels();
    FillTree(TControlId::kDirectoryListBox1);
    FillTree(TControlId::kDirectoryListBox2);
  } catch (...) {
    Release();
    throw;
  }
}

TWin32MainWindow::~TWin32MainWindow() {
  Release();
}

void TWin32MainWindow::Release() noexcept {
  DisconnectModels();
  if (window_ != nullptr) {
    // Nothing of the program runs while the window goes.
    ForgetWindowObject(window_);
    // First, so that it lets go of the list it watches before the list gets its procedure back.
    if (list_tool_tip_ != nullptr) ::DestroyWindow(list_tool_tip_);
    for (std::size_t i = 0; i < kControls.size(); ++i) {
      if (controls_[i] == nullptr) continue;
      if (kControls[i].kind == TControlKind::kButton && push_button_procedure_ != nullptr) {
        ::SetWindowLongPtrA(controls_[i], GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(push_button_procedure_));
      }
      if (kControls[i].kind == TControlKind::kDirectoryTree && directory_tree_procedure_ != nullptr) {
        ::SetWindowLongPtrA(controls_[i], GWLP_WNDPROC,
                            reinterpret_cast<LONG_PTR>(directory_tree_procedure_));
      }
      if (kControls[i].kind == TControlKind::kListBox && list_box_procedure_ != nullptr)
        ::SetWindowLongPtrA(controls_[i], GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(list_box_procedure_));
    }
    ::ShowWindow(window_, SW_HIDE);
    ::DestroyWindow(window_);
    window_ = nullptr;
    controls_ = {};
    list_tool_tip_ = nullptr;
  }
  if (window_font_ != nullptr) ::DeleteObject(window_font_);
  if (label_font_ != nullptr) ::DeleteObject(label_font_);
  window_font_ = label_font_ = nullptr;
}

void TWin32MainWindow::CreateFonts() {
  const TScreenDc screen;
  const int pixels_per_inch = ::GetDeviceCaps(screen.Get(), LOGPIXELSY);
  window_font_ = CreateFontOf(kWindowFont, pixels_per_inch);
  label_font_ = CreateFontOf(kLabelFont, pixels_per_inch);
  layout_ = ScaledLayout(WindowTextHeight(window_font_));
}

HWND TWin32MainWindow::CreateControl(std::size_t index, HINSTANCE instance) {
  const TControlRow& row = kControls[index];
  const TRect& bounds = layout_.controls[index];
  const DWORD ex_style =
      row.kind == TControlKind::kDirectoryTree || row.kind == TControlKind::kListBox ? WS_EX_CLIENTEDGE : 0;
  const HWND control = ::CreateWindowExA(
      ex_style, ClassOf(row.kind), row.text, StyleOf(row.kind), bounds.left, bounds.top, bounds.width,
      bounds.height, window_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kFirstControlId + index)),
      instance, nullptr);
  if (control == nullptr) RaiseLastWin32Error("CreateWindowExA");
  const HFONT font = row.font == TFontRole::kLabelFont ? label_font_ : window_font_;
  ::SendMessageA(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  return control;
}

void TWin32MainWindow::CreateControls(HINSTANCE instance) {
  for (std::size_t i = 0; i < kControls.size(); ++i) {
    const HWND control = CreateControl(i, instance);
    controls_[i] = control;
    switch (kControls[i].kind) {
      case TControlKind::kLabel: {
        // A label is as large as its text.
        const TScreenDc screen;
        const HGDIOBJ before = ::SelectObject(screen.Get(), label_font_);
        const std::string text = kControls[i].text;
        SIZE size{};
        ::GetTextExtentPoint32A(screen.Get(), text.c_str(), static_cast<int>(text.size()), &size);
        ::SelectObject(screen.Get(), before);
        ::SetWindowPos(control, nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        break;
      }
      case TControlKind::kButton:
        // The focused button wears the default frame, so that Enter on it presses it.
        KeepWindowObject(control, this);
        push_button_procedure_ = reinterpret_cast<WNDPROC>(
            ::SetWindowLongPtrA(control, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(PushButtonProcedure)));
        break;
      case TControlKind::kDirectoryTree:
        // For the menu key, which the system turns into a request for the context menu on
        // Windows but not under Wine.
        KeepWindowObject(control, this);
        directory_tree_procedure_ = reinterpret_cast<WNDPROC>(
            ::SetWindowLongPtrA(control, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(DirectoryTreeProcedure)));
        [[fallthrough]];
      case TControlKind::kListBox:
        if (kControls[i].kind == TControlKind::kListBox) {
          // The menu key, as for the trees.
          KeepWindowObject(control, this);
          list_box_procedure_ = reinterpret_cast<WNDPROC>(
              ::SetWindowLongPtrA(control, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(DirectoryTreeProcedure)));
        }
        ::SendMessageA(control, LB_SETITEMHEIGHT, 0, MAKELPARAM(layout_.row_heights[i], 0));
        break;
    }
  }
  CreateListToolTip(instance);
}

// The source list's note, shown when the mouse rests on the list. The tooltip window belongs to
// the main window and goes with it.
void TWin32MainWindow::CreateListToolTip(HINSTANCE instance) {
  INITCOMMONCONTROLSEX classes{sizeof(classes), ICC_WIN95_CLASSES};
  if (!::InitCommonControlsEx(&classes)) RaiseLastWin32Error("InitCommonControlsEx");
  list_tool_tip_ =
      ::CreateWindowExA(0, TOOLTIPS_CLASSA, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, CW_USEDEFAULT,
                        CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, window_, nullptr, instance, nullptr);
  if (list_tool_tip_ == nullptr) RaiseLastWin32Error("CreateWindowExA");
  TOOLINFOA tool = ListTool();
  if (!::SendMessageA(list_tool_tip_, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&tool)))
    RaiseLastWin32Error("TTM_ADDTOOL");
}

// The common controls of version 5, which the program uses, know the tool's older size only.
TOOLINFOA TWin32MainWindow::ListTool() {
  TOOLINFOA tool{};
  tool.cbSize = TTTOOLINFOA_V2_SIZE;
  tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
  tool.hwnd = window_;
  tool.uId = reinterpret_cast<UINT_PTR>(ControlHandle(TControlId::kListBox1));
  // Asked for each time the tip is about to show (OnNotify); an empty text shows none.
  tool.lpszText = LPSTR_TEXTCALLBACKA;
  return tool;
}

LRESULT TWin32MainWindow::OnNotify(NMHDR& header) {
  if (header.hwndFrom != list_tool_tip_ || header.code != TTN_GETDISPINFOA)
    return ::DefWindowProcA(window_, WM_NOTIFY, header.idFrom, reinterpret_cast<LPARAM>(&header));
  auto& info = reinterpret_cast<NMTTDISPINFOA&>(header);
  list_tool_tip_text_ = form_.SourceList.ToolTip();
  info.lpszText = const_cast<char*>(list_tool_tip_text_.c_str());
  return 0;
}

// The dialog manager moves the focus along the windows' order, so the controls that take the
// focus stand in their tab order, the first of them opening the one group that the arrow keys
// move through, and the labels come last, in a group of their own.
void TWin32MainWindow::ArrangeTabOrder() {
  std::array<std::size_t, kControls.size()> order{};
  std::size_t count = 0;
  for (int position = 0; position < static_cast<int>(kControls.size()); ++position) {
    for (std::size_t i = 0; i < kControls.size(); ++i) {
      if (kControls[i].tab_order == position) order[count++] = i;
    }
  }
  for (std::size_t i = 0; i < kControls.size(); ++i) {
    if (kControls[i].tab_order == kNoTabStop) order[count++] = i;
  }
  HWND previous = HWND_TOP;
  for (std::size_t k = 0; k < count; ++k) {
    const HWND control = controls_[order[k]];
    ::SetWindowPos(control, previous, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    previous = control;
  }
  const HWND first = controls_[order[0]];
  ::SetWindowLongPtrA(first, GWL_STYLE, ::GetWindowLongPtrA(first, GWL_STYLE) | WS_GROUP);
}

void TWin32MainWindow::ReduceSystemMenu() {
  KeepOnlyInSystemMenu(window_, {SC_MOVE, SC_CLOSE});
}

void TWin32MainWindow::ConnectModels() {
  for (const auto id : {TControlId::kDirectoryListBox1, TControlId::kDirectoryListBox2}) {
    TDirectoryListBox& tree = *TreeOf(id);
    tree.OnEntriesChanged = [this, id] { FillTree(id); };
    tree.OnSelectionChanged = [this, id] { SelectInTree(id); };
  }
  form_.ListBox1.OnLinesCleared = [this] {
    ::SendMessageA(ControlHandle(TControlId::kListBox1), LB_RESETCONTENT, 0, 0);
  };
  form_.ListBox1.OnLineAdded = [this](std::size_t index) { AddLine(index); };
  form_.ListBox1.OnSelectionChanged = [this] { SelectLine(); };
  form_.ListBox1.OnUpdateBegun = [this] { BeginLines(); };
  form_.ListBox1.OnUpdateEnded = [this] { EndLines(); };
}

void TWin32MainWindow::DisconnectModels() {
  for (const auto id : {TControlId::kDirectoryListBox1, TControlId::kDirectoryListBox2}) {
    TDirectoryListBox& tree = *TreeOf(id);
    tree.OnEntriesChanged = nullptr;
    tree.OnSelectionChanged = nullptr;
  }
  form_.ListBox1.OnLinesCleared = nullptr;
  form_.ListBox1.OnLineAdded = nullptr;
  form_.ListBox1.OnSelectionChanged = nullptr;
  form_.ListBox1.OnUpdateBegun = nullptr;
  form_.ListBox1.OnUpdateEnded = nullptr;
}

TDirectoryListBox* TWin32MainWindow::TreeOf(TControlId id) {
  if (id == TControlId::kDirectoryListBox1) return &form_.DirectoryListBox1;
  if (id == TControlId::kDirectoryListBox2) return &form_.DirectoryListBox2;
  return nullptr;
}

TDirectoryListBox* TWin32MainWindow::TreeOfWindow(HWND control) {
  for (const auto id : {TControlId::kDirectoryListBox1, TControlId::kDirectoryListBox2}) {
    if (control == ControlHandle(id)) return TreeOf(id);
  }
  return nullptr;
}

const TControlRow* TWin32MainWindow::RowOfId(int id) const {
  const int index = id - kFirstControlId;
  if (index < 0 || index >= static_cast<int>(kControls.size())) return nullptr;
  return &kControls[static_cast<std::size_t>(index)];
}

void TWin32MainWindow::FillTree(TControlId id) {
  const HWND box = ControlHandle(id);
  const TDirectoryListBox& tree = *TreeOf(id);
  ::SendMessageA(box, WM_SETREDRAW, FALSE, 0);
  ::SendMessageA(box, LB_RESETCONTENT, 0, 0);
  // The rows carry no text: each one draws the model's entry of its own index.
  for (std::size_t i = 0; i < tree.Entries().size(); ++i) {
    const LRESULT added = ::SendMessageA(box, LB_ADDSTRING, 0, static_cast<LPARAM>(i));
    if (added == LB_ERR || added == LB_ERRSPACE) {
      ::SendMessageA(box, WM_SETREDRAW, TRUE, 0);
      throw EOutOfResources(kLineNotInserted);
    }
  }
  ::SendMessageA(box, LB_SETCURSEL, tree.Selected(), 0);
  ::SendMessageA(box, WM_SETREDRAW, TRUE, 0);
  ::InvalidateRect(box, nullptr, TRUE);
  // Drawn now rather than when the handler is done: the source tree's change goes on to list its
  // folder, and the user sees where the tree went while the list fills.
  ::UpdateWindow(box);
}

void TWin32MainWindow::SelectInTree(TControlId id) {
  ::SendMessageA(ControlHandle(id), LB_SETCURSEL, TreeOf(id)->Selected(), 0);
}

// A fill of many lines neither redraws the box for each line nor lets it grow its storage line by
// line: it is drawn once at the end, and its storage is reserved in steps that double.
void TWin32MainWindow::BeginLines() {
  const HWND box = ControlHandle(TControlId::kListBox1);
  ::SendMessageA(box, WM_SETREDRAW, FALSE, 0);
  lines_reserved_ = 0;
}

void TWin32MainWindow::EndLines() {
  const HWND box = ControlHandle(TControlId::kListBox1);
  ::SendMessageA(box, WM_SETREDRAW, TRUE, 0);
  ::InvalidateRect(box, nullptr, TRUE);
}

void TWin32MainWindow::AddLine(std::size_t index) {
  const std::string& line = form_.ListBox1.Line(index);
  const HWND box = ControlHandle(TControlId::kListBox1);
  if (form_.ListBox1.Updating() && index >= lines_reserved_) {
    // Only a hint: a box that cannot reserve still tries each line, and refuses it below.
    const std::size_t more = std::max<std::size_t>(256, index);
    ::SendMessageA(box, LB_INITSTORAGE, static_cast<WPARAM>(more),
                   static_cast<LPARAM>(more * (line.size() + 1)));
    lines_reserved_ = index + more;
  }
  const LRESULT added = ::SendMessageA(box, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.c_str()));
  // The model takes the line back.
  if (added == LB_ERR || added == LB_ERRSPACE) throw EOutOfResources(kLineNotInserted);
}

void TWin32MainWindow::SelectLine() {
  const auto selected = form_.ListBox1.Selected();
  ::SendMessageA(ControlHandle(TControlId::kListBox1), LB_SETCURSEL,
                 selected ? static_cast<WPARAM>(*selected) : static_cast<WPARAM>(-1), 0);
}

void TWin32MainWindow::Show(TWindowState state) {
  if (shown_) return;
  shown_ = true;
  RECT frame{};
  ::GetWindowRect(window_, &frame);
  const TPoint place = CenteredPosition(::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN),
                                        frame.right - frame.left, frame.bottom - frame.top);
  ::SetWindowPos(window_, nullptr, place.left, place.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  // Shown and activated by SetWindowPos rather than ShowWindow, whose first call in a process the
  // system may take for the launcher's request; the request was read and applied already.
  if (state == TWindowState::kMaximized) {
    ::ShowWindow(window_, SW_SHOWMAXIMIZED);
  } else {
    ::SetWindowPos(window_, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
  }
  ::SetForegroundWindow(window_);
}

LRESULT TWin32MainWindow::GuardedMessage(UINT message, WPARAM wparam, LPARAM lparam) {
  return host_.Guarded([&] { return Message(message, wparam, lparam); });
}

LRESULT TWin32MainWindow::Message(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_ACTIVATE:
      return OnActivate(wparam);
    case WM_CLOSE:
      return OnClose();
    case WM_COMMAND:
      return OnCommand(wparam, lparam);
    case WM_CONTEXTMENU:
      return OnContextMenu(reinterpret_cast<HWND>(wparam), lparam);
    case WM_NOTIFY:
      return OnNotify(*reinterpret_cast<NMHDR*>(lparam));
    case WM_NEXTDLGCTL:
      return OnNextControl(wparam, lparam);
    case WM_MEASUREITEM:
      return OnMeasureItem(*reinterpret_cast<MEASUREITEMSTRUCT*>(lparam));
    case WM_DRAWITEM:
      return OnDrawItem(*reinterpret_cast<const DRAWITEMSTRUCT*>(lparam));
    case WM_SETCURSOR:
      if (!busy_) return ::DefWindowProcA(window_, message, wparam, lparam);
      ::SetCursor(::LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_WAIT)));
      return TRUE;
    default:
      return ::DefWindowProcA(window_, message, wparam, lparam);
  }
}

LRESULT TWin32MainWindow::OnActivate(WPARAM wparam) {
  if (LOWORD(wparam) == WA_INACTIVE) {
    const HWND focus = ::GetFocus();
    if (focus != nullptr && ::IsChild(window_, focus)) saved_focus_ = focus;
    return 0;
  }
  // The focus goes back where it was; at the first activation the program gives it.
  if (saved_focus_ != nullptr && ::IsWindow(saved_focus_)) ::SetFocus(saved_focus_);
  program_.MainWindowActivated();
  return 0;
}

LRESULT TWin32MainWindow::OnClose() {
  program_.MainWindowClosed();
  return 0;
}

LRESULT TWin32MainWindow::OnCommand(WPARAM wparam, LPARAM lparam) {
  // An action that reaches a control while an operation runs is not the user's: the window takes
  // no input meanwhile.
  if (busy_) return 0;
  const int id = LOWORD(wparam);
  const int code = HIWORD(wparam);
  // The dialog manager's Enter (OK) and Escape (Cancel) when no control took the key.
  if (lparam == 0) return id == IDOK ? OnEnterKey() : 0;
  const TControlRow* row = RowOfId(id);
  if (row == nullptr) return 0;
  const HWND control = reinterpret_cast<HWND>(lparam);
  switch (row->kind) {
    case TControlKind::kButton:
      if (code == BN_CLICKED) {
        auto& button = static_cast<TButton&>(form_.Control(row->id));
        program_.Dispatch([&] { button.Click(); });
      }
      break;
    case TControlKind::kDirectoryTree: {
      TDirectoryListBox& tree = *TreeOf(row->id);
      const LRESULT selected = ::SendMessageA(control, LB_GETCURSEL, 0, 0);
      if (selected == LB_ERR) break;
      const auto index = static_cast<std::size_t>(selected);
      if (code == LBN_SELCHANGE) program_.Dispatch([&] { tree.Select(index); });
      if (code == LBN_DBLCLK) program_.Dispatch([&] { tree.Open(index); });
      break;
    }
    case TControlKind::kListBox:
      if (code == LBN_SELCHANGE) {
        const LRESULT selected = ::SendMessageA(control, LB_GETCURSEL, 0, 0);
        if (selected != LB_ERR) {
          program_.Dispatch([&] { form_.ListBox1.Select(static_cast<std::size_t>(selected)); });
        }
      }
      break;
    case TControlKind::kLabel:
      break;
  }
  return 0;
}

namespace {

// A menu made for one showing, destroyed however the showing ends.
struct TMenuDeleter {
  void operator()(HMENU menu) const { ::DestroyMenu(menu); }
};
using TPopupMenu = std::unique_ptr<std::remove_pointer_t<HMENU>, TMenuDeleter>;

// A caption's "&" is shown, not taken for the mark of an access key.
std::string MenuText(const std::string& caption) {
  std::string text;
  for (const char c : caption) {
    if (c == '&') text += '&';
    text += c;
  }
  return text;
}

}  // namespace

// A tree's or the list's context menu: a right click on it, the menu key or Shift+F10 while it has the focus
// (the system sends the keys' request with the position -1, -1, and the menu then opens below the
// selected entry). Its entries' commands count from 1, 0 being the system's "none chosen".
LRESULT TWin32MainWindow::OnContextMenu(HWND control, LPARAM lparam) {
  TDirectoryListBox* tree = TreeOfWindow(control);
  const bool list = control == ControlHandle(TControlId::kListBox1);
  if (tree == nullptr && !list)
    return ::DefWindowProcA(window_, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(control), lparam);
  if (busy_) return 0;
  std::vector<TMenuEntry> entries = list ? form_.ListMenu() : form_.TreeMenu.Entries(*tree);
  if (entries.empty()) return 0;
  const TPopupMenu menu(::CreatePopupMenu());
  if (!menu) RaiseLastWin32Error("CreatePopupMenu");
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const TMenuEntry& entry = entries[i];
    if (entry.begins_group) ::AppendMenuA(menu.get(), MF_SEPARATOR, 0, nullptr);
    std::string text = MenuText(entry.caption);
    if (!entry.shortcut.empty()) text += "\t" + entry.shortcut;
    // A group's heading stands greyed, and choosing it does nothing.
    const UINT flags =
        MF_STRING | (entry.checked ? MF_CHECKED : MF_UNCHECKED) | (entry.heading ? MF_GRAYED | MF_DISABLED : 0);
    if (!::AppendMenuA(menu.get(), flags, i + 1, text.c_str())) RaiseLastWin32Error("AppendMenuA");
  }
  POINT at{static_cast<short>(LOWORD(lparam)), static_cast<short>(HIWORD(lparam))};
  if (lparam == -1) {
    RECT row{};
    const LRESULT selected = ::SendMessageA(control, LB_GETCURSEL, 0, 0);
    if (selected == LB_ERR || ::SendMessageA(control, LB_GETITEMRECT, static_cast<WPARAM>(selected),
                                             reinterpret_cast<LPARAM>(&row)) == LB_ERR) {
      row = RECT{};
    }
    RECT client{};
    ::GetClientRect(control, &client);
    at = POINT{row.left + 16, std::clamp<LONG>(row.bottom, client.top, client.bottom)};
    ::ClientToScreen(control, &at);
  }
  const UINT chosen = static_cast<UINT>(::TrackPopupMenu(
      menu.get(), TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_NONOTIFY, at.x, at.y, 0, window_, nullptr));
  if (chosen == 0 || chosen > entries.size() || !entries[chosen - 1].choose) return 0;
  program_.Dispatch([&] { entries[chosen - 1].choose(); });
  return 0;
}

// Enter on a control that wears no default frame: a push button (whose frame was not put on yet)
// is pressed, a tree opens its selected entry; no button is the window's default, so nothing else
// happens.
LRESULT TWin32MainWindow::OnEnterKey() {
  const HWND focus = ::GetFocus();
  for (const auto& row : kControls) {
    if (row.kind == TControlKind::kButton && focus == ControlHandle(row.id)) {
      auto& button = static_cast<TButton&>(form_.Control(row.id));
      program_.Dispatch([&] { button.Click(); });
    }
  }
  for (const auto id : {TControlId::kDirectoryListBox1, TControlId::kDirectoryListBox2}) {
    if (focus == ControlHandle(id)) {
      TDirectoryListBox& tree = *TreeOf(id);
      program_.Dispatch([&] { tree.OpenSelected(); });
    }
  }
  return 0;
}

// Sent by the dialog manager for the arrow keys on a push button (lparam true: to that control),
// and for Tab in a dialog (to the next or, with wparam true, the previous control).
LRESULT TWin32MainWindow::OnNextControl(WPARAM wparam, LPARAM lparam) {
  const HWND target = LOWORD(lparam) != 0 ? reinterpret_cast<HWND>(wparam)
                                          : ::GetNextDlgTabItem(window_, ::GetFocus(), wparam != 0);
  if (target != nullptr && ::IsChild(window_, target)) ::SetFocus(target);
  return 0;
}

LRESULT TWin32MainWindow::OnMeasureItem(MEASUREITEMSTRUCT& item) {
  if (item.CtlType != ODT_LISTBOX) return FALSE;
  const int index = static_cast<int>(item.CtlID) - kFirstControlId;
  if (index < 0 || index >= static_cast<int>(kControls.size())) return FALSE;
  item.itemHeight = static_cast<UINT>(layout_.row_heights[static_cast<std::size_t>(index)]);
  return TRUE;
}

LRESULT TWin32MainWindow::OnDrawItem(const DRAWITEMSTRUCT& item) {
  const TControlRow* row = RowOfId(static_cast<int>(item.CtlID));
  if (item.CtlType != ODT_LISTBOX || row == nullptr || row->kind != TControlKind::kDirectoryTree)
    return FALSE;
  const TDirectoryListBox& tree = *TreeOf(row->id);
  const HDC dc = item.hDC;
  const RECT& area = item.rcItem;
  ::FillRect(dc, &area, ::GetSysColorBrush(COLOR_WINDOW));
  if (item.itemID == static_cast<UINT>(-1) || item.itemID >= tree.Entries().size()) return TRUE;

  const TDirectoryEntry& entry = tree.Entries()[item.itemID];
  const int left = area.left + 2 + entry.level * kIndentPerLevel;
  const int height = area.bottom - area.top;
  pictures_.Draw(dc, entry.picture, left, area.top + (height - kFolderPictureHeight) / 2);

  const std::string name = tree.DisplayName(item.itemID);
  const HGDIOBJ before = ::SelectObject(dc, window_font_);
  SIZE size{};
  ::GetTextExtentPoint32A(dc, name.c_str(), static_cast<int>(name.size()), &size);
  RECT text{left + kFolderPictureWidth + kPictureGap - 2, area.top,
            left + kFolderPictureWidth + kPictureGap + size.cx + 2, area.bottom};
  const bool selected = (item.itemState & ODS_SELECTED) != 0;
  if (selected) ::FillRect(dc, &text, ::GetSysColorBrush(COLOR_HIGHLIGHT));
  ::SetBkMode(dc, TRANSPARENT);
  ::SetTextColor(dc, ::GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
  RECT inside = text;
  inside.left += 2;
  ::DrawTextA(dc, name.c_str(), static_cast<int>(name.size()), &inside,
              DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_NOCLIP);
  if ((item.itemState & ODS_FOCUS) != 0) ::DrawFocusRect(dc, &text);
  ::SelectObject(dc, before);
  return TRUE;
}

// The push button that has the focus wears the default frame, as in a dialog, and Enter presses it.
// The frame is put on once the focus has settled: the dialog manager, when it moves the focus with
// Tab, takes every default frame off afterwards.
LRESULT TWin32MainWindow::PushButtonMessage(HWND button, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_SETFOCUS:
      ::PostMessageA(button, kShowFocusedAsDefault, 0, 0);
      break;
    case WM_KILLFOCUS:
      ::SendMessageA(button, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
      break;
    case kShowFocusedAsDefault:
      if (::GetFocus() == button) ::SendMessageA(button, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
      return 0;
    default:
      break;
  }
  return ::CallWindowProcA(push_button_procedure_, button, message, wparam, lparam);
}

// The menu key asks for the tree's (or the list's) context menu when it is let go, as the system
// does it, and is not handed on, so that the system does not ask a second time.
LRESULT TWin32MainWindow::DirectoryTreeMessage(HWND tree, UINT message, WPARAM wparam, LPARAM lparam) {
  if (wparam == VK_APPS && (message == WM_KEYDOWN || message == WM_KEYUP)) {
    if (message == WM_KEYUP) ::SendMessageA(window_, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(tree), -1);
    return 0;
  }
  const WNDPROC original =
      tree == ControlHandle(TControlId::kListBox1) ? list_box_procedure_ : directory_tree_procedure_;
  return ::CallWindowProcA(original, tree, message, wparam, lparam);
}
