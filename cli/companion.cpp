#include "cli/companion.h"

#include <algorithm>
#include <exception>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cli/dry_run.h"
#include "dorvane_version.h"
#include "platform/current_directory.h"
#include "platform/result.h"
#include "source/source_listing.h"
#include "store/backup.h"
#include "store/case_rule.h"
#include "store/io_error.h"
#include "store/verify.h"
#include "ui/error_text.h"

namespace {

constexpr const char* kProgram = "dorvane-cli";

using Directories = std::vector<std::string>;

// One command: its name, the directories it takes (each one turned into its directory value
// before the command runs), what it does, and the work itself; and the option it may take before
// its directories.
struct TCommand {
  const char* name;
  std::vector<const char*> parameters;
  const char* summary;
  void (*run)(TCompanion& companion, const Directories& directories);
  const char* option = nullptr;
};

std::vector<std::string> SourceList(const std::string& lib_directory) {
  TStringVector list;
  ListSourceFiles(lib_directory, list);
  return list.TakeLines();
}

void PrintLines(TCompanion& companion, const std::vector<std::string>& lines) {
  for (const auto& line : lines) companion.Out() << line << '\n';
}

// The files add would copy, one a line. A file whose name differs from an earlier one's only in
// letter case, which an install into a directory where case counts leaves out, is marked on the
// error stream, so that the listing itself stays one path a line.
void PrintSourceList(TCompanion& companion, const std::string& lib_directory) {
  const auto list = SourceList(lib_directory);
  PrintLines(companion, list);
  for (const auto& pair : CasePairs(list))
    companion.Err() << list[pair.later] << ": " << pair.reason.Text() << '\n';
}

// The originals, then after an empty line the changed versions kept aside, when there are any.
void PrintBackups(TCompanion& companion, const std::string& fa_directory) {
  PrintLines(companion, WaitingOriginals(fa_directory));
  const std::vector<std::string> kept = KeptChangedVersions(fa_directory);
  if (kept.empty()) return;
  companion.Out() << '\n';
  PrintLines(companion, kept);
}

void Verify(TCompanion& companion, const std::string& fa_directory) {
  for (const auto& finding : VerifyFaDirectory(companion.Store(), fa_directory)) {
    companion.Report() << finding.text << '\n';
    if (!finding.AsTheToolLeftIt()) companion.FoundDifferences();
  }
}

const TCommand kCommands[] = {
    {"add",
     {"FA_DIR", "LIB_DIR"},
     "copy every file of LIB_DIR into FA_DIR and record it",
     [](TCompanion& c, const Directories& d) { c.Store().AddLib(d[0], SourceList(d[1]), c.Progress()); }},
    {"uninstall",
     {"FA_DIR"},
     "delete every file recorded in FA_DIR and empty the record; keep a\n"
     "file changed since its install in dorvane.bak/changed and name it\n"
     "(--delete-changed: delete it too)",
     [](TCompanion& c, const Directories& d) {
       c.Store().UninstallLibs(d[0], c.OptionGiven() ? TChangedFiles::kDelete : TChangedFiles::kKeep,
                               c.Progress());
     },
     "--delete-changed"},
    {"change",
     {"FA_DIR", "LIB_DIR"},
     "uninstall, then add LIB_DIR if nothing failed",
     [](TCompanion& c, const Directories& d) {
       c.Store().ChangeToNewLib(d[0], SourceList(d[1]), c.Progress());
     }},
    {"list",
     {"LIB_DIR"},
     "print the files that add would copy from LIB_DIR, one a line",
     [](TCompanion& c, const Directories& d) { PrintSourceList(c, d[0]); }},
    {"installed",
     {"FA_DIR"},
     "print the files recorded in FA_DIR, one a line; changes nothing",
     [](TCompanion& c, const Directories& d) {
       c.Store().ForEachInstalledFile(d[0], [&](std::string_view path) { c.Out() << path << '\n'; });
     }},
    {"backups",
     {"FA_DIR"},
     "print where each original kept in FA_DIR's backup goes back, one\n"
     "a line, then an empty line and the changed versions kept there;\n"
     "changes nothing",
     [](TCompanion& c, const Directories& d) { PrintBackups(c, d[0]); }},
    {"verify",
     {"FA_DIR"},
     "compare FA_DIR with what the tool left, one finding a line\n"
     "(recorded files missing, changed or without fingerprint, originals\n"
     "waiting, changed versions kept, temporary files left over);\n"
     "changes nothing; exit code 1 when anything differs from it",
     [](TCompanion& c, const Directories& d) { Verify(c, d[0]); }},
};

std::string Parameters(const TCommand& command) {
  std::string text = command.option != nullptr ? "[" + std::string(command.option) + "]" : std::string();
  for (const char* parameter : command.parameters) text += (text.empty() ? "" : " ") + std::string(parameter);
  return text;
}

std::string Usage() {
  std::vector<std::pair<std::string, std::string>> rows;
  for (const auto& command : kCommands) {
    rows.emplace_back(std::string(kProgram) + " " + command.name + " " + Parameters(command),
                      command.summary);
  }
  rows.emplace_back("  --dry-run",
                    "with add, uninstall and change: print what it would do, one file a\n"
                    "line, and change nothing; exit code 1 when a step is known to fail");
  rows.emplace_back("  --progress", "draw the progress line of add, uninstall and change on standard error");
  rows.emplace_back("  --no-progress",
                    "never draw it (by default it is drawn when standard error is a terminal)");
  rows.emplace_back(std::string(kProgram) + " --help", "show this text");
  rows.emplace_back(std::string(kProgram) + " --version", "show the version");
  std::size_t width = 0;
  for (const auto& row : rows) width = std::max(width, row.first.size());

  std::string text = "Usage:\n";
  for (const auto& [synopsis, summary] : rows) {
    // A summary of several lines goes on in the same column.
    std::string indented;
    for (const char c : summary)
      indented += c == '\n' ? "\n" + std::string(width + 4, ' ') : std::string(1, c);
    text += "  " + synopsis + std::string(width - synopsis.size() + 2, ' ') + indented + "\n";
  }
  text +=
      "\nA directory may be given relative to the current one; it is used and recorded as the full\n"
      "path that the system reports for it, as the window records it.\n"
      "Exit codes: 0 done, 1 failed (the reason on standard error) or, for verify, found\n"
      "differences, 2 wrong usage, 130 and 143 stopped by SIGINT (Ctrl-C) and SIGTERM: the\n"
      "operation stops where nothing is lost, the files not yet handled left as they were; a\n"
      "second Ctrl-C ends it at once, which the next uninstall repairs. A command that kept\n"
      "changed files aside names each on standard error and ends with 0.\n";
  return text;
}

const TCommand* FindCommand(const std::string& name) {
  for (const auto& command : kCommands) {
    if (name == command.name) return &command;
  }
  return nullptr;
}

// The directory value of an argument, found the way the window's directory tree finds it.
std::string DirectoryValue(const std::string& argument) {
  auto value = platform::ResolveDirectory(argument);
  if (!value) throw EInOutError(value.code());
  return *value;
}

}  // namespace

