// Measures the store's install, uninstall and listing side by side with the tools a user would
// pick instead (cp, rm, find), on the fixtures that bench/fixtures.sh makes. Every figure is the
// median of several runs, ours and theirs taking turns; before each run the file system is
// flushed, so that one run's write-back does not slow the next. Each side is measured by the
// wall clock, which decides the goals, and by the processor time it took (user and system),
// which moves far less with the load of other programs. Prints a table and writes the figures
// as CSV for the plot.
//
//   dorvane_bench FIXTURES [--repeat N] [--repeat-large N] [--csv FILE] [--cli PATH] [--only NAME]
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "platform/attributes.h"
#include "platform/current_directory.h"
#include "platform/directory_search.h"
#include "source/source_listing.h"
#include "store/exception.h"
#include "store/lib_store.h"
#include "ui/control_table.h"
#include "ui/directory_list_box.h"
#include "ui/operation_progress.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

struct Options {
  std::string fixtures;
  int repeat = 5;
  int repeat_large = 3;  // for the libs of 100,000 files
  std::string csv;
  std::string cli;
  std::string only;
};

// One run's wall-clock time and processor time, in ms.
struct Sample {
  double wall = 0;
  double cpu = 0;
};

// One line of the results: our figure, the other tool's, and the goal between them.
struct Row {
  std::string name;
  std::string ours_label;
  double ours = 0;
  std::string theirs_label;
  double theirs = 0;
  std::string unit;  // "ms" or "MiB"
  std::string goal;  // e.g. "ratio <= 1.0"
  bool met = false;
  double bytes = 0;  // the data an install moved, for the throughput
  std::string note;
  double ours_cpu = 0;  // processor times, for the rows in ms
  double theirs_cpu = 0;
};

