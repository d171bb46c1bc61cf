#include "cli/companion.h"

#include <algorithm>
#include <exception>
#include <functional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cli/command_line.h"
#include "cli/dry_run.h"
#include "cli/name_quoting.h"
#include "cli/places.h"
#include "dorvane_version.h"
#include "platform/current_directory.h"
#include "platform/directory_search.h"
#include "platform/file_system.h"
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

using command_line::kProgram;
using command_line::TCommand;
using command_line::TOption;
using Directories = std::vector<std::string>;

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
    throw EWrongUsage("LIB_DIR is the FA directory itself: " + QuotedName(lib_directory));
  const auto backup = platform::ResolveDirectory(BackupFolderPath(fa_directory));
  if (!backup) return;
  const std::string separator(1, platform::NativeSeparator());
  const bool within = lib_directory.size() > backup->size() + 1 &&
                      SameDirectory(lib_directory.substr(0, backup->size()), *backup) &&
                      lib_directory.compare(backup->size(), 1, separator) == 0;
  if (SameDirectory(lib_directory, *backup) || within)
    throw EWrongUsage("LIB_DIR is the FA directory's backup folder " + std::string(kBackupFolderName) +
                      " or lies in it: " + QuotedName(lib_directory));
}

// With --tree, every file at every depth; without it, the files directly inside, and a note on the
// error stream of the folders left out. Tells how the listing ended.
platform::Status SourceList(TCompanion& companion, const std::string& lib_directory, TStrings& list) {
  if (companion.Tree()) return ListSourceTreeTellingEnd(lib_directory, list);
  const platform::Status ended = ListSourceFilesTellingEnd(lib_directory, list);
  if (const std::size_t left_out = CountSubfolders(lib_directory); left_out != 0)
    companion.Notice(messages::Format(messages::kSubfoldersLeftOut, {std::to_string(left_out), lib_directory}),
                     {lib_directory});
  return ended;
}

// The files of a lib folder that add and change install, each with its place below FA. Where the
// window shows an empty list, a folder that cannot be read or holds no file to install is a
// failure here, so that a script does not take an install of nothing for a done one.
std::vector<TSourceItem> LibFiles(TCompanion& companion, const std::string& fa_directory,
                                  const std::string& lib_directory) {
  RefuseLibInsideFaDirectory(fa_directory, lib_directory);
  TStringVector listed;
  // A listing cut short would install a part of the lib as if it were all of it.
  if (const auto ended = SourceList(companion, lib_directory, listed); !ended) {
    throw Exception(
        messages::Format(messages::kLibUnreadable, {lib_directory, TReason::System(ended.code()).Text()}));
  }
  auto list = listed.TakeLines();
  if (!list.empty()) {
    std::vector<TSourceItem> items;
    items.reserve(list.size());
    for (auto& path : list) {
      std::string relative = RelativeToSource(lib_directory, path);
      items.push_back({std::move(path), std::move(relative)});
    }
    return items;
  }
  throw Exception(messages::Format(messages::kLibEmpty, {lib_directory}));
}

void PrintLines(TCompanion& companion, const std::vector<std::string>& lines) {
  for (const auto& line : lines) companion.PrintName(line);
}

// The files add would copy, one a line. A file whose name differs from an earlier one's only in
// letter case, which an install into a directory where case counts leaves out, is marked on the
// error stream, so that the listing itself stays one path a line.
void PrintSourceList(TCompanion& companion, const std::string& lib_directory) {
  TStringVector listed;
  (void)SourceList(companion, lib_directory, listed);
  const auto list = listed.TakeLines();
  PrintLines(companion, list);
  for (const auto& pair : CasePairs(list))
    companion.Notice(list[pair.later] + ": " + pair.reason.Text(), {list[pair.later]});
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
  const bool dry_run = companion.Given("--dry-run");
  const auto relocations = RelocateFaDirectory(companion.Store(), fa_directory, dry_run);
  if (!dry_run) return;
  for (const auto& relocation : relocations)
    companion.Out() << EscapedField(relocation.from) << '\t' << EscapedField(relocation.to) << '\n';
}

void Verify(TCompanion& companion, const std::string& fa_directory) {
  for (const auto& finding : VerifyFaDirectory(companion.Store(), fa_directory)) {
    companion.Report() << MessageText(finding.text, finding.names) << '\n';
    if (!finding.AsTheToolLeftIt()) companion.FoundDifferences();
  }
}