int TCompanion::Run(const std::vector<std::string>& given) {
  // The progress options may stand anywhere; the last one counts.
  std::vector<std::string> arguments;
  for (const auto& argument : given) {
    if (argument == "--progress" || argument == "--no-progress") {
      progress_.Draw(argument == "--progress");
      continue;
    }
    arguments.push_back(argument);
  }
  if (arguments.empty()) return WrongUsage("no command given");
  const std::string& name = arguments[0];
  const std::vector<std::string> after_name(arguments.begin() + 1, arguments.end());

  if (name == "--help" || name == "--version") {
    if (!after_name.empty()) return WrongUsage(name + " takes no arguments");
    return Guarded(
        [&] { out_ << (name == "--help" ? Usage() : std::string(kProgram) + " " DORVANE_VERSION "\n"); });
  }
  const TCommand* command = FindCommand(name);
  if (command == nullptr) return WrongUsage("unknown command \"" + name + "\"");
  std::vector<std::string> rest(after_name);
  const bool dry_run = dry_run::Taken(name, rest);
  option_given_ = command->option != nullptr && !rest.empty() && rest[0] == command->option;
  if (option_given_) rest.erase(rest.begin());
  if (rest.size() != command->parameters.size()) return WrongUsage(name + " takes " + Parameters(*command));
  if (std::find(rest.begin(), rest.end(), std::string()) != rest.end()) {
    return WrongUsage("a directory argument is empty");
  }
  return Guarded([&] {
    Directories directories;
    for (const auto& argument : rest) directories.push_back(DirectoryValue(argument));
    // The line goes before anything else is written, a failure's message too.
    struct TClearAtEnd {
      TProgressLine& line;
      ~TClearAtEnd() { line.Clear(); }
    } clear_at_end{progress_};
    if (dry_run) {
      if (dry_run::Run(*this, name, directories, SourceList)) FoundDifferences();
      return;
    }
    command->run(*this, directories);
  });
}

int TCompanion::Guarded(const std::function<void()>& work) {
  try {
    work();
    // A listing that did not reach its reader is a failure, not an empty result.
    if (!out_.flush() || !report_.flush()) throw EInOutError(platform::kIoDeviceError);
  } catch (const EChangedFilesKept& report) {
    // Done: the files are where the report says, which is no failure.
    err_ << report.Message() << '\n';
    return kSuccess;
  } catch (const ELibOperationCancelled& cancelled) {
    err_ << ErrorBoxText(cancelled.Message()) << '\n';
    // Stopped by a signal: the shell's code for it, as if the signal had ended the process.
    const int signal = progress_.StopSignal();
    return signal != 0 ? 128 + signal : kFailure;
  } catch (const Exception& failure) {
    err_ << ErrorBoxText(failure.Message()) << '\n';
    return kFailure;
  } catch (const std::exception& failure) {
    err_ << ErrorBoxText(failure.what()) << '\n';
    return kFailure;
  }
  return found_differences_ ? kFailure : kSuccess;
}

int TCompanion::WrongUsage(const std::string& reason) {
  err_ << kProgram << ": " << reason << "\n\n" << Usage();
  return kWrongUsage;
}