double Milliseconds(Clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

double CpuMilliseconds(const rusage& usage) {
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

// Measures a stretch of this process's own work.
class Stopwatch {
 public:
  Stopwatch() : start_(Clock::now()) { ::getrusage(RUSAGE_SELF, &usage_); }
  Sample Stop() const {
    rusage now{};
    ::getrusage(RUSAGE_SELF, &now);
    return {Milliseconds(Clock::now() - start_), CpuMilliseconds(now) - CpuMilliseconds(usage_)};
  }

 private:
  Clock::time_point start_;
  rusage usage_{};
};

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Flushes the file system that holds `path`, outside the measured time.
void Flush(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::syncfs(fd);
  ::close(fd);
}

void Remove(const std::string& path) {
  std::error_code error;
  fs::remove_all(path, error);
}

std::string Fresh(const std::string& path) {
  Remove(path);
  fs::create_directories(path);
  return path;
}

struct ChildOutcome {
  int exit_code = -1;
  Sample time;
};

// Runs a program with its output thrown away, as a user's shell would run it.
ChildOutcome RunChild(const std::vector<std::string>& arguments) {
  std::vector<char*> argv;
  for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  ChildOutcome outcome;
  const auto start = Clock::now();
  pid_t pid = 0;
  if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
    posix_spawn_file_actions_destroy(&actions);
    std::cerr << "cannot start " << arguments[0] << "\n";
    return outcome;
  }
  int status = 0;
  rusage usage{};
  ::wait4(pid, &status, 0, &usage);
  outcome.time = {Milliseconds(Clock::now() - start), CpuMilliseconds(usage)};
  posix_spawn_file_actions_destroy(&actions);
  outcome.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return outcome;
}

std::vector<std::string> SourceList(const std::string& directory) {
  TStringVector list;
  ListSourceFiles(directory, list);
  return list.Lines();
}

double TotalBytes(const std::vector<std::string>& files) {
  double total = 0;
  for (const auto& file : files) total += static_cast<double>(fs::file_size(file));
  return total;
}

// Times `ours` and `theirs` in turn, `repeat` times each after one unmeasured run of both, with
// `prepare` (unmeasured) before every run. Returns the medians of each side.
std::pair<Sample, Sample> Alternate(int repeat, const std::function<void(bool ours)>& prepare,
                                    const std::function<Sample()>& ours,
                                    const std::function<Sample()>& theirs) {
  std::vector<double> a_wall, a_cpu, b_wall, b_cpu;
  for (int run = 0; run <= repeat; ++run) {
    prepare(true);
    const Sample x = ours();
    prepare(false);
    const Sample y = theirs();
    if (run == 0) continue;  // the first warms the caches
    a_wall.push_back(x.wall);
    a_cpu.push_back(x.cpu);
    b_wall.push_back(y.wall);
    b_cpu.push_back(y.cpu);
  }
  return {{Median(a_wall), Median(a_cpu)}, {Median(b_wall), Median(b_cpu)}};
}

// A row of two timed sides; the goal is judged on the wall clock.
Row TimedRow(std::string name, std::string ours_label, Sample ours, std::string theirs_label, Sample theirs,
             std::string goal, bool met, double bytes, std::string note) {
  Row row{std::move(name), std::move(ours_label),
          ours.wall,       std::move(theirs_label),
          theirs.wall,     "ms",
          std::move(goal), met,
          bytes,           std::move(note)};
  row.ours_cpu = ours.cpu;
  row.theirs_cpu = theirs.cpu;
  return row;
}

Sample TimeAddLib(const std::string& fa, const std::vector<std::string>& files) {
  TLibStore store;
  const Stopwatch watch;
  store.AddLib(fa, files);
  return watch.Stop();
}

Sample TimeCp(const std::vector<std::string>& flags, const std::string& into,
              const std::vector<std::string>& files) {
  std::vector<std::string> arguments = {"cp"};
  arguments.insert(arguments.end(), flags.begin(), flags.end());
  arguments.insert(arguments.end(), files.begin(), files.end());
  arguments.push_back(into);
  const auto outcome = RunChild(arguments);
  if (outcome.exit_code != 0) std::cerr << "cp failed into " << into << "\n";
  return outcome.time;
}

// An install of a lib against cp of the same files, each into a fresh directory.
struct InstallAgainstCp {
  std::vector<std::string> files;
  Sample ours;
  Sample theirs;
};

InstallAgainstCp MeasureInstallAgainstCp(const Options& options, const std::string& lib,
                                         const std::string& work, const std::vector<std::string>& cp_flags) {
  InstallAgainstCp measured{SourceList(lib), {}, {}};
  const std::string fa = work + "/fa";
  const std::string copy = work + "/cp";
  std::tie(measured.ours, measured.theirs) = Alternate(
      options.repeat,
      [&](bool) {
        Remove(fa);
        Remove(copy);
        Flush(work);
        Fresh(fa);
        Fresh(copy);
      },
      [&] { return TimeAddLib(fa, measured.files); }, [&] { return TimeCp(cp_flags, copy, measured.files); });
  Remove(fa);
  Remove(copy);
  return measured;
}

// An install against cp of the same files into a fresh directory, on ext4 and on a file system that
// shares blocks. The goal: no slower than cp by the wall clock (ratio <= 1.0).
Row AddAgainstCp(const Options& options, const std::string& name, const std::string& lib,
                 const std::string& work, const std::vector<std::string>& cp_flags,
                 const std::string& cp_label) {
  const auto [files, ours, theirs] = MeasureInstallAgainstCp(options, lib, work, cp_flags);
  return TimedRow(name, "AddLib", ours, cp_label, theirs, "ratio <= 1.0", ours.wall <= theirs.wall,
                  TotalBytes(files), std::to_string(files.size()) + " files");
}

// The cost of the progress observer: the same install with the observer the window gives it (every
// file begun, copied, done and a stop asked for between each) against one without. The goal: at
// most 2 % slower.
Row ObserverCost(const Options& options, const std::string& name, const std::string& lib,
                 const std::string& work) {
  const std::vector<std::string> files = SourceList(lib);
  const std::string fa = work + "/fa";
  const auto [observed, plain] = Alternate(
      options.repeat,
      [&](bool) {
        Remove(fa);
        Flush(work);
        Fresh(fa);
      },
      [&] {
        TOperationProgress progress;
        TLibStore store;
        const Stopwatch watch;
        store.AddLib(fa, files, &progress);
        return watch.Stop();
      },
      [&] { return TimeAddLib(fa, files); });
  Remove(fa);
  return TimedRow(name, "AddLib, observed", observed, "AddLib", plain, "ratio <= 1.02",
                  observed.wall <= 1.02 * plain.wall, TotalBytes(files),
                  std::to_string(files.size()) + " files");
}

// The clone's gain: an install on a file system that shares blocks against a byte copy of the same
// files (cp --reflink=never). The goal: at least 20 times faster than the byte copy.
Row ReflinkGain(const Options& options, const std::string& name, const std::string& lib,
                const std::string& work) {
  const auto [files, ours, theirs] =
      MeasureInstallAgainstCp(options, lib, work, {"--reflink=never", "--preserve=mode,timestamps"});
  return TimedRow(name, "AddLib (clone)", ours, "cp --reflink=never", theirs, "byte copy / AddLib >= 20",
                  theirs.wall >= 20 * ours.wall, TotalBytes(files), std::to_string(files.size()) + " files");
}

// The listing of a folder of 100,000 files against find. The goal: within 1.5 times find's time.
Row ListingAgainstFind(const Options& options, const std::string& many) {
  std::size_t listed = 0;
  const auto [ours, theirs] = Alternate(
      options.repeat, [](bool) {},
      [&] {
        TStringVector list;
        const Stopwatch watch;
        ListSourceFiles(many, list);
        const Sample sample = watch.Stop();
        listed = list.Lines().size();
        return sample;
      },
      [&] {
        return RunChild({"find", many, "-maxdepth", "1", "-type", "f"}).time;
      });
  return TimedRow("list 100,000 files", "ListSourceFiles", ours, "find -maxdepth 1 -type f", theirs,
                  "ratio <= 1.5", ours.wall <= 1.5 * theirs.wall, 0, std::to_string(listed) + " listed");
}

// The search that a directory tree's rebuild stands on: every entry of a folder of 10,000
// subdirectories, against find of the same.
Row SearchOfSubdirectories(const Options& options, const std::string& tree) {
  std::size_t directories = 0;
  const auto [ours, theirs] = Alternate(
      options.repeat, [](bool) {},
      [&] {
        directories = 0;
        const Stopwatch watch;
        auto search = platform::DirectorySearch::Begin(tree + "/*");
        for (bool more = search.ok(); more; more = search->Next().ok()) {
          if (search->Entry().attributes & platform::attributes::kDirectory) ++directories;
        }
        return watch.Stop();
      },
      [&] {
        return RunChild({"find", tree, "-maxdepth", "1", "-type", "d"}).time;
      });
  return TimedRow("search 10,000 subdirectories", "DirectorySearch", ours, "find -maxdepth 1 -type d", theirs,
                  "(none: for the tree)", true, 0, std::to_string(directories) + " directories");
}

// The uninstall of a recorded lib of 1,000 files against rm of the same files. The goal: within
// 1.5 times rm's time.
Row UninstallAgainstRm(const Options& options, const std::string& lib, const std::string& work) {
  const auto files = SourceList(lib);
  const std::string fa = work + "/fa";
  const std::string copy = work + "/rm";
  std::vector<std::string> copied;
  for (const auto& file : files) copied.push_back(copy + "/" + fs::path(file).filename().string());
  const auto [ours, theirs] = Alternate(
      options.repeat,
      [&](bool ours) {
        Remove(fa);
        Remove(copy);
        if (ours) {
          Fresh(fa);
          TLibStore().AddLib(fa, files);
        } else {
          Fresh(copy);
          TimeCp({"--preserve=mode,timestamps"}, copy, files);
        }
        Flush(work);
      },
      [&] {
        TLibStore store;
        const Stopwatch watch;
        store.UninstallLibs(fa);
        return watch.Stop();
      },
      [&] {
        std::vector<std::string> arguments = {"rm", "-f"};
        arguments.insert(arguments.end(), copied.begin(), copied.end());
        return RunChild(arguments).time;
      });
  Remove(fa);
  Remove(copy);
  return TimedRow("uninstall 1,000 files", "UninstallLibs", ours, "rm -f", theirs, "ratio <= 1.5",
                  ours.wall <= 1.5 * theirs.wall, 0, std::to_string(files.size()) + " files");
}

std::string Count(std::size_t files) {
  std::string digits = std::to_string(files);
  for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3)
    digits.insert(static_cast<std::size_t>(at), ",");
  return digits;
}

