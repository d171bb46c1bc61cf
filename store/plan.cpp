/*
 * Gives each plan action the name a script reads, and tells whether a plan fails as a whole.
 */
#include "store/plan.h"

#include <algorithm>

const char* ActionName(TPlanAction action) {
  switch (action) {
    case TPlanAction::kCopy:
      return "copy";
    case TPlanAction::kReplace:
      return "replace";
    case TPlanAction::kKeepOriginal:
      return "keep-original";
    case TPlanAction::kRefuse:
      return "refuse";
    case TPlanAction::kDelete:
      return "delete";
    case TPlanAction::kRestore:
      return "restore";
    case TPlanAction::kKeep:
      return "keep";
    case TPlanAction::kGone:
      return "gone";
    case TPlanAction::kMakeFolder:
      return "make-folder";
    case TPlanAction::kRemoveFolder:
      return "remove-folder";
  }
  // Only a value outside the enumerators reaches this.
  return "?";
}

// An empty plan without a refusal does not fail.
bool TPlan::Fails() const {
  return !refusal.empty() ||
         std::any_of(steps.begin(), steps.end(), [](const TPlanStep& step) { return step.fails; });
}
