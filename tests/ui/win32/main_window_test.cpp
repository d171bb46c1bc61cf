// The Win32 window of the program, created for real and driven with the messages that the mouse
// and the keyboard would send. Needs a display (under Wine: an X server).
#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/executable.h"
#include "platform/system_text.h"
#include "store/io_error.h"
#include "tests/cli/run_cli.h"
#include "tests/support/temp_dir.h"
#include "tests/support/win32/ansi_text.h"
#include "tests/ui/win32/win32_test_support.h"
#include "ui/application.h"
#include "ui/out_of_resources.h"
#include "ui/project1.h"
#include "ui/win32/win32_host.h"

namespace {

namespace fs = std::filesystem;
using test::AnsiWide;
using test::MakeAnsiDirectory;
using test::TSeenBox;
using test::Utf8;
using test::WriteAnsiFile;

// The controls that take the focus, in their tab order.
std::vector<TControlId> TabOrder() {
  std::vector<TControlId> order;
  for (int position = 0; position < static_cast<int>(kControls.size()); ++position) {
    for (const auto& row : kControls) {
      if (row.tab_order == position) order.push_back(row.id);
    }
  }
  return order;
}

class MainWindowTest : public test::TempDirTest {
 protected:
  void SetUp() override {
    test::TempDirTest::SetUp();
    fa_ = MakeDir("fa");
    lib_ = MakeDir("lib");
    test::WriteBytes(Lib("a.dll"), "A");
    test::WriteBytes(Lib("b.txt"), "BB");
    // The start directory, where the settings file lives.
    fs::current_path(Dir());
  }

  void TearDown() override {
    if (host_ != nullptr) host_->DestroyMainWindow();
    program_.reset();
    host_.reset();
    test::TempDirTest::TearDown();
  }

  // The program's start up to its message loop, which the test then plays.
  void Start() {
    host_ = std::make_unique<TWin32Host>(::GetModuleHandleA(nullptr));
    program_ = std::make_unique<TProgram>(*host_, *platform::ExecutablePath());
    host_->CreateMainWindow(*program_);
    host_->ShowMainWindow();
    Pump();
  }

  void Pump() { host_->ProcessPendingMessages(); }

  HWND Main() const { return host_->MainWindow()->Handle(); }
  HWND Control(TControlId id) const { return host_->MainWindow()->ControlHandle(id); }
  TForm1& Form() { return program_->Form1(); }

  // A key pressed and let go on the control that has the focus.
  void Press(UINT key) {
    const HWND focus = ::GetFocus();
    ::PostMessageA(focus, WM_KEYDOWN, key, 1);
    ::PostMessageA(focus, WM_KEYUP, key, 0xC0000001);
    Pump();
  }

  void PressWithShift(UINT key) {
    BYTE keys[256] = {};
    ::GetKeyboardState(keys);
    keys[VK_SHIFT] = 0x80;
    ::SetKeyboardState(keys);
    Press(key);
    keys[VK_SHIFT] = 0;
    ::SetKeyboardState(keys);
  }

  // A double-click on an entry of a directory tree.
  void DoubleClick(TControlId tree, const std::string& name) {
    const auto& entries =
        (tree == TControlId::kDirectoryListBox1 ? Form().DirectoryListBox1 : Form().DirectoryListBox2)
            .Entries();
    std::size_t index = 0;
    while (index < entries.size() && entries[index].name != name) ++index;
    ASSERT_LT(index, entries.size()) << name;
    const HWND box = Control(tree);
    RECT row{};
    ::SendMessageA(box, LB_GETITEMRECT, index, reinterpret_cast<LPARAM>(&row));
    const LPARAM at = MAKELPARAM(row.left + 30, (row.top + row.bottom) / 2);
    ::PostMessageA(box, WM_LBUTTONDOWN, MK_LBUTTON, at);
    ::PostMessageA(box, WM_LBUTTONUP, 0, at);
    ::PostMessageA(box, WM_LBUTTONDBLCLK, MK_LBUTTON, at);
    ::PostMessageA(box, WM_LBUTTONUP, 0, at);
    Pump();
  }

  // Presses a button as a mouse click does.
  void Click(TControlId button) {
    ::PostMessageA(Control(button), BM_CLICK, 0, 0);
    Pump();
  }

  void RememberFaDirectory(const std::string& directory) { Write("dorvane.ini", directory + "\r\n"); }

  std::string Fa(const std::string& name) const { return fa_ + "\\" + name; }
  std::string Lib(const std::string& name) const { return lib_ + "\\" + name; }