// The growth with the number of files: an install of a lib of small files against cp of its
// folder, and the uninstall of it against rm of the copied folder, each into a fresh directory.
// cp and rm take the folder, not the files one by one: 100,000 paths do not fit one command line.
// The goals at every size are those of 1,000 files: the install no slower than cp, the uninstall
// within 1.5 times rm.
void Scaling(const Options& options, const std::string& lib, const std::string& work,
             std::vector<Row>& rows) {
  const auto files = SourceList(lib);
  const int repeat = files.size() >= 100000 ? std::min(options.repeat, options.repeat_large) : options.repeat;
  const std::string fa = work + "/fa";
  const std::string copy = work + "/cp";
  const std::string note = std::to_string(files.size()) + " files, " + std::to_string(repeat) + " runs";
  const auto [add_ours, add_theirs] = Alternate(
      repeat,
      [&](bool) {
        Remove(fa);
        Remove(copy);
        Flush(work);
        Fresh(fa);
      },
      [&] { return TimeAddLib(fa, files); },
      [&] {
        return RunChild({"cp", "-r", "--preserve=mode,timestamps", lib, copy}).time;
      });
  rows.push_back(TimedRow("scale: add " + Count(files.size()) + " files", "AddLib", add_ours, "cp -r",
                          add_theirs, "ratio <= 1.0", add_ours.wall <= add_theirs.wall, TotalBytes(files),
                          note));
  const auto [uninstall_ours, uninstall_theirs] = Alternate(
      repeat,
      [&](bool ours) {
        Remove(fa);
        Remove(copy);
        if (ours) {
          Fresh(fa);
          TLibStore().AddLib(fa, files);
        } else {
          RunChild({"cp", "-r", "--preserve=mode,timestamps", lib, copy});
        }
        Flush(work);
      },
      [&] {
        TLibStore store;
        const Stopwatch watch;
        store.UninstallLibs(fa);
        return watch.Stop();
      },
      [&] {
        return RunChild({"rm", "-rf", copy}).time;
      });
  Remove(fa);
  Remove(copy);
  rows.push_back(TimedRow("scale: uninstall " + Count(files.size()) + " files", "UninstallLibs",
                          uninstall_ours, "rm -rf", uninstall_theirs, "ratio <= 1.5",
                          uninstall_ours.wall <= 1.5 * uninstall_theirs.wall, 0, note));
}

