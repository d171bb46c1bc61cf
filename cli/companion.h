#pragma once

#include <functional>
#include <iosfwd>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "cli/command_line.h"
#include "cli/progress_line.h"
#include "store/lib_store.h"

// The command-line companion: the store that the commands share for the whole run, and the
// streams they list on and report to.
class TCompanion {
 public:
  static constexpr int kSuccess = 0;
  static constexpr int kFailure = 1;
  static constexpr int kWrongUsage = 2;

  TCompanion(std::ostream& out, std::ostream& err, TProgressLine::TTerminal terminal = {})
      : TCompanion(out, err, out, std::move(terminal)) {}
  // `report` takes the lines that mix the program's own text with paths (the findings of verify),
  // `out` the lines of paths alone.
  TCompanion(std::ostream& out, std::ostream& err, std::ostream& report,
             TProgressLine::TTerminal terminal = {})
      : out_(out), err_(err), report_(report), progress_(err, std::move(terminal)) {}

  // Runs one command line, the program's name left out, and returns the exit code.
  int Run(const std::vector<std::string>& arguments);

  TLibStore& Store() { return store_; }
  std::ostream& Out() { return out_; }
  std::ostream& Err() { return err_; }
  std::ostream& Report() { return report_; }
  // Whether the command line gave the option, by its long name ("--dry-run").
  bool Given(std::string_view option) const { return given_.count(option) != 0; }
  // Whether the command line gave --tree: a lib's folders are installed too.
  bool Tree() const { return Given("--tree"); }
  // The command found the FA directory other than the tool left it: the run ends with kFailure
  // although nothing failed.
  void FoundDifferences() { found_differences_ = true; }
  // Whether standard output is a terminal, where the listings quote names holding control
  // characters.
  void NamesToTerminal(bool terminal) { names_to_terminal_ = terminal; }
  // One name of a listing, as the command line asked for it: quoted on a terminal, ended by a line
  // end, or by a NUL byte with --null.
  void PrintName(std::string_view name);
  // The observer of add, uninstall and change: the progress line and the safe stop.
  TProgressObserver* Progress() { return &progress_; }
  // A notice on the error stream, each of its lines after the program's name: what a command did
  // beside its work that the user should know, with the run ending as done.
  void Notice(const std::string& text, const std::vector<std::string>& names);

 private:
  // Runs the work and turns a failure into the error box's text on the error stream.
  int Guarded(const std::function<void()>& work);
  // A failure's message on the error stream: the program's name, then the error box's text.
  void Fail(const std::string& message, const std::vector<std::string>& names);
  // After a report of several failed files: those its message does not name, one a line.
  void ListFailedFiles(const std::vector<TFileFailure>& failures);
  // A usage error: the reason in one line, then where the help is.
  int WrongUsage(const std::string& reason, const command_line::TCommand* command);
  // Every line the error stream takes passes here: `names` (and the command line's own
  // arguments) quoted as a terminal shows names, no control character raw.
  void Say(const std::string& text, const std::vector<std::string>& names);
  static std::vector<std::string> FailedNames(const std::vector<TFileFailure>& failures);
  static std::vector<std::string> KeptNames(const std::vector<TKeptChange>& kept);

  TLibStore store_;
  std::ostream& out_;
  std::ostream& err_;
  std::ostream& report_;
  std::set<std::string, std::less<>> given_;
  // The arguments and the directories they name, which a message may hold.
  std::vector<std::string> names_;
  const command_line::TCommand* command_ = nullptr;
  bool found_differences_ = false;
  bool names_to_terminal_ = false;
  bool null_ends_names_ = false;
  TProgressLine progress_;
};