  std::unique_ptr<TWin32Host> host_;
  std::unique_ptr<TProgram> program_;
  std::string fa_;
  std::string lib_;
};

TEST_F(MainWindowTest, StartsShownWithTheFocusOnChangeToNewLibAndTheRememberedFaDirectory) {
  RememberFaDirectory(fa_);
  Start();
  EXPECT_TRUE(::IsWindowVisible(Main()));
  EXPECT_EQ(::GetActiveWindow(), Main());
  EXPECT_EQ(::GetFocus(), Control(TControlId::kButton2));
  EXPECT_EQ(test::TextOf(Control(TControlId::kButton2)), "change to new lib");
  EXPECT_EQ(Form().DirectoryListBox2.Directory(), fa_);
  EXPECT_EQ(Form().DirectoryListBox1.Directory(), Dir());
  EXPECT_EQ(::SendMessageA(Control(TControlId::kListBox1), LB_GETCOUNT, 0, 0), 0);
  // The FA tree shows its new entries, the current one selected.
  const HWND fa_tree = Control(TControlId::kDirectoryListBox2);
  EXPECT_EQ(static_cast<std::size_t>(::SendMessageA(fa_tree, LB_GETCOUNT, 0, 0)),
            Form().DirectoryListBox2.Entries().size());
  EXPECT_EQ(static_cast<std::size_t>(::SendMessageA(fa_tree, LB_GETCURSEL, 0, 0)),
            Form().DirectoryListBox2.CurrentEntry());
}

TEST_F(MainWindowTest, IsAFixedDialogOwnedByTheApplicationWindow) {
  Start();
  EXPECT_EQ(test::TextOf(Main()), "Zanth's Dorvane beta1");
  EXPECT_EQ(test::TextOf(host_->ApplicationWindow()), "ui_win32_tests") << "the program title";
  EXPECT_EQ(::GetWindow(Main(), GW_OWNER), host_->ApplicationWindow());

  const LONG_PTR style = ::GetWindowLongPtrA(Main(), GWL_STYLE);
  const LONG_PTR ex_style = ::GetWindowLongPtrA(Main(), GWL_EXSTYLE);
  EXPECT_EQ(style & WS_CAPTION, WS_CAPTION);
  EXPECT_TRUE(style & WS_SYSMENU);
  EXPECT_FALSE(style & (WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX));
  EXPECT_TRUE(ex_style & WS_EX_DLGMODALFRAME);
  EXPECT_FALSE(ex_style & WS_EX_APPWINDOW) << "the taskbar entry is the application window's";
  EXPECT_EQ(::GetClassLongPtrA(Main(), GCLP_HBRBACKGROUND), COLOR_BTNFACE + 1);

  const HMENU menu = ::GetSystemMenu(Main(), FALSE);
  std::vector<UINT> commands;
  for (int i = 0; i < ::GetMenuItemCount(menu); ++i) {
    const UINT command = ::GetMenuItemID(menu, i);
    if (command != 0) commands.push_back(command & 0xFFF0);
  }
  EXPECT_EQ(commands, (std::vector<UINT>{SC_MOVE, SC_CLOSE}));
}

#pragma pack(push, 2)
struct TIconGroupEntry {
  BYTE width;
  BYTE height;
  BYTE colours;
  BYTE reserved;
  WORD planes;
  WORD bits_per_pixel;
  DWORD bytes;
  WORD id;
};
struct TIconGroup {
  WORD reserved;
  WORD type;
  WORD count;
  TIconGroupEntry entries[1];
};
#pragma pack(pop)

TEST_F(MainWindowTest, TheTaskbarEntryCarriesTheProgramIcon) {
  Start();
  const HRSRC found = ::FindResourceA(nullptr, "MAINICON", reinterpret_cast<LPCSTR>(RT_GROUP_ICON));
  ASSERT_NE(found, nullptr);
  const auto* group = static_cast<const TIconGroup*>(::LockResource(::LoadResource(nullptr, found)));
  ASSERT_NE(group, nullptr);
  ASSERT_EQ(group->count, 1) << "one image";
  EXPECT_EQ(group->entries[0].width, 32);
  EXPECT_EQ(group->entries[0].height, 32);
  EXPECT_EQ(group->entries[0].colours, 16);
  EXPECT_EQ(reinterpret_cast<HICON>(::GetClassLongPtrA(host_->ApplicationWindow(), GCLP_HICON)),
            ::LoadIconA(::GetModuleHandleA(nullptr), "MAINICON"));
  EXPECT_TRUE(::IsWindowVisible(host_->ApplicationWindow()));
}

// At the design resolution the table's numbers; at another one (the tests run once more at 120
// pixels per inch) the fonts scaled with the resolution and every place and size with the text
// height that the window font measures there.
TEST_F(MainWindowTest, ControlsStandWhereTheTableSaysWithTheirFonts) {
  Start();
  const TWindowLayout& layout = host_->MainWindow()->Layout();
  HDC screen = ::GetDC(nullptr);
  const int pixels_per_inch = ::GetDeviceCaps(screen, LOGPIXELSY);
  const bool design_resolution = pixels_per_inch == kMainWindow.design_pixels_per_inch;
  if (const char* asked = std::getenv("DORVANE_WINE_DPI")) {
    ASSERT_EQ(pixels_per_inch, std::atoi(asked)) << "the screen does not have the resolution asked for";
  }
  TEXTMETRICA window_font{};
  const HGDIOBJ earlier = ::SelectObject(
      screen, reinterpret_cast<HFONT>(::SendMessageA(Control(TControlId::kButton2), WM_GETFONT, 0, 0)));
  ::GetTextMetricsA(screen, &window_font);
  ::SelectObject(screen, earlier);
  // Whether the system has the font itself, or only one in its place.
  const HGDIOBJ before = ::SelectObject(
      screen, reinterpret_cast<HFONT>(::SendMessageA(Control(TControlId::kLabel1), WM_GETFONT, 0, 0)));
  char face[LF_FACESIZE] = {};
  ::GetTextFaceA(screen, LF_FACESIZE, face);
  const bool real_font = std::string(face) == "MS Sans Serif";
  ::SelectObject(screen, before);
  ::ReleaseDC(nullptr, screen);
  if (design_resolution) {
    EXPECT_EQ(layout, ScaledLayout(13));
  } else {
    EXPECT_EQ(layout, ScaledLayout(window_font.tmHeight)) << "text height " << window_font.tmHeight;
    if (window_font.tmHeight != kMainWindow.design_text_height) {
      EXPECT_NE(layout.client_width, ScaledLayout(13).client_width) << "the window did not scale";
    }
  }

  RECT client{};
  ::GetClientRect(Main(), &client);
  EXPECT_EQ(client.right, layout.client_width);
  EXPECT_EQ(client.bottom, layout.client_height);

  for (std::size_t i = 0; i < kControls.size(); ++i) {
    const TControlRow& row = kControls[i];
    SCOPED_TRACE(row.name);
    const HWND control = Control(row.id);
    RECT bounds{};
    ::GetWindowRect(control, &bounds);
    ::MapWindowPoints(nullptr, Main(), reinterpret_cast<POINT*>(&bounds), 2);
    EXPECT_EQ(bounds.left, layout.controls[i].left);
    EXPECT_EQ(bounds.top, layout.controls[i].top);

    LOGFONTA font{};
    ::GetObjectA(reinterpret_cast<HFONT>(::SendMessageA(control, WM_GETFONT, 0, 0)), sizeof font, &font);
    EXPECT_STREQ(font.lfFaceName, "MS Sans Serif");
    EXPECT_EQ(font.lfWeight, FW_NORMAL);
    EXPECT_FALSE(font.lfItalic);
    const LONG_PTR style = ::GetWindowLongPtrA(control, GWL_STYLE);
    EXPECT_EQ((style & WS_TABSTOP) != 0, row.tab_order != kNoTabStop);

    switch (row.kind) {
      case TControlKind::kLabel: {
        EXPECT_EQ(test::ClassOf(control), "Static");
        EXPECT_EQ(test::TextOf(control), row.text);
        EXPECT_EQ(font.lfHeight, -ScaledFontHeight(kLabelFont.character_height, pixels_per_inch));
        // As large as its text.
        HDC dc = ::GetDC(control);
        const HGDIOBJ before =
            ::SelectObject(dc, reinterpret_cast<HFONT>(::SendMessageA(control, WM_GETFONT, 0, 0)));
        SIZE text{};
        ::GetTextExtentPoint32A(dc, row.text, static_cast<int>(std::string(row.text).size()), &text);
        ::SelectObject(dc, before);
        ::ReleaseDC(control, dc);
        EXPECT_EQ(bounds.right - bounds.left, text.cx);
        EXPECT_EQ(bounds.bottom - bounds.top, text.cy);
        // With the real font the text is as large as the table has it.
        if (design_resolution && real_font) {
          EXPECT_EQ(bounds.right - bounds.left, row.bounds.width);
          EXPECT_EQ(bounds.bottom - bounds.top, row.bounds.height);
        }
        break;
      }
      case TControlKind::kButton:
        EXPECT_EQ(test::ClassOf(control), "Button");
        EXPECT_EQ(test::TextOf(control), row.text);
        break;
      case TControlKind::kDirectoryTree:
        EXPECT_EQ(test::ClassOf(control), "ListBox");
        EXPECT_TRUE(style & LBS_OWNERDRAWFIXED);
        EXPECT_EQ(::SendMessageA(control, LB_GETITEMHEIGHT, 0, 0), layout.row_heights[i]);
        break;
      case TControlKind::kListBox:
        EXPECT_EQ(test::ClassOf(control), "ListBox");
        EXPECT_FALSE(style & (LBS_SORT | WS_HSCROLL | LBS_OWNERDRAWFIXED));
        EXPECT_EQ(::SendMessageA(control, LB_GETITEMHEIGHT, 0, 0), layout.row_heights[i]);
        break;
    }
    if (row.kind != TControlKind::kLabel) {
      EXPECT_EQ(bounds.right - bounds.left, layout.controls[i].width);
      EXPECT_EQ(bounds.bottom - bounds.top, layout.controls[i].height);
      EXPECT_EQ(font.lfHeight, -ScaledFontHeight(kWindowFont.character_height, pixels_per_inch));
    }
  }
}

TEST_F(MainWindowTest, TabAndShiftTabFollowTheTabOrder) {
  Start();
  const auto order = TabOrder();
  ASSERT_EQ(order.size(), 7u);
  for (std::size_t step = 1; step <= order.size(); ++step) {
    Press(VK_TAB);
    EXPECT_EQ(::GetFocus(), Control(order[step % order.size()])) << "Tab " << step;
  }
  for (std::size_t step = 1; step <= order.size(); ++step) {
    PressWithShift(VK_TAB);
    EXPECT_EQ(::GetFocus(), Control(order[(order.size() - step) % order.size()])) << "Shift+Tab " << step;
  }
}

TEST_F(MainWindowTest, ArrowKeysOnAPushButtonMoveAlongTheTabOrderAndInATreeMoveTheSelection) {
  Start();
  const struct {
    TControlId from;
    UINT key;
    TControlId to;
  } moves[] = {
      {TControlId::kButton2, VK_DOWN, TControlId::kButton3},
      {TControlId::kButton3, VK_RIGHT, TControlId::kButton4},
      {TControlId::kButton4, VK_UP, TControlId::kButton3},
      {TControlId::kButton3, VK_LEFT, TControlId::kButton2},
      {TControlId::kButton2, VK_UP, TControlId::kListBox1},
      {TControlId::kButton5, VK_DOWN, TControlId::kDirectoryListBox2},
      {TControlId::kButton5, VK_LEFT, TControlId::kDirectoryListBox1},
  };
  for (const auto& move : moves) {
    host_->FocusControl(move.from);
    Press(move.key);
    EXPECT_EQ(::GetFocus(), Control(move.to))
        << kControls[static_cast<std::size_t>(move.from)].name << " key " << move.key;
  }

  TDirectoryListBox& source = Form().DirectoryListBox1;
  host_->FocusControl(TControlId::kDirectoryListBox1);
  ASSERT_EQ(source.Selected(), source.CurrentEntry());
  Press(VK_DOWN);
  EXPECT_EQ(::GetFocus(), Control(TControlId::kDirectoryListBox1));
  EXPECT_EQ(source.Selected(), source.CurrentEntry() + 1);
  EXPECT_EQ(source.Directory(), Dir()) << "moving the selection opens nothing";
}

TEST_F(MainWindowTest, EnterAndSpaceOnAFocusedButtonPressIt) {
  RememberFaDirectory(fa_);
  Start();
  // "Uninstall libs" deletes what the manifest records.
  const auto install = [&] {
    test::WriteBytes(Fa("x.dll"), "x");
    test::WriteBytes(Fa("dorvane.dat"), Fa("x.dll") + "\r\n");
  };
  install();
  Press(VK_TAB);
  Press(VK_TAB);
  ASSERT_EQ(::GetFocus(), Control(TControlId::kButton4));
  Press(VK_RETURN);
  EXPECT_FALSE(test::Exists(Fa("x.dll"))) << "Enter after Tab";

  install();
  host_->FocusControl(TControlId::kButton4);
  Press(VK_RETURN);
  EXPECT_FALSE(test::Exists(Fa("x.dll"))) << "Enter on a button focused by the program";

  install();
  Press(VK_SPACE);
  EXPECT_FALSE(test::Exists(Fa("x.dll"))) << "space";
  EXPECT_EQ(test::ReadBytes(Fa("dorvane.dat")), "");
}

TEST_F(MainWindowTest, EnterInATreeOpensItsSelectedEntryAndPressesNothing) {
  RememberFaDirectory(fa_);
  Start();
  TDirectoryListBox& source = Form().DirectoryListBox1;
  host_->FocusControl(TControlId::kDirectoryListBox1);
  // The subdirectories "fa" and "lib" follow the current entry.
  Press(VK_DOWN);
  Press(VK_DOWN);
  ASSERT_EQ(source.Entries()[source.Selected()].name, "lib");
  Press(VK_RETURN);
  EXPECT_EQ(source.Directory(), lib_);
  EXPECT_EQ(fs::current_path().string(), lib_);
  EXPECT_EQ(test::LinesOf(Control(TControlId::kListBox1)),
            (std::vector<std::string>{Lib("a.dll"), Lib("b.txt")}));
  EXPECT_EQ(::GetFocus(), Control(TControlId::kDirectoryListBox1));
  EXPECT_FALSE(test::Exists(Fa("dorvane.dat"))) << "no button was pressed";
  EXPECT_FALSE(test::Exists(Fa("a.dll")));

  host_->FocusControl(TControlId::kListBox1);
  Press(VK_RETURN);
  host_->FocusControl(TControlId::kButton2);
  Press(VK_ESCAPE);
  EXPECT_FALSE(test::Exists(Fa("dorvane.dat"))) << "Enter in the list and Escape press nothing";
  EXPECT_FALSE(host_->QuitTaken());
  EXPECT_TRUE(::IsWindowVisible(Main()));
}

// --- The trees' context menu -------------------------------------------------------------------

// What a context menu showed while it was open, and the entry to choose in it: the first whose
// caption begins with `choose`; with none, the menu is closed with Escape.
struct TMenuScript {
  std::string choose;
  bool shown = false;
  std::vector<std::string> captions;
  int ticks = 0;
};
TMenuScript* menu_script = nullptr;

// Runs inside the menu's own loop, from a timer of the thread: reads the open menu once, then moves
// its highlight down one entry per tick until the chosen one is lit, and presses Enter.
void CALLBACK PlayMenu(HWND, UINT, UINT_PTR timer, DWORD) {
  TMenuScript& script = *menu_script;
  const HWND popup = ::FindWindowA("#32768", nullptr);
  const auto stop = [&](WPARAM key) {
    ::KillTimer(nullptr, timer);
    if (popup != nullptr) ::PostMessageA(popup, WM_KEYDOWN, key, 0);
  };
  if (++script.ticks > 200) {
    ::KillTimer(nullptr, timer);
    ::EndMenu();
    return;
  }
  if (popup == nullptr || !::IsWindowVisible(popup)) return;
  const HMENU menu = reinterpret_cast<HMENU>(::SendMessageA(popup, MN_GETHMENU, 0, 0));
  const int count = ::GetMenuItemCount(menu);
  if (!script.shown) {
    script.shown = true;
    for (int i = 0; i < count; ++i) {
      char text[256] = {};
      ::GetMenuStringA(menu, i, text, sizeof text, MF_BYPOSITION);
      script.captions.emplace_back(text);
    }
  }
  int target = -1;
  for (int i = 0; i < count && target < 0; ++i) {
    if (!script.choose.empty() && script.captions[i].starts_with(script.choose)) target = i;
  }
  if (target < 0) return stop(VK_ESCAPE);
  int lit = -1;
  for (int i = 0; i < count; ++i) {
    if ((::GetMenuState(menu, i, MF_BYPOSITION) & MF_HILITE) != 0) lit = i;
  }
  if (lit == target) return stop(VK_RETURN);
  ::PostMessageA(popup, WM_KEYDOWN, VK_DOWN, 0);
}

class TreeMenuTest : public MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    const char* drive = std::getenv("DORVANE_TEST_DRIVE");
    if (drive == nullptr || *drive == '\0') GTEST_SKIP() << "no test drive (DORVANE_TEST_DRIVE)";
    drive_ = drive;
    test::WriteBytes(drive_ + "\\r.dll", "R");
    test::MakeDirectory(drive_ + "\\libs");
  }
  void TearDown() override {
    if (!drive_.empty()) {
      std::error_code ignored;
      // The trees may have left the process on the drive.
      fs::current_path(Dir(), ignored);
      fs::remove_all(drive_ + "\\libs", ignored);
      fs::remove(drive_ + "\\r.dll", ignored);
    }
    MainWindowTest::TearDown();
  }

  // Opens a tree's menu with `open` and plays the script in it.
  TMenuScript InMenu(const std::string& choose, const std::function<void()>& open) {
    TMenuScript script;
    script.choose = choose;
    menu_script = &script;
    ::SetTimer(nullptr, 0, 20, PlayMenu);
    open();
    Pump();
    menu_script = nullptr;
    return script;
  }

  // F10 comes as a system key.
  void PressShiftF10() {
    BYTE keys[256] = {};
    ::GetKeyboardState(keys);
    keys[VK_SHIFT] = 0x80;
    ::SetKeyboardState(keys);
    const HWND focus = ::GetFocus();
    ::PostMessageA(focus, WM_SYSKEYDOWN, VK_F10, 1);
    ::PostMessageA(focus, WM_SYSKEYUP, VK_F10, 0xC0000001);
    Pump();
    keys[VK_SHIFT] = 0;
    ::SetKeyboardState(keys);
  }

  void RightClick(TControlId tree) {
    const HWND box = Control(tree);
    const LPARAM at = MAKELPARAM(30, 8);
    ::PostMessageA(box, WM_RBUTTONDOWN, MK_RBUTTON, at);
    ::PostMessageA(box, WM_RBUTTONUP, 0, at);
  }

  std::string drive_;
};