// The peak resident memory of a program run, in MiB, and how the program ended.
struct PeakRun {
  double mib = 0;
  int exit_code = -1;
};

// The measurement goes through /usr/bin/time, whose own small process starts the program: the
// kernel adds the memory a process had before its exec to the figure it reports, and a child
// started from here would carry the benchmark's own.
PeakRun PeakMemory(const std::vector<std::string>& arguments, const std::string& report) {
  std::vector<std::string> timed = {"/usr/bin/time", "-f", "%M", "-o", report};
  timed.insert(timed.end(), arguments.begin(), arguments.end());
  const auto outcome = RunChild(timed);
  std::ifstream in(report);
  std::string line;
  long kib = 0;
  while (std::getline(in, line)) {
    // time writes "Command exited with non-zero status 1" before the figure.
    if (!line.empty() && std::isdigit(static_cast<unsigned char>(line[0]))) kib = std::atol(line.c_str());
  }
  return {static_cast<double>(kib) / 1024, outcome.exit_code};
}

// The peak memory of the command line's install of a lib, beside that of an empty lib. The goal:
// under `limit_mib` (16 MiB for 10,000 files, 64 MiB for 100,000).
Row CliPeakMemory(const Options& options, const std::string& lib, const std::string& empty,
                  const std::string& work, double limit_mib) {
  const std::string fa = work + "/fa";
  const std::string report = work + "/time.txt";
  const std::size_t files = SourceList(lib).size();
  const std::string name = "dorvane-cli add, " + Count(files) + " files";
  char goal[32];
  std::snprintf(goal, sizeof goal, "peak < %.0f MiB", limit_mib);
  if (::access("/usr/bin/time", X_OK) != 0) {
    std::cerr << "... /usr/bin/time is missing (apt-get install time): the peak memory is not measured\n";
    return {name, "peak memory",
            0,    "same, 0 files",
            0,    "MiB",
            goal, false,
            0,    "not measured: /usr/bin/time missing"};
  }
  std::vector<double> peaks;
  std::vector<double> baselines;
  int exit_code = -1;
  for (int run = 0; run < std::max(1, options.repeat / 2); ++run) {
    Fresh(fa);
    const PeakRun add = PeakMemory({options.cli, "add", fa, lib}, report);
    peaks.push_back(add.mib);
    exit_code = add.exit_code;
    Fresh(fa);
    baselines.push_back(PeakMemory({options.cli, "add", fa, empty}, report).mib);
  }
  Remove(fa);
  Remove(report);
  Flush(work);
  const double peak = *std::max_element(peaks.begin(), peaks.end());
  Row row{name,
          "peak memory",
          peak,
          "same, 0 files",
          Median(baselines),
          "MiB",
          goal,
          peak < limit_mib && exit_code == 0,
          0,
          {}};
  row.note = "exit code " + std::to_string(exit_code);
  return row;
}

