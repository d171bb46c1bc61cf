// The manual page of dorvane-cli against what `dorvane-cli --help` shows: a command or option
// added to one of the two and not to the other fails here, naming it.
#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/cli/run_cli.h"
#include "tests/support/temp_dir.h"

namespace {

// Each entry by its name (the command, or the option such as "--help"), with the words that
// follow it on its line: parameters and the command's own options.
using Words = std::multiset<std::string>;
using Entries = std::map<std::string, Words>;

// The words of a synopsis, the brackets and bars of optional and alternative parts left out.
std::vector<std::string> SynopsisWords(const std::string& synopsis) {
  std::istringstream in(std::regex_replace(synopsis, std::regex(R"([\[\]|])"), " "));
  std::vector<std::string> words;
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

void AddEntry(Entries& entries, const std::string& synopsis) {
  const auto words = SynopsisWords(synopsis);
  if (words.empty()) return;
  entries[words.front()] = Words(words.begin() + 1, words.end());
}

// The rows of the usage: "  dorvane-cli <synopsis>  <what it does>", and the options of several
// commands, "    --<option>  <what it does>"; the synopsis ends where two spaces begin the column
// of summaries.
Entries HelpEntries(const std::string& help) {
  Entries entries;
  static const std::regex row(R"(^  dorvane-cli (.*?)(  .*)?$)");
  static const std::regex option(R"(^    (--[^ ]+(?: [^ ]+)*?)(  .*)?$)");
  std::istringstream in(help);
  for (std::string line; std::getline(in, line);) {
    if (std::smatch match; std::regex_match(line, match, row) || std::regex_match(line, match, option))
      AddEntry(entries, match[1]);
  }
  return entries;
}

// The text of a line of roff: the request and its quotes, font changes and escapes taken away.
std::string RoffText(const std::string& line) {
  std::string text = std::regex_replace(line, std::regex(R"(^\.[A-Za-z]+\s*)"), "");
  text = std::regex_replace(text, std::regex(R"(\\f(\[[^\]]*\]|\(..|.))"), "");
  text = std::regex_replace(text, std::regex(R"(\\-)"), "-");
  text = std::regex_replace(text, std::regex(R"(\\&|\\ |")"), " ");
  return text;
}

// The tags of the .TP entries in the sections COMMANDS and OPTIONS.
Entries ManualEntries(const std::string& page) {
  Entries entries;
  bool in_section = false;
  bool tag_next = false;
  std::istringstream in(page);
  for (std::string line; std::getline(in, line);) {
    if (line.rfind(".SH", 0) == 0) {
      const std::string title = RoffText(line);
      in_section = title.find("COMMANDS") != std::string::npos || title.find("OPTIONS") != std::string::npos;
      tag_next = false;
    } else if (in_section && line.rfind(".TP", 0) == 0) {
      tag_next = true;
    } else if (tag_next) {
      AddEntry(entries, RoffText(line));
      tag_next = false;
    }
  }
  return entries;
}

std::string Joined(const Words& words) {
  std::string text;
  for (const auto& word : words) text += (text.empty() ? "" : " ") + word;
  return text.empty() ? "(nothing)" : text;
}

// What one list has that the other lacks, one line each, with the place to fix it.
std::string Differences(const Entries& help, const Entries& manual) {
  std::string report;
  for (const auto& [name, words] : help) {
    const auto found = manual.find(name);
    if (found == manual.end()) {
      report += "dorvane-cli --help shows \"" + name +
                "\", which the manual page " DORVANE_MANUAL_PAGE
                " does not document (add a .TP entry under COMMANDS or OPTIONS)\n";
    } else if (found->second != words) {
      report += "\"" + name + "\" takes " + Joined(words) + " in dorvane-cli --help, but " +
                Joined(found->second) + " in the manual page " DORVANE_MANUAL_PAGE "\n";
    }
  }
  for (const auto& [name, words] : manual) {
    if (help.count(name) == 0) {
      report += "the manual page " DORVANE_MANUAL_PAGE " documents \"" + name +
                "\", which dorvane-cli --help does not show\n";
    }
  }
  return report;
}

class ManualPageTest : public test::TempDirTest {};

TEST_F(ManualPageTest, DocumentsExactlyTheCommandsAndOptionsThatTheHelpShows) {
  const test::Outcome help = test::RunCli({"--help"}, PathOf("stderr.txt"));
  ASSERT_EQ(help.exit_code, 0);
  const Entries from_help = HelpEntries(help.out);
  const Entries from_manual = ManualEntries(test::ReadBytes(DORVANE_MANUAL_PAGE));
  // Neither reader may find nothing because the form of its text changed.
  ASSERT_TRUE(from_help.count("add") == 1 && from_help.count("--help") == 1)
      << "the rows of --help not found in:\n"
      << help.out;
  ASSERT_TRUE(from_manual.count("add") == 1 && from_manual.count("--help") == 1)
      << "no .TP entries for add and --help found under COMMANDS and OPTIONS in " DORVANE_MANUAL_PAGE;

  const std::string differences = Differences(from_help, from_manual);
  EXPECT_TRUE(differences.empty()) << differences;
}

// The lines of one section of the page, its heading left out.
std::vector<std::string> SectionLines(const std::string& page, const std::string& title) {
  std::vector<std::string> lines;
  bool inside = false;
  std::istringstream in(page);
  for (std::string line; std::getline(in, line);) {
    if (line.rfind(".SH", 0) == 0) {
      inside = RoffText(line).find(title) != std::string::npos;
      continue;
    }
    if (inside) lines.push_back(RoffText(line));
  }
  return lines;
}

// A reader of the page finds each command in its synopsis, the program's version in the footer,
// and no file name split at a hyphen across two lines.
TEST_F(ManualPageTest, NamesEveryCommandInTheSynopsisAndTheVersionInTheFooter) {
  const std::string page = test::ReadBytes(DORVANE_MANUAL_PAGE);
  std::string synopsis;
  for (const auto& line : SectionLines(page, "SYNOPSIS")) synopsis += " " + line + " ";
  synopsis = std::regex_replace(synopsis, std::regex(R"([{}|\[\]])"), " ");
  const Entries commands = HelpEntries(test::RunCli({"--help"}, PathOf("stderr.txt")).out);
  for (const auto& [name, words] : commands) {
    if (name.rfind("--", 0) == 0) continue;
    EXPECT_NE(synopsis.find(" " + name + " "), std::string::npos) << name << " is missing from the SYNOPSIS";
  }

  const std::string version = test::RunCli({"--version"}, PathOf("stderr.txt")).out;
  const std::string number = version.substr(version.find(' ') + 1, version.size() - version.find(' ') - 2);
  std::smatch header;
  ASSERT_TRUE(std::regex_search(page, header, std::regex(R"(\n\.TH [^\n]*)")));
  EXPECT_NE(header.str().find("\"dorvane " + number + "\""), std::string::npos)
      << "the footer does not name version " << number << ": " << header.str();
  EXPECT_TRUE(std::regex_search(page, std::regex(R"(\n\.nh\n)"))) << "the page lets groff hyphenate names";
}

// The readers themselves, on small texts that show what each must see.
TEST(ManualPageReaderTest, ReadsTheUsageRowsAndTheManualTagsAlike) {
  const std::string help =
      "Usage:\n"
      "  dorvane-cli add FA_DIR LIB_DIR              copy every file\n"
      "  dorvane-cli uninstall [--force] FA_DIR      delete  every file\n"
      "  dorvane-cli --help                          show this text\n"
      "\n"
      "A directory may be given relative to the current one.\n";
  const std::string page =
      ".SH DESCRIPTION\n"
      ".TP\n"
      ".B not-an-entry\n"
      ".SH COMMANDS\n"
      ".TP\n"
      ".BI add \" FA_DIR LIB_DIR\"\n"
      "Copy.\n"
      ".TP\n"
      ".BI \"uninstall \\fR[\\fB\\-\\-force\\fR]\\fI \" FA_DIR\n"
      ".SH OPTIONS\n"
      ".TP\n"
      ".B \\-\\-help\n"
      ".SH EXIT STATUS\n"
      ".TP\n"
      ".B 0\n";
  const Entries expected = {
      {"add", {"FA_DIR", "LIB_DIR"}}, {"uninstall", {"--force", "FA_DIR"}}, {"--help", {}}};
  EXPECT_EQ(HelpEntries(help), expected);
  EXPECT_EQ(ManualEntries(page), expected);
}

TEST(ManualPageReaderTest, NamesWhatEachSideLacks) {
  const Entries help = {{"add", {"FA_DIR", "LIB_DIR"}}, {"verify", {"FA_DIR"}}, {"--help", {}}};
  const Entries manual = {{"add", {"FA_DIR"}}, {"--help", {}}, {"--version", {}}};
  const std::string report = Differences(help, manual);
  EXPECT_NE(report.find("dorvane-cli --help shows \"verify\""), std::string::npos) << report;
  EXPECT_NE(report.find("\"add\" takes FA_DIR LIB_DIR in dorvane-cli --help, but FA_DIR in the manual page"),
            std::string::npos)
      << report;
  EXPECT_NE(report.find("documents \"--version\", which dorvane-cli --help does not show"), std::string::npos)
      << report;
  EXPECT_EQ(report.find("\"--help\""), std::string::npos) << report;
}

}  // namespace
