// The Win32 window while a long operation runs apart from it: the clicks and keys sent to it
// meanwhile have no effect, not then and not afterwards (not even at "Exit"), it is disabled and
// shows the busy cursor; the progress window opens only past its delay, on a clock the test
// moves, in the main window's font, and its Cancel, Escape and close box stop the operation, the
// window saying at once that it stops and then how many originals are back.
#include <windows.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "platform/executable.h"
#include "store/lib_store.h"
#include "tests/support/temp_dir.h"
#include "tests/ui/win32/win32_test_support.h"
#include "ui/project1.h"
#include "ui/win32/win32_host.h"

namespace {

namespace fs = std::filesystem;
using Phase = TProgressObserver::Phase;

// A step run on the window's thread every few milliseconds, by a thread timer that the message
// loop of the operation dispatches, until it says it is done.
std::function<bool()>* current_step = nullptr;

void CALLBACK RunStep(HWND, UINT, UINT_PTR timer, DWORD) {
  if (current_step != nullptr && (*current_step)()) {
    ::KillTimer(nullptr, timer);
    current_step = nullptr;
  }
}

class OperationWindowTest : public test::TempDirTest {
 protected:
  void SetUp() override {
    test::TempDirTest::SetUp();
    fa_ = MakeDir("fa");
    lib_file_ = Write("a.dll", "a");
    // A lib installed before, which "Uninstall libs" and "change to new lib" would remove.
    TLibStore().AddLib(fa_, {lib_file_});
    Write("dorvane.ini", fa_ + "\r\n");
    fs::current_path(Dir());
    host_ = std::make_unique<TWin32Host>(::GetModuleHandleA(nullptr));
    program_ = std::make_unique<TProgram>(*host_, *platform::ExecutablePath());
    host_->CreateMainWindow(*program_);
    host_->ShowMainWindow();
    host_->ProcessPendingMessages();
  }
  void TearDown() override {
    host_->DestroyMainWindow();
    program_.reset();
    host_.reset();
    test::TempDirTest::TearDown();
  }

  HWND Main() const { return host_->MainWindow()->Handle(); }
  HWND Control(TControlId id) const { return host_->MainWindow()->ControlHandle(id); }
  bool Installed() const { return test::Exists(fa_ + "\\a.dll"); }

  void Repeat(std::function<bool()>& step) {
    current_step = &step;
    ::SetTimer(nullptr, 0, 5, RunStep);
  }