// Deletes the changed versions kept in the backup, once the user has looked at them; with
// --dry-run, names each and deletes nothing. Under the lock the operations take.
void DropChanged(TCompanion& companion, const std::string& fa_directory) {
  const bool dry_run = companion.Given("--dry-run");
  companion.Store().WithLock(fa_directory, [&](TManifest&) {
    std::vector<TFileFailure> failures;
    for (const auto& version : KeptChangedVersions(fa_directory)) {
      if (dry_run) {
        companion.PrintName(version);
        continue;
      }
      const auto removed = platform::RemoveFile(version);
      if (!removed && removed.code() != platform::kFileNotFound)
        failures.push_back({TFileFailure::Kind::kDelete, version, TReason::System(removed.code())});
    }
    if (!dry_run) RemoveBackupFolderIfEmpty(fa_directory);
    if (!failures.empty()) throw ELibOperationError(std::move(failures));
  });
}

void Backups(TCompanion& companion, const std::string& fa_directory) {
  if (companion.Given("--drop-changed")) {
    DropChanged(companion, fa_directory);
    return;
  }
  PrintBackups(companion, fa_directory);
}

// An uninstall where the tool never installed anything (a mistyped path, the home directory)
// fails and leaves no record behind; one where an earlier uninstall emptied the record says so.
// Looked at under the lock that the uninstall holds, so that an install running meanwhile is
// waited for by neither.
void Uninstall(TCompanion& companion, const std::string& fa_directory, const std::function<void()>& work) {
  bool nothing = false;
  companion.Store().WithLock(fa_directory, [&](TManifest&) {
    // Nothing recorded, and no trace of an operation cut off (an original waiting, a temporary
    // file left), which the uninstall would still clear up.
    nothing = companion.Store().InstalledFiles(fa_directory).empty() &&
              VerifyFaDirectory(companion.Store(), fa_directory).empty();
    if (nothing && !platform::FileExists(ManifestPath(fa_directory)))
      throw Exception(messages::Format(messages::kNothingInstalledNoRecord, {fa_directory}));
    work();
  });
  if (nothing) companion.Notice(messages::Format(messages::kNothingInstalled, {fa_directory}), {fa_directory});
}

TChangedFiles ChangedFiles(const TCompanion& companion) {
  return companion.Given("--delete-changed") ? TChangedFiles::kDelete : TChangedFiles::kKeep;
}

const TCommand kCommands[] = {
    {"add",
     {"FA_DIR", "LIB_DIR"},
     "copy every file of LIB_DIR into FA_DIR and record it",
     [](TCompanion& c, const Directories& d) { c.Store().AddLib(d[0], LibFiles(c, d[0], d[1]), c.Progress()); }},
    {"uninstall",
     {"FA_DIR"},
     "delete every file recorded in FA_DIR and empty the record; keep a\n"
     "file changed since its install in dorvane.bak/changed and name it",
     [](TCompanion& c, const Directories& d) {
       Uninstall(c, d[0], [&] { c.Store().UninstallLibs(d[0], ChangedFiles(c), c.Progress()); });
     }},
    {"change",
     {"FA_DIR", "LIB_DIR"},
     "uninstall, then add LIB_DIR if nothing failed",
     [](TCompanion& c, const Directories& d) {
       c.Store().ChangeToNewLib(d[0], LibFiles(c, d[0], d[1]), c.Progress());
     }},
    {"list",
     {"LIB_DIR"},
     "print the files that add would copy from LIB_DIR, one a line",
     [](TCompanion& c, const Directories& d) { PrintSourceList(c, d[0]); }},
    {"installed",
     {"FA_DIR"},
     "print the files recorded in FA_DIR, one a line; changes nothing",
     [](TCompanion& c, const Directories& d) {
       c.Store().ForEachInstalledFile(d[0], [&](std::string_view path) { c.PrintName(path); });
     }},
    {"backups",
     {"FA_DIR"},
     "print where each original kept in FA_DIR/dorvane.bak goes back, one\n"
     "a line, then an empty line and the changed versions kept there;\n"
     "with --drop-changed, delete those changed versions instead",
     [](TCompanion& c, const Directories& d) { Backups(c, d[0]); }},
    {"relocate",
     {"FA_DIR"},
     "after FA_DIR was moved or renamed, rewrite the recorded paths of\n"
     "its earlier place to FA_DIR",
     [](TCompanion& c, const Directories& d) { Relocate(c, d[0]); }},
    {"verify",
     {"FA_DIR"},
     "compare FA_DIR with what the tool left, one finding a line (files\n"
     "missing, changed or without fingerprint, originals waiting, changed\n"
     "versions kept, temporary files left over); changes nothing; exit\n"
     "code 1 when anything differs from what the tool left",
     [](TCompanion& c, const Directories& d) { Verify(c, d[0]); }},
    {"places",
     {},
     "print the places that the window's trees offer in their menu (home,\n"
     "mounts or drives, Steam libraries, Wine prefixes), one a line: the\n"
     "caption, a tab, the directory",
     [](TCompanion& c, const Directories&) { PrintPlaces(c.Out()); }},
};

