#pragma once

#include <windows.h>
// After <windows.h>, which it needs.
#include <commctrl.h>

#include <array>
#include <cstddef>
#include <initializer_list>
#include <string>

#include "ui/control_table.h"
#include "ui/project1.h"
#include "ui/win32/folder_pictures.h"
#include "ui/window_layout.h"

class TWin32Host;

// Takes every command but the given ones (SC_ codes) off a window's system menu.
void KeepOnlyInSystemMenu(HWND window, std::initializer_list<UINT> commands);

// The main window Form1 as a Win32 window over the form's models: the controls of the control
// table as BUTTON, STATIC and LISTBOX windows, the directory trees as owner-drawn list boxes. It
// keeps its state on the window (GWLP_USERDATA), draws what the models say and forwards every
// user action to them through the program's guard.
// The text height of the window font on this screen, by which the program's windows scale: the
// table's own at the design resolution, whatever the font measures (a substitute for a missing
// design font keeps the windows at their size), and what the font measures elsewhere.
int WindowTextHeight(HFONT window_font);

class TWin32MainWindow {
 public:
  static constexpr const char* kClassName = "TForm1";
  // The first control's ID; the others follow in the order of the control table. No control
  // takes the IDs of OK and Cancel, which the dialog manager sends for Enter and Escape.
  static constexpr int kFirstControlId = 100;

  // Registers the class when it is not yet, creates the window hidden and owned by `owner`, and
  // its controls. Raises EWin32Error when the system refuses any of it.
  TWin32MainWindow(TWin32Host& host, TProgram& program, HINSTANCE instance, HWND owner);
  TWin32MainWindow(const TWin32MainWindow&) = delete;
  TWin32MainWindow& operator=(const TWin32MainWindow&) = delete;
  // Destroys the window and its controls and lets go of the models, raising no event.
  ~TWin32MainWindow();

  HWND Handle() const { return window_; }
  HWND ControlHandle(TControlId id) const { return controls_[static_cast<std::size_t>(id)]; }
  // The tooltip of the list box, which shows the source list's note.
  HWND ListToolTip() const { return list_tool_tip_; }
  const TWindowLayout& Layout() const { return layout_; }

  // Places the window centred on the primary screen, once, and shows and activates it.
  void Show(TWindowState state);
  bool Shown() const { return shown_; }

  void Focus(TControlId id) { ::SetFocus(ControlHandle(id)); }

  // The font of the controls, which the progress window shares.
  HFONT WindowFont() const { return window_font_; }
  // While an operation runs: the busy cursor, and no control's action is forwarded.
  void SetBusy(bool busy) { busy_ = busy; }

 private:
  friend LRESULT CALLBACK PushButtonProcedure(HWND, UINT, WPARAM, LPARAM);
  friend LRESULT CALLBACK DirectoryTreeProcedure(HWND, UINT, WPARAM, LPARAM);

  void Release() noexcept;
  void CreateFonts();
  void CreateControls(HINSTANCE instance);
  HWND CreateControl(std::size_t index, HINSTANCE instance);
  void ArrangeTabOrder();
  void CreateListToolTip(HINSTANCE instance);
  TOOLINFOA ListTool();
  void ReduceSystemMenu();
  void ConnectModels();
  void DisconnectModels();

  // What the models say, drawn.
  void FillTree(TControlId id);
  void SelectInTree(TControlId id);
  void AddLine(std::size_t index);
  void BeginLines();
  void EndLines();
  void SelectLine();

  // Every message of the window, inside the program's guard.
  LRESULT GuardedMessage(UINT message, WPARAM wparam, LPARAM lparam);
  LRESULT Message(UINT message, WPARAM wparam, LPARAM lparam);
  LRESULT OnActivate(WPARAM wparam);
  LRESULT OnClose();
  LRESULT OnCommand(WPARAM wparam, LPARAM lparam);
  LRESULT OnContextMenu(HWND control, LPARAM lparam);
  LRESULT OnEnterKey();
  LRESULT OnNextControl(WPARAM wparam, LPARAM lparam);
  LRESULT OnNotify(NMHDR& header);
  LRESULT OnMeasureItem(MEASUREITEMSTRUCT& item);
  LRESULT OnDrawItem(const DRAWITEMSTRUCT& item);
  LRESULT PushButtonMessage(HWND button, UINT message, WPARAM wparam, LPARAM lparam);
  LRESULT DirectoryTreeMessage(HWND tree, UINT message, WPARAM wparam, LPARAM lparam);

  TDirectoryListBox* TreeOf(TControlId id);
  // The directory tree of a child window, or none.
  TDirectoryListBox* TreeOfWindow(HWND control);
  // The control of a child window's ID, or none.
  const TControlRow* RowOfId(int id) const;

  TWin32Host& host_;
  TProgram& program_;
  TForm1& form_;
  HWND window_ = nullptr;
  std::array<HWND, kControls.size()> controls_{};
  TWindowLayout layout_;
  HFONT window_font_ = nullptr;
  HFONT label_font_ = nullptr;
  TFolderPictures pictures_;
  WNDPROC push_button_procedure_ = nullptr;
  WNDPROC directory_tree_procedure_ = nullptr;
  WNDPROC list_box_procedure_ = nullptr;
  HWND list_tool_tip_ = nullptr;
  std::string list_tool_tip_text_;  // the text the tip shows while it shows
  HWND saved_focus_ = nullptr;  // the control that had the focus when the window was last active
  bool shown_ = false;
  bool busy_ = false;
  // The lines the list box has storage for, during a fill.
  std::size_t lines_reserved_ = 0;
};