  std::unique_ptr<TWin32Host> host_;
  std::unique_ptr<TProgram> program_;
  std::string fa_;
  std::string lib_file_;
};

TEST_F(OperationWindowTest, AClickAndAKeyDuringAnOperationHaveNoEffectAfterwards) {
  ASSERT_TRUE(Installed());
  const HWND uninstall = Control(TControlId::kButton4);
  const HWND change = Control(TControlId::kButton2);
  ::SetFocus(change);
  std::atomic<bool> disabled{false};
  std::atomic<bool> looked{false};
  bool busy_cursor = false;
  // On the window's thread, while the operation runs: the cursor over the main window.
  std::function<bool()> step = [&] {
    ::SendMessageA(Main(), WM_SETCURSOR, reinterpret_cast<WPARAM>(Main()),
                   MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    busy_cursor = ::GetCursor() == ::LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_WAIT));
    looked = true;
    return true;
  };
  Repeat(step);
  host_->RunOperation([&](TProgressObserver*) {
    disabled = !::IsWindowEnabled(Main());
    // Sent from the operation's thread into the window's queue, as the system queues input.
    ::PostMessageA(uninstall, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    ::PostMessageA(uninstall, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
    ::PostMessageA(uninstall, BM_CLICK, 0, 0);
    ::PostMessageA(change, WM_KEYDOWN, VK_SPACE, 1);
    ::PostMessageA(change, WM_KEYUP, VK_SPACE, 0xC0000001);
    ::PostMessageA(change, WM_KEYDOWN, VK_RETURN, 1);
    ::PostMessageA(change, WM_KEYUP, VK_RETURN, 0xC0000001);
    // The window's thread takes them from the queue meanwhile.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    for (int i = 0; i < 2000 && !looked; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  });
  current_step = nullptr;
  EXPECT_TRUE(disabled);
  EXPECT_TRUE(busy_cursor);
  EXPECT_TRUE(::IsWindowEnabled(Main()));
  host_->ProcessPendingMessages();
  EXPECT_TRUE(Installed()) << "a click or key made during the operation ran afterwards";
  // "Exit" handles the messages waiting in the queue: none of the operation's time is among them.
  ::PostMessageA(Control(TControlId::kButton3), BM_CLICK, 0, 0);
  host_->ProcessPendingMessages();
  EXPECT_TRUE(host_->QuitTaken());
  EXPECT_TRUE(Installed()) << "a click made during the operation ran at \"Exit\"";
}

struct CancelWay {
  const char* name;
  void (*press)(HWND progress_window);
};

class ProgressWindowTest : public OperationWindowTest, public ::testing::WithParamInterface<CancelWay> {};

TEST_P(ProgressWindowTest, OpensOnlyPastTheDelayAndStopsTheOperation) {
  std::atomic<long> now_ms{0};
  host_->SetClock(
      [&] { return std::chrono::steady_clock::time_point(std::chrono::milliseconds(now_ms.load())); });
  std::atomic<bool> told{false};
  bool open_before_the_delay = false;
  bool opened = false;
  bool main_disabled = false;
  bool same_font = false;
  RECT client{};
  RECT cancel{};
  std::wstring caption;
  std::string status, name;
  int bar = -1;
  int looks_at_499 = 0;
  bool pressed = false;
  std::string stopping_status, back_status;
  std::atomic<bool> stopping_shown{false}, putting_back{false}, back_shown{false};
  std::function<bool()> step = [&] {
    if (!told) return false;
    const TWin32OperationView* operation = host_->Operation();
    if (operation == nullptr) return false;
    const TProgressWindow* progress = operation->Window();
    if (now_ms < 499) {
      now_ms = 499;
      return false;
    }
    if (now_ms == 499 && looks_at_499++ < 10) {
      if (progress != nullptr) open_before_the_delay = true;
      return false;
    }
    now_ms = 500;
    if (progress == nullptr || !::IsWindowVisible(progress->Handle())) return false;
    opened = true;
    const HWND window = progress->Handle();
    wchar_t text[256] = {};
    ::GetWindowTextW(window, text, 256);
    caption = text;
    status = test::TextOf(progress->Control(TProgressWindow::kStatusId));
    name = test::TextOf(progress->Control(TProgressWindow::kNameId));
    bar = progress->Permille();
    main_disabled = !::IsWindowEnabled(Main());
    same_font = ::SendMessageA(progress->Control(TProgressWindow::kStatusId), WM_GETFONT, 0, 0) ==
                ::SendMessageA(Control(TControlId::kButton2), WM_GETFONT, 0, 0);
    ::GetClientRect(window, &client);
    ::GetWindowRect(::GetDlgItem(window, IDCANCEL), &cancel);
    GetParam().press(window);
    pressed = true;
    return false;
  };
  // After the press: the window says at once that it stops, while the work still runs, and then
  // counts the originals put back.
  std::function<bool()> look_at_stop = [&] {
    const TWin32OperationView* operation = host_->Operation();
    const TProgressWindow* progress = operation != nullptr ? operation->Window() : nullptr;
    if (progress == nullptr) return false;
    const std::string now = test::TextOf(progress->Control(TProgressWindow::kStatusId));
    if (stopping_status.empty()) {
      if (::IsWindowEnabled(::GetDlgItem(progress->Handle(), IDCANCEL))) return false;
      stopping_status = now;
      stopping_shown = true;
      return false;
    }
    if (!putting_back || now.rfind("Stopping: ", 0) != 0) return false;
    back_status = now;
    back_shown = true;
    return true;
  };
  std::function<bool()> steps = [&] { return pressed ? look_at_stop() : step(); };
  Repeat(steps);
  bool stopped = false;
  const auto wait_for = [](const std::atomic<bool>& shown) {
    for (int i = 0; i < 10000 && !shown; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  };
  try {
    host_->RunOperation([&](TProgressObserver* progress) {
      progress->Planned(Phase::kUninstall, 10, 0);
      for (int i = 0; i < 3; ++i) {
        progress->FileBegun(fa_ + "\\f" + std::to_string(i), 0);
        progress->FileDone();
      }
      progress->FileBegun(fa_ + "\\texture.dds", 0);
      told = true;
      // Ten seconds at most, so that a window that never opens fails the test rather than hangs it.
      for (int i = 0; i < 10000 && !progress->CancelRequested(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      if (!progress->CancelRequested()) return;
      wait_for(stopping_shown);
      progress->Planned(Phase::kStopping, 4855, 0);
      for (int i = 0; i < 12; ++i) {
        progress->FileBegun(fa_ + "\\o" + std::to_string(i), 0);
        progress->FileDone();
      }
      progress->FileBegun(fa_ + "\\o12", 0);
      putting_back = true;
      wait_for(back_shown);
      throw ELibOperationCancelled("Abgebrochen: 3 von 10 Dateien wurden gelöscht", {});
    });
  } catch (const ELibOperationCancelled&) {
    stopped = true;
  }
  current_step = nullptr;
  EXPECT_FALSE(open_before_the_delay);
  EXPECT_TRUE(opened);
  EXPECT_TRUE(stopped) << "the operation was not stopped";
  EXPECT_EQ(caption, test::Wide(program_->Application().Title()));
  EXPECT_EQ(status, "Uninstalling 4 of 10 files");
  EXPECT_EQ(name, "texture.dds");
  EXPECT_EQ(bar, 300);
  EXPECT_EQ(stopping_status, "Stopping...");
  EXPECT_EQ(back_status, "Stopping: 12 of 4,855 originals back");
  EXPECT_TRUE(main_disabled);
  EXPECT_TRUE(same_font);
  // Scaled as the main window is: by its width over the table's (the tests run once more at 120
  // pixels per inch).
  const auto scaled = [&](int design) {
    return MulDivRounded(design, host_->MainWindow()->Layout().client_width, kMainWindow.client_width);
  };
  EXPECT_NEAR(client.right, scaled(320), 1);
  EXPECT_NEAR(client.bottom, scaled(112), 1);
  EXPECT_NEAR(cancel.right - cancel.left, scaled(75), 1);
  EXPECT_NEAR(cancel.bottom - cancel.top, scaled(25), 1);
  // Closed by itself at the end, the main window given back.
  EXPECT_EQ(host_->Operation(), nullptr);
  EXPECT_EQ(::FindWindowA(TProgressWindow::kClassName, nullptr), nullptr);
  EXPECT_TRUE(::IsWindowEnabled(Main()));
}

INSTANTIATE_TEST_SUITE_P(
    Ways, ProgressWindowTest,
    ::testing::Values(CancelWay{"CancelButton",
                                [](HWND w) { ::PostMessageA(::GetDlgItem(w, IDCANCEL), BM_CLICK, 0, 0); }},
                      CancelWay{"Escape",
                                [](HWND w) {
                                  const HWND focus = ::GetDlgItem(w, IDCANCEL);
                                  ::PostMessageA(focus, WM_KEYDOWN, VK_ESCAPE, 1);
                                  ::PostMessageA(focus, WM_KEYUP, VK_ESCAPE, 0xC0000001);
                                }},
                      CancelWay{"CloseBox", [](HWND w) { ::PostMessageA(w, WM_CLOSE, 0, 0); }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