// Wine's drives C: and Z: and the test's own drive stand in the menu with their kinds. Choosing the
// test's drive in the source tree is its change of drive: the tree goes to the drive's root, the
// list shows the files there, and the FA tree stays; the FA tree's menu then takes it to the
// directory the process has on that drive.
TEST_F(TreeMenuTest, ARightClickListsTheDrivesAndChangesTheTreesDrive) {
  RememberFaDirectory(fa_);
  Start();
  const std::string root = drive_ + "\\";
  TMenuScript menu = InMenu(root, [&] { RightClick(TControlId::kDirectoryListBox1); });
  ASSERT_TRUE(menu.shown);
  const auto has = [&](const std::string& caption) {
    return std::find(menu.captions.begin(), menu.captions.end(), caption) != menu.captions.end();
  };
  EXPECT_TRUE(has("C:\\ (fixed)")) << testing::PrintToString(menu.captions);
  EXPECT_TRUE(has("Z:\\ (fixed)") || has("Z:\\ (network)")) << testing::PrintToString(menu.captions);
  // The drives, in their order, up to the groups of games (a separator reads as an empty caption).
  const auto drives_end = std::find(menu.captions.begin(), menu.captions.end(), std::string());
  EXPECT_TRUE(std::is_sorted(menu.captions.begin(), drives_end));
  ASSERT_EQ(Form().DirectoryListBox1.Directory(), root);
  EXPECT_EQ(fs::current_path().string(), root);
  EXPECT_EQ(test::LinesOf(Control(TControlId::kListBox1)), std::vector<std::string>{root + "r.dll"});
  EXPECT_EQ(Form().DirectoryListBox2.Directory(), fa_);

  DoubleClick(TControlId::kDirectoryListBox1, "libs");
  ASSERT_EQ(Form().DirectoryListBox1.Directory(), root + "libs");
  host_->FocusControl(TControlId::kDirectoryListBox2);
  menu = InMenu(root, [&] { PressShiftF10(); });
  ASSERT_TRUE(menu.shown) << "Shift+F10";
  EXPECT_EQ(Form().DirectoryListBox2.Directory(), root + "libs");
  EXPECT_TRUE(::IsWindowVisible(Main()));
}

