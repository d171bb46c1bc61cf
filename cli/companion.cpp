#include "cli/companion.h"

#include <algorithm>
#include <exception>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/current_directory.h"
#include "platform/result.h"
#include "source/source_listing.h"
#include "store/backup.h"
#include "store/io_error.h"
#include "ui/error_text.h"

#ifndef DORVANE_VERSION
#define DORVANE_VERSION "unknown"
#endif

namespace {

constexpr const char* kProgram = "dorvane-cli";

using Directories = std::vector<std::string>;

// One command: its name, the directories it takes (each one turned into its directory value
// before the command runs), what it does, and the work itself.
struct TCommand {
  const char* name;
  std::vector<const char*> parameters;
  const char* summary;
  void (*run)(TCompanion& companion, const Directories& directories);
};

std::vector<std::string> SourceList(const std::string& lib_directory) {
  TStringVector list;
  ListSourceFiles(lib_directory, list);
  return list.TakeLines();
}

void PrintLines(TCompanion& companion, const std::vector<std::string>& lines) {
  for (const auto& line : lines) companion.Out() << line << '\n';
}

const TCommand kCommands[] = {
    {"add",
     {"FA_DIR", "LIB_DIR"},
     "copy every file of LIB_DIR into FA_DIR and record it",
     [](TCompanion& c, const Directories& d) { c.Store().AddLib(d[0], SourceList(d[1])); }},
    {"uninstall",
     {"FA_DIR"},
     "delete every file recorded in FA_DIR and empty the record",
     [](TCompanion& c, const Directories& d) { c.Store().UninstallLibs(d[0]); }},
    {"change",
     {"FA_DIR", "LIB_DIR"},
     "uninstall, then add LIB_DIR if nothing failed",
     [](TCompanion& c, const Directories& d) { c.Store().ChangeToNewLib(d[0], SourceList(d[1])); }},
    {"list",
     {"LIB_DIR"},
     "print the files that add would copy from LIB_DIR, one a line",
     [](TCompanion& c, const Directories& d) { PrintLines(c, SourceList(d[0])); }},
    {"installed",
     {"FA_DIR"},
     "print the files recorded in FA_DIR, one a line; changes nothing",
     [](TCompanion& c, const Directories& d) {
       c.Store().ForEachInstalledFile(d[0], [&](std::string_view path) { c.Out() << path << '\n'; });
     }},
    {"backups",
     {"FA_DIR"},
     "print where each original kept in FA_DIR's backup goes back, one a line; changes nothing",
     [](TCompanion& c, const Directories& d) { PrintLines(c, WaitingOriginals(d[0])); }},
};

std::string Parameters(const TCommand& command) {
  std::string text;
  for (const char* parameter : command.parameters) text += (text.empty() ? "" : " ") + std::string(parameter);
  return text;
}

std::string Usage() {
  std::vector<std::pair<std::string, std::string>> rows;
  for (const auto& command : kCommands) {
    rows.emplace_back(std::string(kProgram) + " " + command.name + " " + Parameters(command),
                      command.summary);
  }
  rows.emplace_back(std::string(kProgram) + " --help", "show this text");
  rows.emplace_back(std::string(kProgram) + " --version", "show the version");
  std::size_t width = 0;
  for (const auto& row : rows) width = std::max(width, row.first.size());

  std::string text = "Usage:\n";
  for (const auto& [synopsis, summary] : rows) {
    text += "  " + synopsis + std::string(width - synopsis.size() + 2, ' ') + summary + "\n";
  }
  text +=
      "\nA directory may be given relative to the current one; it is used and recorded as the full\n"
      "path that the system reports for it, as the window records it.\n"
      "Exit codes: 0 done, 1 failed (the reason on standard error), 2 wrong usage.\n";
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

int TCompanion::Run(const std::vector<std::string>& arguments) {
  if (arguments.empty()) return WrongUsage("no command given");
  const std::string& name = arguments[0];
  const std::vector<std::string> rest(arguments.begin() + 1, arguments.end());

  if (name == "--help" || name == "--version") {
    if (!rest.empty()) return WrongUsage(name + " takes no arguments");
    return Guarded(
        [&] { out_ << (name == "--help" ? Usage() : std::string(kProgram) + " " DORVANE_VERSION "\n"); });
  }
  const TCommand* command = FindCommand(name);
  if (command == nullptr) return WrongUsage("unknown command \"" + name + "\"");
  if (rest.size() != command->parameters.size()) return WrongUsage(name + " takes " + Parameters(*command));
  if (std::find(rest.begin(), rest.end(), std::string()) != rest.end()) {
    return WrongUsage("a directory argument is empty");
  }
  return Guarded([&] {
    Directories directories;
    for (const auto& argument : rest) directories.push_back(DirectoryValue(argument));
    command->run(*this, directories);
  });
}

int TCompanion::Guarded(const std::function<void()>& work) {
  try {
    work();
    // A listing that did not reach its reader is a failure, not an empty result.
    if (!out_.flush()) throw EInOutError(platform::kIoDeviceError);
  } catch (const Exception& failure) {
    err_ << ErrorBoxText(failure.Message()) << '\n';
    return kFailure;
  } catch (const std::exception& failure) {
    err_ << ErrorBoxText(failure.what()) << '\n';
    return kFailure;
  }
  return kSuccess;
}

int TCompanion::WrongUsage(const std::string& reason) {
  err_ << kProgram << ": " << reason << "\n\n" << Usage();
  return kWrongUsage;
}