// The memory a manifest of m bytes takes: dorvane-cli installed reads it whole and prints it, once
// of one line of 30 MB (a hand-edited hostile one), once of 30 MB of ordinary paths. The figure is
// the peak beyond that of the same command on an empty manifest; the goal is 3 m.
std::vector<Row> ManifestMemory(const Options& options, const std::string& work) {
  const std::string fa = work + "/fa";
  const std::string report = work + "/time.txt";
  constexpr std::size_t kBytes = 30 << 20;
  std::vector<Row> rows;
  if (::access("/usr/bin/time", X_OK) != 0) return rows;
  struct Kind {
    const char* name;
    bool one_line;
  };
  for (const Kind kind : {Kind{"one line", true}, Kind{"ordinary paths", false}}) {
    Fresh(fa);
    std::string bytes;
    if (kind.one_line) {
      bytes.assign(kBytes - 2, 'x');
      bytes += "\r\n";
    } else {
      for (std::size_t i = 0; bytes.size() < kBytes; ++i)
        bytes += fa + "/textures-of-a-big-lib-" + std::to_string(i) + ".dds\r\n";
    }
    std::ofstream(fa + "/dorvane.dat", std::ios::binary) << bytes;
    int exit_code = -1;
    std::vector<double> peaks;
    for (int run = 0; run < std::max(1, options.repeat / 2); ++run) {
      const PeakRun installed = PeakMemory({options.cli, "installed", fa}, report);
      peaks.push_back(installed.mib);
      exit_code = installed.exit_code;
    }
    std::ofstream(fa + "/dorvane.dat", std::ios::binary | std::ios::trunc);
    const double baseline = PeakMemory({options.cli, "installed", fa}, report).mib;
    const double peak = *std::max_element(peaks.begin(), peaks.end());
    const double mib = static_cast<double>(bytes.size()) / (1 << 20);
    char goal[48];
    std::snprintf(goal, sizeof goal, "peak - empty <= 3 x %.0f MiB", mib);
    Row row{std::string("dorvane-cli installed, 30 MB manifest of ") + kind.name,
            "peak memory",
            peak,
            "same, empty manifest",
            baseline,
            "MiB",
            goal,
            exit_code == 0 && peak - baseline <= 3 * mib,
            0,
            {}};
    row.note = "exit code " + std::to_string(exit_code);
    rows.push_back(row);
  }
  Remove(fa);
  Remove(report);
  return rows;
}