// Steam's record of where it is installed, SteamPath of HKEY_CURRENT_USER\\Software\\Valve\\Steam, set
// for as long as the object lives and put back as it was afterwards.
class SteamPathValue {
 public:
  explicit SteamPathValue(const std::string& path) {
    if (::RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Valve\\Steam", 0, nullptr, 0, KEY_QUERY_VALUE | KEY_SET_VALUE,
                          nullptr, &key_, nullptr) != ERROR_SUCCESS) {
      key_ = nullptr;
      return;
    }
    char before[1024] = {};
    DWORD size = sizeof before - 1;
    DWORD type = 0;
    if (::RegQueryValueExA(key_, "SteamPath", nullptr, &type, reinterpret_cast<BYTE*>(before), &size) == ERROR_SUCCESS)
      before_ = std::string(before);
    set_ = ::RegSetValueExA(key_, "SteamPath", 0, REG_SZ, reinterpret_cast<const BYTE*>(path.c_str()),
                            static_cast<DWORD>(path.size() + 1)) == ERROR_SUCCESS;
  }
  SteamPathValue(const SteamPathValue&) = delete;
  SteamPathValue& operator=(const SteamPathValue&) = delete;
  ~SteamPathValue() {
    if (key_ == nullptr) return;
    if (before_) {
      ::RegSetValueExA(key_, "SteamPath", 0, REG_SZ, reinterpret_cast<const BYTE*>(before_->c_str()),
                       static_cast<DWORD>(before_->size() + 1));
    } else {
      ::RegDeleteValueA(key_, "SteamPath");
    }
    ::RegCloseKey(key_);
  }
  bool Set() const { return set_; }

 private:
  HKEY key_ = nullptr;
  std::optional<std::string> before_;
  bool set_ = false;
};

// The group "Steam" from the registry's SteamPath, written with "/" as Steam writes it: the
// installation's library and the one on another disk that its libraryfolders.vdf lists (with
// the record's doubled backslashes). Choosing a library opens its steamapps\\common in the tree.
TEST_F(TreeMenuTest, TheSteamGroupComesFromTheRegistrysSteamPathAndItsLibraryFolders) {
  const std::string steam = MakeDir("Steam");
  test::MakeDirectory(steam + "\\steamapps");
  test::MakeDirectory(steam + "\\steamapps\\common");
  const std::string library = drive_ + "\\libs";
  test::MakeDirectory(library + "\\steamapps");
  test::MakeDirectory(library + "\\steamapps\\common");
  test::MakeDirectory(library + "\\steamapps\\common\\Desert Run");
  std::string escaped;
  for (const char c : library) escaped += c == '\\' ? std::string("\\\\") : std::string(1, c);
  test::WriteBytes(steam + "\\steamapps\\libraryfolders.vdf",
                   "\"libraryfolders\"\r\n{\r\n\t\"1\"\r\n\t{\r\n\t\t\"path\"\t\t\"" + escaped + "\"\r\n\t}\r\n}\r\n");
  std::string written = steam;
  for (char& c : written)
    if (c == '\\') c = '/';
  const SteamPathValue value(written);
  ASSERT_TRUE(value.Set());
  Start();

  const std::string other = "Steam Library (" + library + ")";
  const TMenuScript menu = InMenu(other, [&] { RightClick(TControlId::kDirectoryListBox2); });
  ASSERT_TRUE(menu.shown);
  const auto steam_at = std::find(menu.captions.begin(), menu.captions.end(), "Steam");
  ASSERT_NE(steam_at, menu.captions.end()) << testing::PrintToString(menu.captions);
  EXPECT_EQ(std::vector<std::string>(steam_at - 1, menu.captions.end()),
            (std::vector<std::string>{"", "Steam", "Steam Library (" + steam + ")", other}));
  EXPECT_EQ(Form().DirectoryListBox2.Directory(), library + "\\steamapps\\common");
  EXPECT_EQ(Form().DirectoryListBox1.Directory(), Dir()) << "the source tree stays";
}