// The options; a new one is a row here, which the commands then ask for by its long name.
const TOption kOptions[] = {
    {"--dry-run", nullptr,
     "print what the command would do and change nothing:\n"
     "add, uninstall, change: one file a line (DRY RUN in\n"
     "the manual); relocate: OLD<TAB>NEW; the versions\n"
     "that backups --drop-changed would delete",
     {"add", "uninstall", "change", "relocate", "backups"}},
    {"--tree", "-r",
     "every file of LIB_DIR's folders too, each into the same\n"
     "folder below FA_DIR (made where missing, removed again\n"
     "by uninstall once empty)",
     {"add", "change", "list"}},
    {"--delete-changed", nullptr,
     "uninstall: delete a file changed since its install\n"
     "too, instead of keeping it in dorvane.bak/changed",
     {"uninstall"}},
    {"--drop-changed", nullptr, "backups: delete the versions kept in\ndorvane.bak/changed", {"backups"}},
    {"--null", "-0",
     "end each name that list, installed and backups print\n"
     "with a NUL byte, not a line end, and never quote it",
     {"list", "installed", "backups"}},
    {"--progress", nullptr, "draw the progress line of add, uninstall and change\non standard error",
     {}, false, "--no-progress", false},
    {"--no-progress", nullptr, "never draw it (by default it is drawn when standard\nerror is a terminal)",
     {}, false, "--progress", false},
    {"--help", "-h", "show this help", {}, false, nullptr, false},
    {"--version", nullptr, "show the version", {}, true},
};

constexpr command_line::TTables kTables{kCommands, kOptions};

constexpr const char* kClosing =
    "A directory may be given relative to the current one; it is used and recorded\n"
    "as the full path that the system reports for it, as the window records it.\n"
    "On a terminal, a name holding a control character is shown in double quotes,\n"
    "with C's escapes, in listings and messages alike.\n"
    "\n"
    "Exit codes: 0 done (notices, such as changed files kept aside, go to standard\n"
    "error after \"dorvane-cli: \"), 1 failed (the reason on standard error, after\n"
    "\"dorvane-cli: \") or, for verify, differences found, 2 wrong usage, 130 and 143\n"
    "stopped by SIGINT (Ctrl-C) and SIGTERM: the operation stops where nothing is\n"
    "lost, the files not yet handled left as they were; a second Ctrl-C ends it at\n"
    "once, which the next uninstall repairs.\n";

bool OnWindows() {
  return platform::NativePathStyle() == platform::PathStyle::kWindows;
}

// Windows' code for a name that no entry can have (a control character in it, say); nothing of
// that name exists.
constexpr int kWindowsInvalidName = 123;

// The directory value of an argument, found the way the window's directory tree finds it. A
// failure names the argument, as it was given, and its role.
std::string DirectoryValue(const std::string& argument, std::string_view parameter) {
  auto value = platform::ResolveDirectory(argument);
  if (value) return *value;
  const bool fa = parameter == "FA_DIR";
  const auto standing = platform::StatusOf(argument);
  if (standing) {
    throw Exception(messages::Format(fa ? messages::kFaDirectoryNotAFolder : messages::kLibFolderNotAFolder,
                                     {argument}));
  }
  if (standing.code() == platform::kFileNotFound || standing.code() == platform::kPathNotFound ||
      (OnWindows() && standing.code() == kWindowsInvalidName)) {
    throw Exception(messages::Format(fa ? messages::kFaDirectoryMissing : messages::kLibFolderMissing, {argument}));
  }
  throw Exception(messages::Format(fa ? messages::kFaDirectoryUnusable : messages::kLibFolderUnusable,
                                   {argument, TReason::System(value.code()).Text()}));
}

}  // namespace

