// Measures how long the Windows program takes to fill its list with the paths of a big folder, in
// the real main window (run under Wine by bench/wine-list.sh). One run opens the folder in the
// source tree as a double-click does: the tree enters it and is drawn, the folder is listed, the
// list takes every path, and the paint that the fill leaves is done. Beside it the listing alone,
// to tell the window's share from the file system's. Prints one line and appends it to a CSV.
//
// With --line-by-line, also the same paths added to the list one by one with its drawing on, as
// the fill was before it was bracketed (slow: keep it to small folders).
//
//   dorvane_wine_list_bench FOLDER [--repeat N] [--csv FILE] [--line-by-line]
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
  bool line_by_line = false;
  for (int i = 2; i < argc; ++i) {
    const std::string option = argv[i];
    if (option == "--line-by-line") line_by_line = true;
    if (i + 1 == argc) break;
    if (option == "--repeat") repeat = std::max(1, std::atoi(argv[++i]));
    if (option == "--csv") csv = argv[++i];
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
  double unbracketed = 0;
  if (line_by_line) {
    TStringVector listed;
    ListSourceFiles(folder, listed);
    const std::vector<std::string> paths = listed.TakeLines();
    form.ListBox1.Clear();
    host.ProcessPendingMessages();
    const auto start = Clock::now();
    program.Dispatch([&] {
      for (const auto& path : paths) form.ListBox1.Add(path);
    });
    host.ProcessPendingMessages();
    unbracketed = MillisecondsSince(start);
    std::printf("the same paths added one by one with the drawing on: %.1f ms, %.3f ms a line\n", unbracketed,
                paths.empty() ? 0.0 : unbracketed / static_cast<double>(paths.size()));
  }
  std::printf("Win32 list fill of %zu paths: %.1f ms (the listing alone %.1f ms), %.3f ms a line\n", lines,
              fill, listing, lines > 0 ? fill / static_cast<double>(lines) : 0.0);
  if (!csv.empty()) {
    // The columns of bench/results/results.csv; the goals are those of 3,000 and 100,000 paths.
    const bool small = lines <= 3000;
    const double goal = small ? 500 : 10000;
    std::ofstream out(csv, std::ios::app);
    out << "\"Win32 list fill under Wine, " << lines << " paths\",\"TWin32MainWindow\"," << fill
        << ",\"the listing alone\"," << listing << ",ms," << (listing > 0 ? fill / listing : 0) << ",\"under "
        << (small ? "0.5 s" : "10 s") << "\"," << (fill < goal && lines > 0 ? "yes" : "no") << ",0,,,\""
        << repeat << " runs, " << (sizeof(void*) == 8 ? "64" : "32") << "-bit build";
    if (line_by_line) out << "; line by line with the drawing on " << unbracketed << " ms";
    out << "\"\n";
  }
  host.DestroyMainWindow();
  return 0;
}