// The menu key opens the menu of the focused tree; closed without a choice, it changes nothing.
TEST_F(TreeMenuTest, TheMenuKeyOpensItAndEscapeChangesNothing) {
  Start();
  host_->FocusControl(TControlId::kDirectoryListBox1);
  const std::string before = Form().DirectoryListBox1.Directory();
  const TMenuScript menu = InMenu("", [&] { Press(VK_APPS); });
  EXPECT_TRUE(menu.shown);
  EXPECT_FALSE(menu.captions.empty());
  EXPECT_EQ(Form().DirectoryListBox1.Directory(), before);
  EXPECT_EQ(::GetFocus(), Control(TControlId::kDirectoryListBox1));
}

// The text the list's tooltip shows now, asked of the main window as the tooltip asks for it.
std::string ListToolTipText(const TWin32MainWindow& window) {
  NMTTDISPINFOA info{};
  info.hdr.hwndFrom = window.ListToolTip();
  info.hdr.idFrom = reinterpret_cast<UINT_PTR>(window.ControlHandle(TControlId::kListBox1));
  info.hdr.code = TTN_GETDISPINFOA;
  ::SendMessageA(window.Handle(), WM_NOTIFY, info.hdr.idFrom, reinterpret_cast<LPARAM>(&info));
  return info.lpszText != nullptr ? info.lpszText : info.szText;
}

// A lib with a subfolder: the list's tooltip names what the flat list left out; "Include
// Subfolders" in the list's menu (a right click) lists the tree by its paths inside the lib and
// "add lib" installs it in its places.
TEST_F(TreeMenuTest, TheListsMenuIncludesSubfoldersAndItsTooltipSaysWhatWasLeftOut) {
  test::MakeDirectory(Lib("maps"));
  test::WriteBytes(Lib("maps\\m1.map"), "M");
  RememberFaDirectory(fa_);
  Start();
  DoubleClick(TControlId::kDirectoryListBox1, "lib");
  ASSERT_EQ(test::LinesOf(Control(TControlId::kListBox1)),
            (std::vector<std::string>{Lib("a.dll"), Lib("b.txt")}));
  const TWin32MainWindow& window = *host_->MainWindow();
  ASSERT_NE(window.ListToolTip(), nullptr);
  EXPECT_EQ(::SendMessageA(window.ListToolTip(), TTM_GETTOOLCOUNT, 0, 0), 1);
  EXPECT_EQ(ListToolTipText(window), "1 subfolder left out; switch on Include Subfolders to install them");

  const TMenuScript menu = InMenu("Include Subfolders", [&] { RightClick(TControlId::kListBox1); });
  ASSERT_TRUE(menu.shown);
  ASSERT_FALSE(menu.captions.empty());
  EXPECT_EQ(menu.captions.front(), "Include Subfolders");
  EXPECT_TRUE(Form().SourceList.IncludesSubfolders());
  EXPECT_EQ(test::LinesOf(Control(TControlId::kListBox1)),
            (std::vector<std::string>{"a.dll", "b.txt", "maps\\m1.map"}));
  EXPECT_EQ(ListToolTipText(window), "");

  Click(TControlId::kButton5);
  EXPECT_EQ(test::ReadBytes(Fa("maps\\m1.map")), "M");
  EXPECT_EQ(test::ReadBytes(Fa("a.dll")), "A");
  EXPECT_EQ(test::ReadBytes(Dir() + "\\dorvane-window.ini"), "IncludeSubfolders=1\r\n");
}

TEST_F(MainWindowTest, AddLibCopiesTheListedFilesAndWritesTheManifest) {
  RememberFaDirectory(fa_);
  Start();
  DoubleClick(TControlId::kDirectoryListBox1, "lib");
  ASSERT_EQ(Form().DirectoryListBox1.Directory(), lib_);
  EXPECT_EQ(test::LinesOf(Control(TControlId::kListBox1)),
            (std::vector<std::string>{Lib("a.dll"), Lib("b.txt")}));

  Click(TControlId::kButton5);
  EXPECT_EQ(test::ReadBytes(Fa("a.dll")), "A");
  EXPECT_EQ(test::ReadBytes(Fa("b.txt")), "BB");
  EXPECT_EQ(test::ReadBytes(Fa("dorvane.dat")), Fa("a.dll") + "\r\n" + Fa("b.txt") + "\r\n");
  EXPECT_EQ(::GetFocus(), Control(TControlId::kButton5));
}

// A file changed after its install is kept aside by the uninstall, which did all it was asked: the
// box tells of it with the information icon, not the stop sign of a failure.
TEST_F(MainWindowTest, AChangedFileKeptAsideIsToldWithTheInformationIcon) {
  RememberFaDirectory(fa_);
  Start();
  DoubleClick(TControlId::kDirectoryListBox1, "lib");
  Click(TControlId::kButton5);
  test::WriteBytes(Fa("a.dll"), "edited since");
  host_->FocusControl(TControlId::kButton4);
  const TSeenBox box = test::WhileBoxIsOpen(Main(), [&] { Click(TControlId::kButton4); });
  ASSERT_TRUE(box.shown);
  EXPECT_EQ(box.text.rfind(test::Wide(Fa("a.dll") + " wurde nach der Installation verändert"), 0), 0u);
  EXPECT_TRUE(box.information_icon);
  EXPECT_FALSE(box.stop_icon);
}

struct FailureCase {
  const char* name;
  void (*prepare)(const std::string& fa);
  const char* text;  // UTF-8
};

void PrintTo(const FailureCase& c, std::ostream* os) {
  *os << c.name;
}

class ErrorBoxTest : public MainWindowTest, public ::testing::WithParamInterface<FailureCase> {};

