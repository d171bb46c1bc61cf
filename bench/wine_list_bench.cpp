// Measures how long the Windows program takes to fill its list with the paths of a big folder, in
// the real main window (run under Wine by bench/wine-list.sh). One run opens the folder in the
// source tree as a double-click does: the tree enters it and is drawn, the folder is listed, the
// list takes every path, and the paint that the fill leaves is done. Beside it the listing alone,
// to tell the window's share from the file system's. Prints one line and appends it to a CSV.
//
//   dorvane_wine_list_bench FOLDER [--repeat N] [--csv FILE]
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "platform/executable.h"
#include "source/source_listing.h"
#include "ui/project1.h"
#include "ui/win32/win32_host.h"

namespace {

using Clock = std::chrono::steady_clock;

double MillisecondsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: dorvane_wine_list_bench FOLDER [--repeat N] [--csv FILE]\n");
    return 2;
  }
  const std::string folder = argv[1];
  int repeat = 3;
  std::string csv;
  for (int i = 2; i + 1 < argc; i += 2) {
    const std::string option = argv[i];
    if (option == "--repeat") repeat = std::max(1, std::atoi(argv[i + 1]));
    if (option == "--csv") csv = argv[i + 1];
  }
  // The tree starts beside the folder, so that each run enters it anew.
  std::string parent = folder.substr(0, folder.find_last_of('\\'));
  if (parent.size() == 2) parent += '\\';
  if (!::SetCurrentDirectoryA(parent.c_str())) {
    std::fprintf(stderr, "dorvane_wine_list_bench: %s cannot be entered\n", parent.c_str());
    return 1;
  }

  TWin32Host host(::GetModuleHandleA(nullptr));
  TProgram program(host, *platform::ExecutablePath());
  host.CreateMainWindow(program);
  host.ShowMainWindow();
  host.ProcessPendingMessages();
  TForm1& form = program.Form1();

  std::vector<double> fills, listings;
  std::size_t lines = 0;
  for (int run = 0; run <= repeat; ++run) {
    program.Dispatch([&] { form.DirectoryListBox1.SetDirectory(parent); });
    host.ProcessPendingMessages();

    const auto start = Clock::now();
    program.Dispatch([&] { form.DirectoryListBox1.SetDirectory(folder); });
    host.ProcessPendingMessages();
    const double fill = MillisecondsSince(start);
    lines = form.ListBox1.Count();

    const auto listing_start = Clock::now();
    TStringVector listed;
    ListSourceFiles(folder, listed);
    const double listing = MillisecondsSince(listing_start);
    if (run == 0) continue;
    fills.push_back(fill);
    listings.push_back(listing);
  }
  const double fill = Median(fills);
  const double listing = Median(listings);
  std::printf("Win32 list fill of %zu paths: %.1f ms (the listing alone %.1f ms), %.3f ms a line\n", lines,
              fill, listing, lines > 0 ? fill / static_cast<double>(lines) : 0.0);
  if (!csv.empty()) {
    std::ofstream out(csv, std::ios::app);
    out << "\"Win32 list fill under Wine, " << lines << " paths\",\"TWin32MainWindow\"," << fill
        << ",\"the listing alone\"," << listing << ",ms," << repeat << " runs\n";
  }
  host.DestroyMainWindow();
  return 0;
}
