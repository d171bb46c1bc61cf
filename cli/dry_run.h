#pragma once

#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

#include "store/fa_paths.h"
#include "store/plan.h"

class TCompanion;

// --dry-run of add, uninstall and change: the plan, printed for scripts, and nothing changed.
//
// One line a file, four fields split by a tab: the action (copy, replace, keep-original, refuse,
// delete, restore, keep, gone), the place in the FA directory, the lib's file (for restore: the
// original in dorvane.bak), and the reason (refuse; keep; a changed file moved aside). A field
// that does not apply is empty. Then the summary, two fields a line: "files", "bytes-to-copy",
// "originals-to-keep", "free-space" (a number, or "unknown"), and "refused" with the message
// when the whole operation would be refused before its first change. A field is written as
// EscapedField writes it: its backslashes doubled, a control character as \xHH.
namespace dry_run {

void PrintPlan(std::ostream& out, const TPlan& plan);

// Prints the plan of the command on the companion's report stream; true when a step is known to
// fail. `lib_files` gives the files of the lib folder as the real add and change take them, and
// refuses the folders they refuse.
bool Run(TCompanion& companion, const std::string& command, const std::vector<std::string>& directories,
         const std::function<std::vector<TSourceItem>(const std::string& fa_directory,
                                                      const std::string& lib_directory)>& lib_files);

}  // namespace dry_run
