// Takes the picture of the window for the README: the program on a scratch drive of its own
// (DORVANE_TEST_DRIVE, which wine-run gives it) with an FA directory and a lib opened, captured
// from the screen into a 24-bit BMP. Run by scripts/windows-screenshot.sh; no test.
//   window_screenshot PICTURE.bmp
//   window_screenshot --progress PICTURE.bmp
// With --progress the picture is of the progress window over the main window, during an install
// that the helper plays itself (412 of 1000 files, one of them half copied), its clock set past the
// window's delay.
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/executable.h"
#include "tests/support/lib_folders.h"
#include "ui/project1.h"
#include "ui/win32/win32_host.h"

namespace {

namespace fs = std::filesystem;

void Pump(TWin32Host& host) {
  for (int i = 0; i < 20; ++i) {
    host.ProcessPendingMessages();
    ::Sleep(25);
  }
}

void OpenEntry(TProgram& program, TDirectoryListBox& tree, const std::string& name) {
  for (std::size_t i = 0; i < tree.Entries().size(); ++i) {
    if (tree.Entries()[i].name == name) {
      program.Dispatch([&] { tree.Open(i); });
      return;
    }
  }
}

bool WriteBmp(const std::string& path, HWND window) {
  RECT frame{};
  ::GetWindowRect(window, &frame);
  const int width = frame.right - frame.left;
  const int height = frame.bottom - frame.top;
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = height;  // bottom row first, as BMP files keep it
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  info.bmiHeader.biCompression = BI_RGB;
  const HDC screen = ::GetDC(nullptr);
  const HDC memory = ::CreateCompatibleDC(screen);
  void* bits = nullptr;
  const HBITMAP bitmap = ::CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  const HGDIOBJ before = ::SelectObject(memory, bitmap);
  const bool copied = ::BitBlt(memory, 0, 0, width, height, screen, frame.left, frame.top, SRCCOPY);
  ::GdiFlush();
  const std::size_t stride = (static_cast<std::size_t>(width) * 3 + 3) & ~std::size_t{3};
  BITMAPFILEHEADER file{};
  file.bfType = 0x4D42;  // "BM"
  file.bfOffBits = sizeof file + sizeof info.bmiHeader;
  file.bfSize = static_cast<DWORD>(file.bfOffBits + stride * height);
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(&file), sizeof file);
  out.write(reinterpret_cast<const char*>(&info.bmiHeader), sizeof info.bmiHeader);
  out.write(static_cast<const char*>(bits), static_cast<std::streamsize>(stride * height));
  ::SelectObject(memory, before);
  ::DeleteObject(bitmap);
  ::DeleteDC(memory);
  ::ReleaseDC(nullptr, screen);
  return copied && out.good();
}

std::function<void()>* look_step = nullptr;

void CALLBACK Look(HWND, UINT, UINT_PTR, DWORD) {
  if (look_step != nullptr) (*look_step)();
}

// Plays an install until the picture is taken; the picture holds what the screen shows of the
// main window, the progress window over it.
bool SaveProgressPicture(TWin32Host& host, const fs::path& fa, const std::string& path) {
  const auto start = std::chrono::steady_clock::now();
  // The window's rule reads the clock once at the start, then always two seconds later.
  auto calls = std::make_shared<int>(0);
  host.SetClock([start, calls] { return start + std::chrono::seconds((*calls)++ == 0 ? 0 : 2); });
  bool saved = false;
  int looks_while_open = 0;
  std::function<void()> step = [&] {
    const TWin32OperationView* operation = host.Operation();
    const TProgressWindow* progress = operation ? operation->Window() : nullptr;
    if (progress == nullptr || !::IsWindowVisible(progress->Handle())) return;
    // A few looks later, once both windows are painted.
    if (++looks_while_open < 10) return;
    look_step = nullptr;
    saved = WriteBmp(path, host.MainWindow()->Handle());
    ::PostMessageA(progress->Handle(), WM_CLOSE, 0, 0);
  };
  look_step = &step;
  const UINT_PTR timer = ::SetTimer(nullptr, 0, 20, Look);
  try {
    host.RunOperation([&](TProgressObserver* observer) {
      observer->Planned(TProgressObserver::Phase::kInstall, 1000, 1000ull * 4 * 1024 * 1024);
      for (int i = 0; i < 411; ++i) {
        observer->FileBegun((fa / "tile.pcx").string(), 4 * 1024 * 1024);
        observer->FileDone();
      }
      observer->FileBegun((fa / "sand.wav").string(), 4 * 1024 * 1024);
      observer->FileProgress(2 * 1024 * 1024);
      while (!observer->CancelRequested()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    });
  } catch (const std::exception&) {
  }
  ::KillTimer(nullptr, timer);
  look_step = nullptr;
  return saved;
}

}  // namespace

int main(int argc, char** argv) {
  const char* drive = std::getenv("DORVANE_TEST_DRIVE");
  const bool progress = argc == 3 && std::string(argv[1]) == "--progress";
  if ((argc != 2 && !progress) || drive == nullptr) {
    std::fprintf(stderr, "usage: window_screenshot [--progress] PICTURE.bmp, run by wine-run\n");
    return 2;
  }
  const std::string root = std::string(drive) + "\\";
  const test::LibFolders demo(root, test::LibFolders::FaPlace::kBesideTheLibs,
                              test::LibFolders::Files::kShowcase);
  demo.RememberFa();
  fs::current_path(root);

  TWin32Host host(::GetModuleHandleA(nullptr));
  int status = 1;
  {
    TProgram program(host, *platform::ExecutablePath());
    host.CreateMainWindow(program);
    host.ShowMainWindow();
    Pump(host);
    OpenEntry(program, program.Form1().DirectoryListBox1, "libs");
    OpenEntry(program, program.Form1().DirectoryListBox1, "desert");
    program.Dispatch([&] { program.Form1().ListBox1.Select(2); });
    host.FocusControl(TControlId::kButton5);
    Pump(host);
    const HWND window = host.MainWindow()->Handle();
    ::RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
    Pump(host);
    if (progress) {
      status = SaveProgressPicture(host, demo.Fa(), argv[argc - 1]) ? 0 : 1;
    } else {
      status = WriteBmp(argv[argc - 1], window) ? 0 : 1;
    }
    host.DestroyMainWindow();
  }
  return status;
}
