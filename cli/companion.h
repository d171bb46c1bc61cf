#pragma once

#include <functional>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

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
  // Whether the command line gave the command's option.
  bool OptionGiven() const { return option_given_; }
  // Whether the command line gave --tree: a lib's folders are installed too.
  bool Tree() const { return tree_; }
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

 private:
  // Runs the work and turns a failure into the error box's text on the error stream.
  int Guarded(const std::function<void()>& work);
  // A failure's message on the error stream: the program's name, then the error box's text.
  void Fail(const std::string& message);
  // After a report of several failed files: each of them, one a line.
  void ListFailedFiles(const std::vector<TFileFailure>& failures);
  int WrongUsage(const std::string& reason);

  TLibStore store_;
  std::ostream& out_;
  std::ostream& err_;
  std::ostream& report_;
  bool option_given_ = false;
  bool found_differences_ = false;
  bool names_to_terminal_ = false;
  bool null_ends_names_ = false;
  bool tree_ = false;
  TProgressLine progress_;
};