// The box of a failed "add lib": the message with its full stop, the German text in the system's
// characters, the stop sign and OK only, owned by the application window; the window takes no
// input meanwhile and has the focus back where it was afterwards, without reading the settings
// again.
TEST_P(ErrorBoxTest, ShowsTheFailureOwnedByTheApplicationWindowAndTheWindowGoesOn) {
  RememberFaDirectory(fa_);
  Start();
  // The FA directory is the current one since its tree went there; the source tree would leave it.
  fs::current_path(lib_);
  GetParam().prepare(fa_);
  RememberFaDirectory(lib_);
  host_->FocusControl(TControlId::kButton5);
  const TSeenBox box = test::WhileBoxIsOpen(Main(), [&] { Click(TControlId::kButton5); });
  ASSERT_TRUE(box.shown);
  EXPECT_EQ(box.text, test::Wide(GetParam().text));
  EXPECT_EQ(box.caption, L"ui_win32_tests");
  EXPECT_EQ(box.owner, host_->ApplicationWindow());
  EXPECT_TRUE(box.stop_icon);
  EXPECT_EQ(box.buttons, 1);
  EXPECT_FALSE(box.watched_enabled) << "the main window took input while the box was open";

  EXPECT_TRUE(::IsWindowEnabled(Main()));
  EXPECT_TRUE(::IsWindowEnabled(host_->ApplicationWindow()));
  EXPECT_EQ(::GetActiveWindow(), Main());
  EXPECT_EQ(::GetFocus(), Control(TControlId::kButton5));
  EXPECT_EQ(Form().DirectoryListBox2.Directory(), fa_)
      << "the activation after the box read the settings again";
}

const FailureCase kFailures[] = {
    {"ManifestIsADirectory", [](const std::string& fa) { test::MakeDirectory(fa + "\\dorvane.dat"); },
     "Dateizugriff verweigert."},
    {"FaDirectoryGone", [](const std::string& fa) { fs::remove_all(fa); }, "Ungültiger Dateiname."},
};

INSTANTIATE_TEST_SUITE_P(Cases, ErrorBoxTest, ::testing::ValuesIn(kFailures),
                         [](const auto& info) { return std::string(info.param.name); });

// A list box that takes one line and no more.
thread_local WNDPROC list_box_procedure = nullptr;
thread_local int lines_taken = 0;
LRESULT CALLBACK TakesOneLine(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == LB_ADDSTRING && ++lines_taken > 1) return LB_ERRSPACE;
  return ::CallWindowProcA(list_box_procedure, window, message, wparam, lparam);
}

TEST_F(MainWindowTest, AListBoxThatTakesNoFurtherLineRaisesOutOfResources) {
  Start();
  const HWND list = Control(TControlId::kListBox1);
  lines_taken = 0;
  list_box_procedure = reinterpret_cast<WNDPROC>(
      ::SetWindowLongPtrA(list, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(TakesOneLine)));
  const TSeenBox box =
      test::WhileBoxIsOpen(Main(), [&] { DoubleClick(TControlId::kDirectoryListBox1, "lib"); });
  ::SetWindowLongPtrA(list, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(list_box_procedure));
  ASSERT_TRUE(box.shown);
  EXPECT_EQ(box.text, AnsiWide(std::string(kLineNotInserted) + "."));
  EXPECT_EQ(test::LinesOf(list), std::vector<std::string>{Lib("a.dll")});
  EXPECT_EQ(Form().ListBox1.Count(), 1u) << "the model holds the lines the view holds";
  EXPECT_TRUE(::IsWindowVisible(list)) << "the box draws itself again after the refused line";
}

// What a list box is sent while the lines of a folder fill it.
thread_local int redraw_off = 0;
thread_local int redraw_on = 0;
thread_local int reservations = 0;
thread_local int lines_while_not_drawing = 0;
thread_local bool drawing = true;
thread_local int source_tree_id = 0;
thread_local bool tree_seen_at_first_line = false;
thread_local int tree_rows_at_first_line = 0;
thread_local bool tree_left_to_paint_at_first_line = true;
LRESULT CALLBACK CountsFillMessages(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_SETREDRAW) {
    drawing = wparam != FALSE;
    ++(drawing ? redraw_on : redraw_off);
  }
  if (message == LB_INITSTORAGE) ++reservations;
  if (message == LB_ADDSTRING && !drawing) ++lines_while_not_drawing;
  if (message == LB_ADDSTRING && !tree_seen_at_first_line) {
    // The source tree, as the user sees it when the list begins to fill: drawn, nothing left to paint.
    tree_seen_at_first_line = true;
    const HWND tree = ::GetDlgItem(::GetParent(window), source_tree_id);
    tree_rows_at_first_line = static_cast<int>(::SendMessageA(tree, LB_GETCOUNT, 0, 0));
    tree_left_to_paint_at_first_line = ::GetUpdateRect(tree, nullptr, FALSE) != FALSE;
  }
  return ::CallWindowProcA(list_box_procedure, window, message, wparam, lparam);
}

// A folder of thousands of files fills the box with its drawing switched off and its storage
// reserved in a few steps; afterwards it draws again and holds every line. The source tree is
// drawn in the folder before the box takes its first line.
TEST_F(MainWindowTest, ALargeFolderFillsTheListBoxWithoutDrawingEachLineBelowTheDrawnTree) {
  const std::string big = MakeDir("lib" + test::Sep() + "big");
  constexpr int kFiles = 3000;
  for (int i = 0; i < kFiles; ++i) test::WriteBytes(big + test::Sep() + "f" + std::to_string(i), "");
  Start();
  DoubleClick(TControlId::kDirectoryListBox1, "lib");
  const HWND list = Control(TControlId::kListBox1);
  redraw_off = redraw_on = reservations = lines_while_not_drawing = 0;
  drawing = true;
  source_tree_id = ::GetDlgCtrlID(Control(TControlId::kDirectoryListBox1));
  tree_seen_at_first_line = false;
  list_box_procedure = reinterpret_cast<WNDPROC>(
      ::SetWindowLongPtrA(list, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(CountsFillMessages)));
  DoubleClick(TControlId::kDirectoryListBox1, "big");
  ::SetWindowLongPtrA(list, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(list_box_procedure));
  ASSERT_EQ(Form().DirectoryListBox1.Directory(), big);
  EXPECT_EQ(::SendMessageA(list, LB_GETCOUNT, 0, 0), kFiles);
  EXPECT_EQ(lines_while_not_drawing, kFiles);
  EXPECT_EQ(redraw_off, 1);
  EXPECT_EQ(redraw_on, 1);
  EXPECT_GE(reservations, 1);
  EXPECT_LE(reservations, 5);
  EXPECT_TRUE(::IsWindowVisible(list));
  // The tree was never left blank: it showed its new entries before the first line came.
  ASSERT_TRUE(tree_seen_at_first_line);
  EXPECT_EQ(static_cast<std::size_t>(tree_rows_at_first_line), Form().DirectoryListBox1.Entries().size());
  EXPECT_FALSE(tree_left_to_paint_at_first_line);
}

TEST_F(MainWindowTest, TheCloseBoxQuitsWithoutSaving) {
  RememberFaDirectory(fa_);
  Start();
  DoubleClick(TControlId::kDirectoryListBox2, "fa");  // the current entry: nothing changes
  ::PostMessageA(Main(), WM_SYSCOMMAND, SC_CLOSE, 0);
  Pump();
  EXPECT_TRUE(host_->QuitTaken());
  EXPECT_EQ(Read("dorvane.ini"), fa_ + "\r\n");
}

