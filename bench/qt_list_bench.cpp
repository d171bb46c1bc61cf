// Measures how long the Linux program's list takes to fill with the paths of a big folder, in the
// real main window on Qt's offscreen platform: the model takes every line, the view follows, and
// the events that a fill leaves (the paint among them) are handled, as the window would before it
// shows the result. Beside it, the same fill with the view told of every line on its own, as it
// was before fills were bracketed. Appends its rows to the benchmark's CSV.
//
//   dorvane_qt_list_bench FOLDER [--repeat N] [--csv FILE]
#include <sys/resource.h>

#include <QApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "source/source_listing.h"
#include "ui/project1.h"
#include "ui/qt/qt_host.h"

namespace {

using Clock = std::chrono::steady_clock;

double CpuMilliseconds() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

struct Sample {
  double wall = 0;
  double cpu = 0;
};

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Fills the list from the paths, in one update or line by line, and handles what the fill left.
Sample Fill(TListBox& list, const std::vector<std::string>& paths, bool bracketed) {
  list.Clear();
  QCoreApplication::processEvents();
  const auto start = Clock::now();
  const double cpu = CpuMilliseconds();
  if (bracketed) list.BeginUpdate();
  for (const auto& path : paths) list.Add(path);
  if (bracketed) list.EndUpdate();
  QCoreApplication::processEvents();
  return {std::chrono::duration<double, std::milli>(Clock::now() - start).count(), CpuMilliseconds() - cpu};
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: dorvane_qt_list_bench FOLDER [--repeat N] [--csv FILE]\n");
    return 2;
  }
  const std::string folder = argv[1];
  int repeat = 5;
  std::string csv;
  for (int i = 2; i + 1 < argc; i += 2) {
    const std::string option = argv[i];
    if (option == "--repeat") repeat = std::max(1, std::atoi(argv[i + 1]));
    if (option == "--csv") csv = argv[i + 1];
  }
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  int qt_argc = 1;
  char* qt_argv[] = {argv[0], nullptr};
  QApplication application(qt_argc, qt_argv);
  TQtHost host;
  TProgram program(host, argv[0]);
  host.CreateMainWindow(program);
  host.MainWindow()->show();
  QCoreApplication::processEvents();

  TStringVector listed;
  ListSourceFiles(folder, listed);
  const std::vector<std::string> paths = listed.TakeLines();
  TListBox& list = program.Form1().ListBox1;

  std::vector<double> ours_wall, ours_cpu, theirs_wall, theirs_cpu;
  for (int run = 0; run <= repeat; ++run) {
    const Sample ours = Fill(list, paths, true);
    const Sample theirs = Fill(list, paths, false);
    if (run == 0) continue;
    ours_wall.push_back(ours.wall);
    ours_cpu.push_back(ours.cpu);
    theirs_wall.push_back(theirs.wall);
    theirs_cpu.push_back(theirs.cpu);
  }
  const double ours = Median(ours_wall);
  const double theirs = Median(theirs_wall);
  const bool complete = list.Count() == paths.size();
  std::printf(
      "Qt list fill of %zu paths: %.1f ms (processor %.1f ms); told line by line %.1f ms (%.1f ms)%s\n",
      paths.size(), ours, Median(ours_cpu), theirs, Median(theirs_cpu), complete ? "" : ", LINES MISSING");
  if (!csv.empty()) {
    std::ofstream out(csv, std::ios::app);
    out << "\"Qt list fill, " << paths.size() << " paths\",\"TListBoxView\"," << ours
        << ",\"the same, told line by line\"," << theirs << ",ms," << (theirs > 0 ? ours / theirs : 0)
        << ",\"under 1 s\"," << (ours < 1000 && complete ? "yes" : "no") << ",0," << Median(ours_cpu) << ','
        << Median(theirs_cpu) << ",\"" << repeat << " runs\"\n";
  }
  host.DestroyMainWindow();
  return 0;
}
