/*
 * Reads a command line against the command and option tables, and builds the help texts from the
 * same tables. Parse sorts each argument into an option, recorded by its long name in the line's
 * set, or a word. The first word picks the command, and the words after it become operands checked
 * against its parameters. Unknown options and commands raise EWrongUsage with a hint from Closest,
 * which tries letter case, then a beginning, then edit distance. Synopsis, Usage and CommandHelp
 * walk the tables, with OptionsOf and Takes deciding which options a command takes.
 */
#include "cli/command_line.h"

#include <algorithm>
#include <cctype>

#include "cli/name_quoting.h"

namespace command_line {

namespace {

// Matches either the long name or the short one; nullptr here becomes an unknown-option error in
// Parse.
const TOption* FindOption(std::string_view argument, const TTables& tables) {
  for (const auto& option : tables.options) {
    if (argument == option.name || (option.short_name != nullptr && argument == option.short_name))
      return &option;
  }
  return nullptr;
}

const TCommand* FindCommand(std::string_view word, const TTables& tables) {
  for (const auto& command : tables.commands) {
    if (word == command.name) return &command;
  }
  return nullptr;
}

// An option marked alone belongs to no command; an empty command list means every command takes
// it.
bool Takes(const TOption& option, const TCommand& command) {
  if (option.alone) return false;
  return option.commands.empty() ||
         std::find(option.commands.begin(), option.commands.end(), command.name) != option.commands.end();
}

std::string Lowered(std::string_view text) {
  std::string lowered(text);
  for (char& c : lowered) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lowered;
}

// Levenshtein distance kept in a single row of b.size()+1 cells; diagonal holds the previous row's
// cell j-1 before it is overwritten. Example: "--tre" against "--tree" gives 1, one insertion.
std::size_t EditDistance(std::string_view a, std::string_view b) {
  std::vector<std::size_t> row(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    std::size_t diagonal = row[0];
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t above = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[b.size()];
}

// The reason is returned unchanged when Closest finds nothing close.
std::string WithSuggestion(std::string reason, std::string_view typed, const std::vector<std::string_view>& names) {
  if (const std::string closest = Closest(typed, names); !closest.empty())
    reason += " (did you mean " + closest + "?)";
  return reason;
}

std::string OptionNames(const TOption& option) {
  std::string names = option.name;
  if (option.short_name != nullptr) names += std::string(" | ") + option.short_name;
  return names;
}

// Rows of a synopsis or name and a summary of several lines, the summaries in one column.
void AppendRows(std::string& text, const std::vector<std::pair<std::string, std::string>>& rows,
                std::size_t indent) {
  // width is the longest name, so every summary starts two spaces past it, and a '\n' in a summary
  // continues at that same column.
  std::size_t width = 0;
  for (const auto& row : rows) width = std::max(width, row.first.size());
  for (const auto& [name, summary] : rows) {
    text += std::string(indent, ' ') + name + std::string(width - name.size() + 2, ' ');
    for (const char c : summary) text += c == '\n' ? "\n" + std::string(indent + width + 2, ' ') : std::string(1, c);
    text += '\n';
  }
}

}  // namespace

std::string Closest(std::string_view typed, const std::vector<std::string_view>& names) {
  const std::string lowered = Lowered(typed);
  std::string best;
  // Starting at 3 lets only distances 0 to 2 win, and the second bound allows at most
  // name.size()/2 edits: for a two-character name such as "-h", only a distance of 0 or 1.
  std::size_t best_distance = 3;
  for (const std::string_view name : names) {
    // A match ignoring letter case returns at once, before any later name is weighed.
    if (Lowered(name) == lowered) return std::string(name);
    // A beginning of three characters or more, as "--dry" of "--dry-run".
    if (typed.size() >= 3 && name.starts_with(typed)) return std::string(name);
    // The distance is taken on lowered text, so case costs nothing; on a tie the earlier name
    // stays, since only a strictly smaller distance replaces it.
    const std::size_t distance = EditDistance(lowered, Lowered(name));
    if (distance < best_distance && distance < name.size() / 2 + 1) {
      best_distance = distance;
      best = name;
    }
  }
  return best;
}

std::vector<const TOption*> OptionsOf(const TCommand& command, const TTables& tables) {
  std::vector<const TOption*> taken;
  for (const auto& option : tables.options) {
    if (Takes(option, command)) taken.push_back(&option);
  }
  return taken;
}

std::string Synopsis(const TCommand& command, const TTables& tables) {
  std::string text = command.name;
  for (const TOption* option : OptionsOf(command, tables)) {
    // Options taken by every command (empty list) and those with in_synopsis false are left out of
    // each synopsis.
    if (option->in_synopsis && !option->commands.empty()) text += " [" + OptionNames(*option) + "]";
  }
  for (const char* parameter : command.parameters) text += std::string(" ") + parameter;
  return text;
}

TLine Parse(const std::vector<std::string>& arguments, const TTables& tables, bool windows) {
  TLine line;
  std::vector<std::string> words;
  bool options_ended = false;
  for (const auto& argument : arguments) {
    // Only the first "--" ends the options; a later "--" is kept as a word, as is a lone "-".
    if (!options_ended && argument == "--") {
      options_ended = true;
      continue;
    }
    if (!options_ended && windows && argument == "/?") {
      line.given.insert("--help");
      continue;
    }
    if (options_ended || argument.size() < 2 || argument[0] != '-') {
      words.push_back(argument);
      continue;
    }
    const TOption* option = FindOption(argument, tables);
    if (option == nullptr) {
      std::vector<std::string_view> names;
      for (const auto& known : tables.options) names.push_back(known.name);
      // When a word came before the unknown option and names a command, the error carries it so
      // the user is pointed to that command's help.
      throw EWrongUsage(WithSuggestion("unknown option " + QuotedName(argument), argument, names),
                        words.empty() ? nullptr : FindCommand(words.front(), tables));
    }
    // Given "--progress --no-progress", the second erases the first, so the later one wins; a
    // repeated option is a single set entry.
    if (option->cancels != nullptr) line.given.erase(std::string(option->cancels));
    line.given.insert(option->name);
  }

  // "help" alone becomes --help with no command; clearing the words lets the next check return the
  // line.
  if (!words.empty() && words.front() == "help") {
    if (words.size() > 1) {
      throw EWrongUsage("help takes no arguments; the help of one command: " + std::string(kProgram) +
                        " COMMAND --help");
    }
    line.given.insert("--help");
    words.clear();
  }
  if (words.empty()) {
    if (line.Given("--help") || line.Given("--version")) return line;
    throw EWrongUsage("no command given");
  }
  const TCommand* command = FindCommand(words.front(), tables);
  if (command == nullptr) {
    std::vector<std::string_view> names;
    for (const auto& known : tables.commands) names.push_back(known.name);
    throw EWrongUsage(WithSuggestion("unknown command " + QuotedName(words.front()), words.front(), names));
  }
  line.command = command;
  // Each given option is checked against the command before the --help return below, so an option
  // the command does not take fails even with --help.
  for (const auto& name : line.given) {
    const TOption* option = FindOption(name, tables);
    if (!Takes(*option, *command))
      throw EWrongUsage(std::string(command->name) + " does not take " + name, command);
  }
  // The help of the command, whatever else the line holds.
  if (line.Given("--help")) return line;

  line.operands.assign(words.begin() + 1, words.end());
  const std::size_t wanted = command->parameters.size();
  std::string takes = std::string(command->name) + " takes";
  for (const char* parameter : command->parameters) takes += std::string(" ") + parameter;
  // Example: "add X" against FA_DIR LIB_DIR holds one operand, so parameters[1], "LIB_DIR", is
  // named as missing.
  if (line.operands.size() < wanted)
    throw EWrongUsage(takes + "; " + command->parameters[line.operands.size()] + " is missing", command);
  if (line.operands.size() > wanted)
    throw EWrongUsage(takes + "; one argument too many: " + QuotedName(line.operands[wanted]), command);
  // An empty string given as a directory is refused by its parameter's name.
  for (std::size_t i = 0; i < wanted; ++i) {
    if (line.operands[i].empty())
      throw EWrongUsage(std::string(command->parameters[i]) + " is an empty argument", command);
  }
  return line;
}

std::string Usage(const TTables& tables, std::string_view closing) {
  std::string text = "Usage: " + std::string(kProgram) + " COMMAND [OPTION]... DIRECTORY...\n\nCommands:\n";
  for (const auto& command : tables.commands) {
    text += "  " + std::string(kProgram) + " " + Synopsis(command, tables) + "\n      ";
    // Each summary line is indented six spaces, a '\n' continuing at that indent.
    for (const char c : std::string_view(command.summary)) text += c == '\n' ? std::string("\n      ") : std::string(1, c);
    text += '\n';
  }
  text += "  " + std::string(kProgram) + " --help | -h | help\n"
          "      show this text; COMMAND --help shows the help of one command\n"
          "  " + std::string(kProgram) + " --version\n"
          "      show the version\n"
          "\nOptions, anywhere on the line (\"--\" ends them):\n";
  std::vector<std::pair<std::string, std::string>> rows;
  for (const auto& option : tables.options) {
    // --help and --version have their rows above.
    if (option.alone || std::string_view(option.name) == "--help") continue;
    rows.emplace_back(OptionNames(option), option.summary);
  }
  AppendRows(text, rows, 4);
  text += "\n";
  text += closing;
  return text;
}

std::string CommandHelp(const TCommand& command, const TTables& tables) {
  std::string text = "Usage: " + std::string(kProgram) + " " + Synopsis(command, tables) + "\n\n";
  text += command.summary;
  text += "\n\nOptions:\n";
  std::vector<std::pair<std::string, std::string>> rows;
  // Unlike the synopsis, this lists every option the command takes, those shared by all commands
  // included.
  for (const TOption* option : OptionsOf(command, tables)) rows.emplace_back(OptionNames(*option), option->summary);
  AppendRows(text, rows, 2);
  return text;
}

}  // namespace command_line