TEST_F(MainWindowTest, ExitSavesTheFaDirectoryAndQuits) {
  Start();
  DoubleClick(TControlId::kDirectoryListBox2, "fa");
  ASSERT_EQ(Form().DirectoryListBox2.Directory(), fa_);
  Click(TControlId::kButton3);
  EXPECT_TRUE(host_->QuitTaken());
  EXPECT_EQ(Read("dorvane.ini"), fa_ + "\r\n");
}

TEST_F(MainWindowTest, TheEndOfTheSessionEndsTheProgramWithoutSaving) {
  RememberFaDirectory(fa_);
  Start();
  DoubleClick(TControlId::kDirectoryListBox2, fs::path(Dir()).filename().string());
  ASSERT_EQ(Form().DirectoryListBox2.Directory(), Dir());
  EXPECT_TRUE(::SendMessageA(host_->ApplicationWindow(), WM_QUERYENDSESSION, 0, 0));
  ::SendMessageA(host_->ApplicationWindow(), WM_ENDSESSION, TRUE, 0);
  EXPECT_TRUE(host_->QuitTaken());
  host_->RunMessageLoop();
  EXPECT_EQ(Read("dorvane.ini"), fa_ + "\r\n");
}

// Switching to another program and back, and minimizing and restoring through the taskbar entry:
// the focus comes back where it was, and the settings are not read again.
TEST_F(MainWindowTest, TheWindowComesBackAsItWasWithoutReadingTheSettingsAgain) {
  RememberFaDirectory(fa_);
  Start();
  host_->FocusControl(TControlId::kButton4);
  RememberFaDirectory(lib_);

  const HWND other = ::CreateWindowExA(0, "STATIC", "another program", WS_POPUP | WS_VISIBLE, 0, 0, 100, 50,
                                       nullptr, nullptr, ::GetModuleHandleA(nullptr), nullptr);
  ASSERT_NE(other, nullptr);
  ::SetActiveWindow(other);
  Pump();
  ASSERT_EQ(::GetActiveWindow(), other);
  ::SetActiveWindow(Main());
  Pump();
  ::DestroyWindow(other);
  EXPECT_EQ(::GetFocus(), Control(TControlId::kButton4));

  ::SendMessageA(host_->ApplicationWindow(), WM_SYSCOMMAND, SC_MINIMIZE, 0);
  Pump();
  EXPECT_FALSE(::IsWindowVisible(Main())) << "the window goes with the program";
  ::SendMessageA(host_->ApplicationWindow(), WM_SYSCOMMAND, SC_RESTORE, 0);
  Pump();
  EXPECT_TRUE(::IsWindowVisible(Main()));
  EXPECT_EQ(::GetActiveWindow(), Main());
  EXPECT_EQ(::GetFocus(), Control(TControlId::kButton4));
  EXPECT_EQ(Form().DirectoryListBox2.Directory(), fa_);
}

// What leaves a handler is shown by the guard of the handler; what leaves a window procedure
// otherwise is caught there too, and what is no failure of the program's is raised again by the
// message loop, outside of every window procedure.
TEST_F(MainWindowTest, NoExceptionLeavesAWindowProcedure) {
  Start();
  const TSeenBox box = test::WhileBoxIsOpen(
      Main(), [&] { EXPECT_EQ(host_->Guarded([]() -> LRESULT { throw EInOutError(5); }), 0); });
  EXPECT_EQ(box.text, L"Dateizugriff verweigert.");

  DoubleClick(TControlId::kDirectoryListBox1, "lib");
  Form().ListBox1.OnSelectionChanged = [] { throw 42; };
  const HWND list = Control(TControlId::kListBox1);
  RECT line{};
  ::SendMessageA(list, LB_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&line));
  ::PostMessageA(list, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(line.left + 5, line.top + 3));
  ::PostMessageA(list, WM_LBUTTONUP, 0, MAKELPARAM(line.left + 5, line.top + 3));
  EXPECT_THROW(host_->RunMessageLoop(), int);
}

TEST_F(MainWindowTest, StartupFailureBoxHasNoOwnerAndHoldsTheWholeThread) {
  Start();
  const TSeenBox box = test::WhileBoxIsOpen(Main(), [&] {
    host_->ShowStartupFailureBox(
        kStartupFailureCaption,
        platform::SystemTextOf("Exception EInOutError in Modul ui_win32_tests.exe bei 00401000.\nUngültig."));
  });
  ASSERT_TRUE(box.shown);
  EXPECT_EQ(box.caption, L"Anwendungsfehler");
  EXPECT_EQ(box.text,
            test::Wide("Exception EInOutError in Modul ui_win32_tests.exe bei 00401000.\nUngültig."));
  EXPECT_EQ(box.owner, nullptr);
  EXPECT_TRUE(box.stop_icon);
  EXPECT_FALSE(box.watched_enabled) << "task-modal";
}

// The messages on a system of another ANSI code page (the test program is run once more with
// each; DORVANE_TEST_CODE_PAGE names the one it must find). A path from the system and the German
// text around it are one text of that code page: the error box and the companion's standard error
// show both exactly, the German letters the code page lacks written as Windows writes them.
struct TCodePageCase {
  unsigned code_page;
  const char* directory;  // bytes of the code page
  const wchar_t* directory_wide;
  const char* file;
  const wchar_t* file_wide;
  const wchar_t* deleted;  // "gelöscht" as the code page has it
};

const TCodePageCase kCodePageCases[] = {
    {1252,
     "\xdc"
     "bung",
     L"\u00dcbung", "gr\xfcn", L"gr\u00fcn", L"gel\u00f6scht"},
    // The first character's second byte is a backslash's: the path still has its place.
    {932, "\x83\x5c\x83\x74\x83\x67", L"\u30bd\u30d5\u30c8", "\x83\x65\x83\x58\x83\x67",
     L"\u30c6\u30b9\u30c8", L"geloscht"},
    // "\xCF\xB7" also reads as UTF-8: it must not be taken for it.
    {936, "\xd3\xce\xcf\xb7", L"\u6e38\u620f", "\xd3\xce\xcf\xb7", L"\u6e38\u620f", L"gel?scht"},
};

std::string ReadAnsiFile(const std::string& path) {
  const HANDLE file = ::CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return "(missing)";
  char buffer[64];
  DWORD got = 0;
  ::ReadFile(file, buffer, sizeof buffer, &got, nullptr);
  ::CloseHandle(file);
  return std::string(buffer, got);
}

