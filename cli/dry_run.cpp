/*
 * Builds the plan of add, change or uninstall from the companion's store without changing
 * anything, and prints it on the companion's report stream: one tab-split line a step, then the
 * summary lines. Run picks the plan by the command and asks `lib_files` for the lib folder's items
 * only for add and change. PrintPlan passes every text field through EscapedField, so no field
 * holds a raw tab or line feed.
 */
#include "cli/dry_run.h"

#include <algorithm>
#include <ostream>

#include "cli/companion.h"
#include "cli/name_quoting.h"

namespace dry_run {

namespace {

// A step with a reason object shows that reason's text; a step without one falls back to its
// `change` text in the same fourth field.
std::string Reason(const TPlanStep& step) {
  return step.reason ? step.reason->Text() : step.change;
}

}  // namespace

void PrintPlan(std::ostream& out, const TPlan& plan) {
  // A tab or a line feed in a name would split its line.
  const auto Field = [](const std::string& text) { return EscapedField(text); };
  for (const auto& step : plan.steps) {
    out << ActionName(step.action) << '\t' << Field(step.path) << '\t' << Field(step.source) << '\t'
        << Field(Reason(step)) << '\n';
  }
  out << "files\t" << plan.Files() << '\n';
  out << "bytes-to-copy\t" << plan.bytes_to_copy << '\n';
  out << "originals-to-keep\t" << plan.originals_to_keep << '\n';
  out << "free-space\t";
  // `free_bytes` is optional: when no free-space figure is held, the field reads "unknown" rather
  // than a number.
  if (plan.free_bytes) {
    out << *plan.free_bytes << '\n';
  } else {
    out << "unknown\n";
  }
  // The refused line is printed only when the plan holds a refusal; otherwise the summary ends at
  // free-space.
  if (!plan.refusal.empty()) out << "refused\t" << Field(plan.refusal) << '\n';
}

bool Run(TCompanion& companion, const std::string& command, const std::vector<std::string>& directories,
         const std::function<std::vector<TSourceItem>(const std::string& fa_directory,
                                                      const std::string& lib_directory)>& lib_files) {
  TLibStore& store = companion.Store();
  TPlan plan;
  // `directories[0]` is the FA directory and `directories[1]` the lib folder, read without a size
  // check, so the caller must give two for add and change; any command other than add and change
  // is planned as an uninstall, which reads only the first.
  if (command == "add") {
    plan = store.PlanAdd(directories[0], lib_files(directories[0], directories[1]));
  } else if (command == "change") {
    plan = store.PlanChange(directories[0], lib_files(directories[0], directories[1]));
  } else {
    plan = store.PlanUninstall(directories[0],
                               companion.Given("--delete-changed") ? TChangedFiles::kDelete : TChangedFiles::kKeep);
  }
  PrintPlan(companion.Report(), plan);
  // The plan is printed even when it fails; the return value alone tells the caller that a step is
  // known to fail.
  return plan.Fails();
}

}  // namespace dry_run