// The rebuild of a directory tree's entries when it enters a folder of 10,000 subdirectories (the
// chain, one search, the sort by the user's locale), coming from the folder above each time,
// beside find listing the same subdirectories. The goal: under 50 ms.
std::optional<Row> TreeRebuild(const Options& options, const std::string& tree) {
  const auto before = platform::CurrentDirectory();
  const std::string parent = fs::path(tree).parent_path().string();
  if (!platform::ChangeDirectory(parent)) return std::nullopt;
  TDirectoryListBox box(ControlRow(TControlId::kDirectoryListBox1));
  std::size_t entries = 0;
  const auto [ours, theirs] = Alternate(
      options.repeat,
      [&](bool ours) {
        if (ours) box.SetDirectory(parent);
      },
      [&] {
        const Stopwatch watch;
        box.SetDirectory(tree);
        const Sample sample = watch.Stop();
        entries = box.Entries().size();
        return sample;
      },
      [&] {
        return RunChild({"find", tree, "-mindepth", "1", "-maxdepth", "1", "-type", "d"}).time;
      });
  if (before) (void)platform::ChangeDirectory(*before);
  return TimedRow("tree rebuild, 10,000 subdirectories", "TDirectoryListBox", ours,
                  "find -maxdepth 1 -type d", theirs, "under 50 ms", ours.wall < 50, 0,
                  std::to_string(entries) + " entries");
}

bool IsMountPoint(const std::string& path) {
  struct stat here {};
  struct stat parent {};
  return ::stat(path.c_str(), &here) == 0 && ::stat((path + "/..").c_str(), &parent) == 0 &&
         here.st_dev != parent.st_dev;
}

std::string Format(double value) {
  char text[32];
  std::snprintf(text, sizeof text, value >= 100 ? "%.0f" : value >= 10 ? "%.1f" : "%.2f", value);
  return text;
}

std::string Cpu(const Row& row) {
  if (row.unit != "ms") return "";
  return Format(row.ours_cpu) + " / " + Format(row.theirs_cpu) + " (" +
         Format(row.theirs_cpu > 0 ? row.ours_cpu / row.theirs_cpu : 0) + ")";
}

void Print(const std::vector<Row>& rows) {
  std::printf("\n%-32s %-16s %10s   %-26s %10s %8s   %-26s %-4s %-24s %s\n", "case", "ours", "", "theirs", "",
              "ratio", "goal", "met", "cpu ms ours / theirs", "");
  for (const auto& row : rows) {
    const double ratio = row.theirs > 0 ? row.ours / row.theirs : 0;
    std::printf("%-32s %-16s %7s %-3s  %-26s %7s %-3s %7s   %-26s %-4s %-24s %s\n", row.name.c_str(),
                row.ours_label.c_str(), Format(row.ours).c_str(), row.unit.c_str(), row.theirs_label.c_str(),
                Format(row.theirs).c_str(), row.unit.c_str(), Format(ratio).c_str(), row.goal.c_str(),
                row.met ? "yes" : "NO", Cpu(row).c_str(), row.note.c_str());
  }
}

void WriteCsv(const std::string& path, const std::vector<Row>& rows) {
  std::ofstream out(path);
  out << "case,ours_label,ours,theirs_label,theirs,unit,ratio,goal,met,bytes,ours_cpu,theirs_cpu,note\n";
  for (const auto& row : rows) {
    out << '"' << row.name << "\",\"" << row.ours_label << "\"," << row.ours << ",\"" << row.theirs_label
        << "\"," << row.theirs << ',' << row.unit << ',' << (row.theirs > 0 ? row.ours / row.theirs : 0)
        << ",\"" << row.goal << "\"," << (row.met ? "yes" : "no") << ',' << row.bytes << ',' << row.ours_cpu
        << ',' << row.theirs_cpu << ",\"" << row.note << "\"\n";
  }
}

std::optional<Options> Parse(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    auto value = [&]() -> std::string { return i + 1 < argc ? argv[++i] : ""; };
    if (argument == "--repeat") {
      options.repeat = std::max(1, std::atoi(value().c_str()));
    } else if (argument == "--repeat-large") {
      options.repeat_large = std::max(1, std::atoi(value().c_str()));
    } else if (argument == "--csv") {
      options.csv = value();
    } else if (argument == "--cli") {
      options.cli = value();
    } else if (argument == "--only") {
      options.only = value();
    } else if (options.fixtures.empty() && argument[0] != '-') {
      options.fixtures = argument;
    } else {
      return std::nullopt;
    }
  }
  if (options.fixtures.empty()) return std::nullopt;
  if (options.cli.empty()) options.cli = (fs::path(argv[0]).parent_path() / "dorvane-cli").string();
  return options;
}

}  // namespace