class CodePageTest : public MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    if (const char* expected = std::getenv("DORVANE_TEST_CODE_PAGE")) {
      ASSERT_EQ(::GetACP(), std::stoul(expected)) << "the system's ANSI code page is not the one asked for";
    }
    for (const auto& c : kCodePageCases) {
      if (c.code_page == ::GetACP()) case_ = &c;
    }
    if (case_ == nullptr) GTEST_SKIP() << "no case for code page " << ::GetACP();
    one_file_lib_ = MakeDir("one");
    WriteAnsiFile(one_file_lib_ + "\\" + case_->file, "new");
  }

  // An FA directory named in the code page, inside a folder of its own for each program.
  std::string FaIn(const std::string& folder) {
    const std::string fa = MakeDir(folder) + "\\" + case_->directory;
    MakeAnsiDirectory(fa);
    return fa;
  }
  std::wstring WideFa(const std::string& fa) const {
    return AnsiWide(fa.substr(0, fa.size() - std::string(case_->directory).size())) + case_->directory_wide;
  }
  std::wstring WideFile(const std::string& fa) const { return WideFa(fa) + L"\\" + case_->file_wide; }

  // A recorded file that cannot be deleted: its path stands inside the message.
  std::string ReadOnlyRecordedFile(const std::string& folder) {
    const std::string fa = FaIn(folder);
    const std::string file = fa + "\\" + case_->file;
    WriteAnsiFile(file, "installed");
    EXPECT_TRUE(::SetFileAttributesA(file.c_str(), FILE_ATTRIBUTE_READONLY));
    WriteAnsiFile(fa + "\\dorvane.dat", file + "\r\n");
    return fa;
  }
  std::wstring NotDeletedText(const std::string& fa) const {
    return std::wstring(L"1 Datei konnte nicht ") + case_->deleted + L" werden: " + WideFile(fa) +
           L": Dateizugriff verweigert.";
  }

  // An original waiting in dorvane.bak whose place another file has taken: the uninstall leaves it
  // there and names it last in its message, which then ends in the path.
  std::string WaitingOriginal(const std::string& folder) {
    const std::string fa = FaIn(folder);
    MakeAnsiDirectory(fa + "\\dorvane.bak");
    WriteAnsiFile(fa + "\\dorvane.bak\\" + case_->file, "original");
    WriteAnsiFile(fa + "\\" + case_->file, "another");
    return fa;
  }
  std::wstring WaitingText(const std::string& fa) const {
    return std::wstring(L"1 Original bleibt in dorvane.bak, da an seinem Platz eine andere Datei steht:\n") +
           WideFile(fa) + L".";
  }

  std::wstring BoxOfClick(TControlId button) {
    host_->FocusControl(button);
    const TSeenBox box = test::WhileBoxIsOpen(Main(), [&] { Click(button); });
    EXPECT_TRUE(box.shown);
    return box.text;
  }

  const TCodePageCase* case_ = nullptr;
  std::string one_file_lib_;
};

TEST_F(CodePageTest, AFailedDeletionNamesThePathExactlyInTheBoxAndOnStandardError) {
  const std::string fa = ReadOnlyRecordedFile("window");
  RememberFaDirectory(fa);
  Start();
  ASSERT_EQ(Form().DirectoryListBox2.Directory(), fa);
  EXPECT_EQ(BoxOfClick(TControlId::kButton4), NotDeletedText(fa));

  const std::string cli_fa = ReadOnlyRecordedFile("cli");
  const test::Outcome outcome = test::RunCli({"uninstall", cli_fa}, PathOf("err.txt"));
  EXPECT_EQ(outcome.exit_code, 1);
  EXPECT_EQ(outcome.err, "dorvane-cli: " + Utf8(NotDeletedText(cli_fa)) + "\n");
}

TEST_F(CodePageTest, AMessageEndingInThePathGetsItsFullStopInTheBoxAndOnStandardError) {
  const std::string fa = WaitingOriginal("window");
  RememberFaDirectory(fa);
  Start();
  ASSERT_EQ(Form().DirectoryListBox2.Directory(), fa);
  EXPECT_EQ(BoxOfClick(TControlId::kButton4), WaitingText(fa));
  EXPECT_EQ(ReadAnsiFile(fa + "\\" + case_->file), "another");

  const std::string cli_fa = WaitingOriginal("cli");
  const test::Outcome outcome = test::RunCli({"uninstall", cli_fa}, PathOf("err.txt"));
  EXPECT_EQ(outcome.exit_code, 1);
  EXPECT_EQ(outcome.err, "dorvane-cli: " + Utf8(WaitingText(cli_fa)) + "\n");
}

// Lib files whose first character ends in the byte 0x5C, a backslash's code: each is installed
// under its whole name, none under the part behind that byte (which would replace FA's own
// "\x83\x74\x83\x67.dat" and "FA.exe"), in the window and on the command line alike.
struct TDoubleByteNames {
  unsigned code_page;
  std::vector<std::string> names;
  std::string tail;  // the part behind the 0x5C of one of them, a file of FA's own
};

const TDoubleByteNames kDoubleByteNames[] = {
    {932, {"\x95\x5c.txt", "\x83\x5c\x83\x74\x83\x67.dat", "\x94\x5c\x97\xcd.bin", "\x95\x5c" "FA.exe"},
     "\x83\x74\x83\x67.dat"},
    {936, {"\xd5\x5c.txt", "\xb1\x5c.dat", "\xd5\x5c" "FA.exe"}, ".dat"},
};

std::vector<std::string> SortedLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t begin = 0;
  while (begin < text.size()) {
    const std::size_t end = text.find("\r\n", begin);
    if (end == std::string::npos) break;
    lines.push_back(text.substr(begin, end - begin));
    begin = end + 2;
  }
  std::sort(lines.begin(), lines.end());
  return lines;
}

TEST_F(CodePageTest, EachLibFileIsInstalledUnderItsWholeNameInTheWindowAndOnTheCommandLine) {
  const TDoubleByteNames* names = nullptr;
  for (const auto& c : kDoubleByteNames) {
    if (c.code_page == ::GetACP()) names = &c;
  }
  if (names == nullptr) GTEST_SKIP() << "code page " << ::GetACP() << " has no double-byte characters";
  const std::string lib = MakeDir("split");
  for (const auto& name : names->names) WriteAnsiFile(lib + "\\" + name, name);
  const auto fa_with_its_own_files = [&](const std::string& folder) {
    const std::string fa = MakeDir(folder);
    WriteAnsiFile(fa + "\\FA.exe", "game");
    WriteAnsiFile(fa + "\\" + names->tail, "original");
    return fa;
  };
  const auto expect_installed = [&](const std::string& fa) {
    std::vector<std::string> recorded;
    for (const auto& name : names->names) {
      EXPECT_EQ(ReadAnsiFile(fa + "\\" + name), name);
      recorded.push_back(fa + "\\" + name);
    }
    std::sort(recorded.begin(), recorded.end());
    EXPECT_EQ(ReadAnsiFile(fa + "\\FA.exe"), "game");
    EXPECT_EQ(ReadAnsiFile(fa + "\\" + names->tail), "original");
    EXPECT_EQ(ReadAnsiFile(fa + "\\.txt"), "(missing)");
    EXPECT_EQ(SortedLines(test::ReadBytes(fa + "\\dorvane.dat")), recorded);
    return recorded;
  };

  const std::string fa = fa_with_its_own_files("window");
  RememberFaDirectory(fa);
  Start();
  DoubleClick(TControlId::kDirectoryListBox1, "split");
  ASSERT_EQ(Form().DirectoryListBox1.Directory(), lib);
  Click(TControlId::kButton5);
  expect_installed(fa);

  const std::string cli_fa = fa_with_its_own_files("cli");
  EXPECT_EQ(test::RunCli({"add", cli_fa, lib}, PathOf("err.txt")).exit_code, 0) << test::ReadBytes(PathOf("err.txt"));
  const std::vector<std::string> recorded = expect_installed(cli_fa);
  // The listing names the files byte for byte as the manifest records them.
  EXPECT_EQ(SortedLines(test::RunCli({"installed", cli_fa}, PathOf("err.txt")).out_bytes), recorded);
}

}  // namespace
