#pragma once

#include <set>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

class TCompanion;

// The command line of dorvane-cli read against two tables, its commands and its options: a
// command word, its directories, and options anywhere on the line (before the command too); "--"
// ends the options, so that a directory may begin with a dash. A new option is one row of the
// option table; the usage and each command's help are made from the tables.
namespace command_line {

inline constexpr const char* kProgram = "dorvane-cli";

// One option. Its summary and a command's are split into lines of at most 56 characters by '\n'.
struct TOption {
  const char* name;        // the long name, "--dry-run"
  const char* short_name;  // "-0", or nullptr
  const char* summary;
  // The commands that take it; empty: every command.
  std::vector<std::string_view> commands = {};
  // Taken only without a command (--version).
  bool alone = false;
  // The option it overrides when given after it (--progress and --no-progress).
  const char* cancels = nullptr;
  // Shown in the synopsis of each command that takes it.
  bool in_synopsis = true;
};

struct TCommand {
  const char* name;
  std::vector<const char*> parameters;
  const char* summary;
  // The work, on the directory values of the parameters.
  void (*run)(TCompanion& companion, const std::vector<std::string>& directories) = nullptr;
};

struct TTables {
  std::span<const TCommand> commands;
  std::span<const TOption> options;
};

// What a command line asks for: a command with its directories and options; or, without a
// command, the usage (--help) or the version.
struct TLine {
  const TCommand* command = nullptr;
  std::vector<std::string> operands;
  std::set<std::string, std::less<>> given;  // the long names of the options given

  bool Given(std::string_view option) const { return given.count(option) != 0; }
};

// A command line that cannot be run: the reason in one line, and the command, when one was
// recognised, whose help the user is pointed to.
class EWrongUsage : public std::runtime_error {
 public:
  EWrongUsage(const std::string& reason, const TCommand* command = nullptr)
      : std::runtime_error(reason), command_(command) {}
  const TCommand* Command() const { return command_; }

 private:
  const TCommand* command_;
};

// Reads the arguments (the program's name left out). "help" as the command word, and on Windows
// "/?" anywhere, ask for the help as --help does. Raises EWrongUsage.
TLine Parse(const std::vector<std::string>& arguments, const TTables& tables, bool windows);

// "add [--dry-run] FA_DIR LIB_DIR": the command, the options its synopsis shows, its parameters.
std::string Synopsis(const TCommand& command, const TTables& tables);

// The options a command takes, in the table's order.
std::vector<const TOption*> OptionsOf(const TCommand& command, const TTables& tables);

// The whole usage: each command's synopsis with its summary beneath, then the options, then
// `closing` (the exit codes).
std::string Usage(const TTables& tables, std::string_view closing);

// The help of one command: its synopsis, its summary and the options it takes.
std::string CommandHelp(const TCommand& command, const TTables& tables);

// The closest of the names to a mistyped one (another letter case, a beginning, a letter or two
// apart); empty when none is close.
std::string Closest(std::string_view typed, const std::vector<std::string_view>& names);

}  // namespace command_line