int TCompanion::Run(const std::vector<std::string>& arguments) {
  command_line::TLine line;
  try {
    line = command_line::Parse(arguments, kTables, OnWindows());
  } catch (const command_line::EWrongUsage& wrong) {
    return WrongUsage(wrong.what(), wrong.Command());
  }
  given_ = line.given;
  if (Given("--progress")) progress_.Draw(true);
  if (Given("--no-progress")) progress_.Draw(false);
  null_ends_names_ = Given("--null");
  names_ = line.operands;

  if (line.command == nullptr) {
    return Guarded([&] {
      out_ << (Given("--help") ? command_line::Usage(kTables, kClosing)
                               : std::string(kProgram) + " " DORVANE_VERSION "\n");
    });
  }
  const TCommand& command = *line.command;
  if (Given("--help")) return Guarded([&] { out_ << command_line::CommandHelp(command, kTables); });
  const std::string name = command.name;
  if (name == "backups" && Given("--dry-run") && !Given("--drop-changed"))
    return WrongUsage("backups does not take --dry-run without --drop-changed", &command);
  const bool plan = Given("--dry-run") && (name == "add" || name == "uninstall" || name == "change");
  command_ = &command;
  return Guarded([&] {
    Directories directories;
    for (std::size_t i = 0; i < line.operands.size(); ++i)
      directories.push_back(DirectoryValue(line.operands[i], command.parameters[i]));
    names_.insert(names_.end(), directories.begin(), directories.end());
    // The line goes before anything else is written, a failure's message too.
    struct TClearAtEnd {
      TProgressLine& line;
      ~TClearAtEnd() { line.Clear(); }
    } clear_at_end{progress_};
    if (!plan) {
      command.run(*this, directories);
      return;
    }
    const auto dry_run = [&] {
      const auto lib_files = [this](const std::string& fa, const std::string& lib) { return LibFiles(*this, fa, lib); };
      if (dry_run::Run(*this, name, directories, lib_files)) FoundDifferences();
    };
    if (name == "uninstall") {
      Uninstall(*this, directories[0], dry_run);
      return;
    }
    dry_run();
  });
}

int TCompanion::Guarded(const std::function<void()>& work) {
  try {
    work();
    // A listing that did not reach its reader is a failure, not an empty result.
    if (!out_.flush() || !report_.flush()) throw EInOutError(platform::kIoDeviceError);
  } catch (const EWrongUsage& wrong) {
    return WrongUsage(wrong.what(), command_);
  } catch (const EChangedFilesKept& report) {
    // Done: the files are where the report says, which is no failure.
    Notice(report.Message(), KeptNames(report.Kept()));
    return kSuccess;
  } catch (const ELibOperationError& report) {
    auto names = FailedNames(report.Failures());
    for (auto& kept : KeptNames(report.Kept())) names.push_back(std::move(kept));
    Fail(report.Message(), names);
    ListFailedFiles(report.Failures());
    return kFailure;
  } catch (const ELibOperationCancelled& cancelled) {
    Fail(cancelled.Message(), FailedNames(cancelled.Failures()));
    ListFailedFiles(cancelled.Failures());
    // Stopped by a signal: the shell's code for it, as if the signal had ended the process.
    const int signal = progress_.StopSignal();
    return signal != 0 ? 128 + signal : kFailure;
  } catch (const std::exception& failure) {
    Fail(FailureReport(failure), {});
    return kFailure;
  }
  return found_differences_ ? kFailure : kSuccess;
}

std::vector<std::string> TCompanion::FailedNames(const std::vector<TFileFailure>& failures) {
  std::vector<std::string> names;
  for (const auto& failure : failures) names.push_back(failure.path);
  return names;
}

std::vector<std::string> TCompanion::KeptNames(const std::vector<TKeptChange>& kept) {
  std::vector<std::string> names;
  for (const auto& change : kept) {
    names.push_back(change.path);
    names.push_back(change.kept_at);
  }
  return names;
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
  // The report names the first file of each kind, with its count; where it counts more, the others
  // follow, one a line, each path whole. The originals left waiting it names each already.
  std::vector<TFileFailure::Kind> named;
  std::vector<const TFileFailure*> listed;
  for (const auto& failure : failures) {
    if (failure.kind == TFileFailure::Kind::kWaiting) continue;
    if (std::find(named.begin(), named.end(), failure.kind) == named.end()) {
      named.push_back(failure.kind);
      continue;
    }
    listed.push_back(&failure);
  }
  for (const TFileFailure* failure : listed)
    Say(failure->path + ": " + failure->reason.Text(), {failure->path});
}

void TCompanion::Say(const std::string& text, const std::vector<std::string>& names) {
  std::vector<std::string> all = names;
  all.insert(all.end(), names_.begin(), names_.end());
  err_ << MessageText(text, all) << '\n';
}

void TCompanion::Fail(const std::string& message, const std::vector<std::string>& names) {
  Say(std::string(kProgram) + ": " + ErrorBoxText(message), names);
}

void TCompanion::Notice(const std::string& text, const std::vector<std::string>& names) {
  // Each line is a notice of its own.
  std::string prefixed;
  for (std::size_t begin = 0; begin <= text.size();) {
    const std::size_t end = std::min(text.find('\n', begin), text.size());
    prefixed += (prefixed.empty() ? "" : "\n") + std::string(kProgram) + ": " + text.substr(begin, end - begin);
    begin = end + 1;
  }
  Say(prefixed, names);
}

int TCompanion::WrongUsage(const std::string& reason, const command_line::TCommand* command) {
  err_ << MessageText(std::string(kProgram) + ": " + reason, names_) << "\nsee " << kProgram;
  if (command != nullptr) err_ << " " << command->name;
  err_ << " --help\n";
  return kWrongUsage;
}
