#include "cli/companion.h"

#include <algorithm>
#include <exception>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cli/dry_run.h"
#include "cli/name_quoting.h"
#include "dorvane_version.h"
#include "platform/current_directory.h"
#include "platform/directory_search.h"
#include "platform/path_style.h"
#include "platform/result.h"
#include "source/source_listing.h"
#include "store/backup.h"
#include "store/case_rule.h"
#include "store/fa_paths.h"
#include "store/io_error.h"
#include "store/messages.h"
#include "store/name_case.h"
#include "store/reason.h"
#include "store/relocate.h"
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
  // Prints names, one a line: quoted on a terminal, ended by NUL bytes with --null.
  bool prints_names = false;
};

// A command line whose directories exist but cannot go together; the run ends as wrong usage.
class EWrongUsage : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

bool SameDirectory(const std::string& a, const std::string& b) {
  if (a == b) return true;
  // Windows finds a directory whatever the letter case it is named in.
  return platform::NativePathStyle() == platform::PathStyle::kWindows && FoldedName(a) == FoldedName(b);
}

// A lib folder that is the FA directory, or its backup folder or a folder within it: installing
// from there would copy each file onto itself, or bring the originals into FA as a lib's files.
void RefuseLibInsideFaDirectory(const std::string& fa_directory, const std::string& lib_directory) {
  if (SameDirectory(fa_directory, lib_directory))
    throw EWrongUsage("LIB_DIR is the FA directory itself: " + lib_directory);
  const auto backup = platform::ResolveDirectory(BackupFolderPath(fa_directory));
  if (!backup) return;
  const std::string separator(1, platform::NativeSeparator());
  const bool within = lib_directory.size() > backup->size() + 1 &&
                      SameDirectory(lib_directory.substr(0, backup->size()), *backup) &&
                      lib_directory.compare(backup->size(), 1, separator) == 0;
  if (SameDirectory(lib_directory, *backup) || within)
    throw EWrongUsage("LIB_DIR is the FA directory's backup folder " + std::string(kBackupFolderName) +
                      " or lies in it: " + lib_directory);
}

std::vector<std::string> SourceList(const std::string& lib_directory) {
  TStringVector list;
  ListSourceFiles(lib_directory, list);
  return list.TakeLines();
}

// The files of a lib folder that add and change install. Where the window shows an empty list, a
// folder that cannot be read or holds no file to install is a failure here, so that a script does
// not take an install of nothing for a done one.
std::vector<std::string> LibFiles(const std::string& fa_directory, const std::string& lib_directory) {
  RefuseLibInsideFaDirectory(fa_directory, lib_directory);
  TStringVector listed;
  // A listing cut short would install a part of the lib as if it were all of it.
  if (const auto ended = ListSourceFilesTellingEnd(lib_directory, listed); !ended) {
    throw Exception(
        messages::Format(messages::kLibUnreadable, {lib_directory, TReason::System(ended.code()).Text()}));
  }
  auto list = listed.TakeLines();
  if (!list.empty()) return list;
  throw Exception(messages::Format(messages::kLibEmpty, {lib_directory}));
}

void PrintLines(TCompanion& companion, const std::vector<std::string>& lines) {
  for (const auto& line : lines) companion.PrintName(line);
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
  companion.PrintName("");
  PrintLines(companion, kept);
}

void Relocate(TCompanion& companion, const std::string& fa_directory) {
  const bool dry_run = companion.OptionGiven();
  const auto relocations = RelocateFaDirectory(companion.Store(), fa_directory, dry_run);
  if (!dry_run) return;
  for (const auto& relocation : relocations)
    companion.Out() << relocation.from << '\t' << relocation.to << '\n';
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
     [](TCompanion& c, const Directories& d) { c.Store().AddLib(d[0], LibFiles(d[0], d[1]), c.Progress()); }},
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
       c.Store().ChangeToNewLib(d[0], LibFiles(d[0], d[1]), c.Progress());
     }},
    {"list",
     {"LIB_DIR"},
     "print the files that add would copy from LIB_DIR, one a line",
     [](TCompanion& c, const Directories& d) { PrintSourceList(c, d[0]); },
     nullptr,
     true},
    {"installed",
     {"FA_DIR"},
     "print the files recorded in FA_DIR, one a line; changes nothing",
     [](TCompanion& c, const Directories& d) {
       c.Store().ForEachInstalledFile(d[0], [&](std::string_view path) { c.PrintName(path); });
     },
     nullptr,
     true},
    {"backups",
     {"FA_DIR"},
     "print where each original kept in FA_DIR's backup goes back, one\n"
     "a line, then an empty line and the changed versions kept there;\n"
     "changes nothing",
     [](TCompanion& c, const Directories& d) { PrintBackups(c, d[0]); },
     nullptr,
     true},
    {"relocate",
     {"FA_DIR"},
     "after FA_DIR was moved or renamed, rewrite the recorded paths of\n"
     "its earlier place to FA_DIR (--dry-run: print each old and new\n"
     "path, tab-separated, one pair a line, and change nothing)",
     [](TCompanion& c, const Directories& d) { Relocate(c, d[0]); },
     "--dry-run"},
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
  rows.emplace_back("  --null | -0",
                    "end each name that list, installed and backups print with a NUL\n"
                    "byte, not a line end, and never quote it (on a terminal, a name\n"
                    "holding a control character is shown in double quotes, with C's\n"
                    "escapes)");
  rows.emplace_back(std::string(kProgram) + " --help | -h | help", "show this text (on Windows also /?)");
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
      "Exit codes: 0 done, 1 failed (the reason on standard error, after \"dorvane-cli: \") or,\n"
      "for verify, found differences, 2 wrong usage, 130 and 143 stopped by SIGINT (Ctrl-C) and\n"
      "SIGTERM: the operation stops where nothing is lost, the files not yet handled left as\n"
      "they were; a second Ctrl-C ends it at once, which the next uninstall repairs. A command\n"
      "that kept changed files aside names each on standard error and ends with 0.\n";
  return text;
}