int main(int argc, char** argv) {
  const auto parsed = Parse(argc, argv);
  if (!parsed) {
    std::cerr
        << "usage: dorvane_bench FIXTURES [--repeat N] [--repeat-large N] [--csv FILE] [--cli PATH] [--only "
           "add|observer|reflink|list|tree|uninstall|scale|memory]\n";
    return 2;
  }
  const Options& options = *parsed;
  const std::string& f = options.fixtures;
  auto wanted = [&](const char* group) { return options.only.empty() || options.only == group; };
  auto step = [](const char* what) { std::cerr << "... " << what << std::endl; };
  const std::string work = Fresh(f + "/work");

  std::vector<Row> rows;
  try {
    const std::vector<std::string> cp_flags = {"--preserve=mode,timestamps"};
    if (wanted("add")) {
      step("AddLib against cp, 1,000 files of 16 KiB");
      rows.push_back(AddAgainstCp(options, "add 1,000 x 16 KiB", f + "/small", work, cp_flags, "cp"));
      step("AddLib against cp, 8 files of 128 MiB");
      rows.push_back(AddAgainstCp(options, "add 8 x 128 MiB", f + "/large", work, cp_flags, "cp"));
    }
    if (wanted("observer")) {
      step("AddLib with the progress observer against AddLib without, 1,000 files of 16 KiB");
      rows.push_back(ObserverCost(options, "observer: add 1,000 x 16 KiB", f + "/small", work));
    }
    if (wanted("reflink")) {
      const std::string mount = f + "/reflink";
      if (!IsMountPoint(mount)) {
        std::cerr << "... no file system that shares blocks is mounted at " << mount
                  << ": the reflink rows are left out (bench/run.sh mounts one where the machine allows)\n";
      } else {
        const std::string there = Fresh(mount + "/work");
        step("on the reflink file system: AddLib against cp and against a byte copy");
        rows.push_back(
            AddAgainstCp(options, "reflink fs: add 1,000 x 16 KiB", mount + "/small", there, cp_flags, "cp"));
        rows.push_back(
            AddAgainstCp(options, "reflink fs: add 8 x 128 MiB", mount + "/large", there, cp_flags, "cp"));
        rows.push_back(ReflinkGain(options, "reflink fs: clone 1,000 x 16 KiB", mount + "/small", there));
        rows.push_back(ReflinkGain(options, "reflink fs: clone 8 x 128 MiB", mount + "/large", there));
        Remove(there);
      }
    }
    if (wanted("list")) {
      step("ListSourceFiles against find, 100,000 files");
      rows.push_back(ListingAgainstFind(options, f + "/many"));
    }
    if (wanted("tree")) {
      step("DirectorySearch of 10,000 subdirectories");
      rows.push_back(SearchOfSubdirectories(options, f + "/tree"));
      if (auto row = TreeRebuild(options, f + "/tree")) {
        rows.push_back(*row);
      } else {
        std::cerr << "... the directory tree could not enter " << f << "/tree: not measured\n";
      }
    }
    if (wanted("uninstall")) {
      step("UninstallLibs against rm, 1,000 files");
      rows.push_back(UninstallAgainstRm(options, f + "/small", work));
    }
    if (wanted("scale")) {
      for (const char* lib : {"/scale-1k", "/lib-10k", "/scale-100k"}) {
        step((std::string("AddLib against cp and UninstallLibs against rm, ") + (f + lib)).c_str());
        Scaling(options, f + lib, work, rows);
      }
    }
    if (wanted("memory")) {
      step("peak memory of dorvane-cli add, 10,000 and 100,000 files");
      rows.push_back(CliPeakMemory(options, f + "/lib-10k", f + "/empty", work, 16));
      rows.push_back(CliPeakMemory(options, f + "/scale-100k", f + "/empty", work, 64));
      step("peak memory of dorvane-cli installed, 30 MB manifests");
      for (auto& row : ManifestMemory(options, work)) rows.push_back(row);
    }
  } catch (const Exception& failure) {
    std::cerr << "the benchmark failed: " << failure.Message() << "\n";
    return 1;
  }
  Remove(work);
  Print(rows);
  if (!options.csv.empty()) WriteCsv(options.csv, rows);
  return 0;
}