// The ways of asking for the usage: the long and the short option, the word, and on Windows the
// switch its console tools take.
bool AsksForHelp(const std::string& name) {
  if (name == "/?") return platform::NativePathStyle() == platform::PathStyle::kWindows;
  return name == "--help" || name == "-h" || name == "help";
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
  if (!value) throw EInOutError(value.code(), argument);
  return *value;
}

}  // namespace

int TCompanion::Run(const std::vector<std::string>& given) {
  // The progress options may stand anywhere, the last one counting; so may --null.
  std::vector<std::string> arguments;
  for (const auto& argument : given) {
    if (argument == "--progress" || argument == "--no-progress") {
      progress_.Draw(argument == "--progress");
      continue;
    }
    if (argument == "--null" || argument == "-0") {
      null_ends_names_ = true;
      continue;
    }
    arguments.push_back(argument);
  }
  if (arguments.empty()) return WrongUsage("no command given");
  const std::string& name = arguments[0];
  const std::vector<std::string> after_name(arguments.begin() + 1, arguments.end());

  if (AsksForHelp(name) || name == "--version") {
    if (!after_name.empty()) return WrongUsage(name + " takes no arguments");
    return Guarded(
        [&] { out_ << (name == "--version" ? std::string(kProgram) + " " DORVANE_VERSION "\n" : Usage()); });
  }
  const TCommand* command = FindCommand(name);
  if (command == nullptr) return WrongUsage("unknown command \"" + name + "\"");
  if (null_ends_names_ && !command->prints_names)
    return WrongUsage("only list, installed and backups take --null");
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
      if (dry_run::Run(*this, name, directories, LibFiles)) FoundDifferences();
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
  } catch (const EWrongUsage& wrong) {
    return WrongUsage(wrong.what());
  } catch (const EChangedFilesKept& report) {
    // Done: the files are where the report says, which is no failure.
    err_ << report.Message() << '\n';
    return kSuccess;
  } catch (const ELibOperationError& report) {
    Fail(report.Message());
    ListFailedFiles(report.Failures());
    return kFailure;
  } catch (const ELibOperationCancelled& cancelled) {
    Fail(cancelled.Message());
    ListFailedFiles(cancelled.Failures());
    // Stopped by a signal: the shell's code for it, as if the signal had ended the process.
    const int signal = progress_.StopSignal();
    return signal != 0 ? 128 + signal : kFailure;
  } catch (const std::exception& failure) {
    Fail(FailureReport(failure));
    return kFailure;
  }
  return found_differences_ ? kFailure : kSuccess;
}

void TCompanion::PrintName(std::string_view name) {
  if (null_ends_names_) {
    out_ << name << '\0';
    return;
  }
  if (names_to_terminal_) {
    out_ << QuotedName(name) << '\n';
    return;
  }
  out_ << name << '\n';
}

void TCompanion::ListFailedFiles(const std::vector<TFileFailure>& failures) {
  // The report names its first file of each kind; where it counts more, every one follows, each
  // path whole. The originals left waiting it names each already.
  std::vector<const TFileFailure*> listed;
  for (const auto& failure : failures) {
    if (failure.kind != TFileFailure::Kind::kWaiting) listed.push_back(&failure);
  }
  if (listed.size() < 2) return;
  for (const TFileFailure* failure : listed) err_ << failure->path << ": " << failure->reason.Text() << '\n';
}

void TCompanion::Fail(const std::string& message) {
  err_ << kProgram << ": " << ErrorBoxText(message) << '\n';
}

int TCompanion::WrongUsage(const std::string& reason) {
  err_ << kProgram << ": " << reason << "\n\n" << Usage();
  return kWrongUsage;
}
