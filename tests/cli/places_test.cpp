// `dorvane-cli places` lists what the trees' menu offers, a caption and a directory a line, for a
// home with Steam and a Proton prefix whose game its record names.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tests/cli/run_cli.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// Runs `dorvane-cli places` with HOME pointed at a temporary home that holds a Steam directory and
// a Proton prefix, and checks the printed lines. Each line is a caption, a tab, then a directory.
// The home folder comes first; the Steam library and the Proton game come last, unless WINEPREFIX
// is set.
class CliPlacesTest : public test::TempDirTest {};

// Splits at line feeds; a trailing line feed adds no empty last line.
std::vector<std::string> LinesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST_F(CliPlacesTest, PrintsEachPlaceOfTheMenuAsCaptionTabDirectory) {
  const std::string home = PathOf("home");
  const std::string steam = home + "/.local/share/Steam";
  const std::string prefix = steam + "/steamapps/compatdata/70/pfx/drive_c";
  fs::create_directories(steam + "/steamapps/common");
  fs::create_directories(prefix);
  test::WriteBytes(steam + "/steamapps/appmanifest_70.acf", "\"AppState\" { \"name\" \"Half Moon\" }");
  // Copied at once, since the setenv below may overwrite the string getenv returned.
  const char* saved = std::getenv("HOME");
  const std::string saved_home = saved != nullptr ? saved : "";
  ::setenv("HOME", home.c_str(), 1);
  const test::Outcome outcome = test::RunCli({"places"}, PathOf("err.txt"));
  // HOME is restored before the ASSERT below, which would otherwise leave the test early with HOME
  // still changed.
  if (saved != nullptr) {
    ::setenv("HOME", saved_home.c_str(), 1);
  } else {
    ::unsetenv("HOME");
  }
  EXPECT_EQ(outcome.exit_code, 0) << outcome.err;
  const auto lines = LinesOf(outcome.out);
  ASSERT_GE(lines.size(), 3u) << outcome.out;
  EXPECT_EQ(lines.front(), "Home Folder (" + home + ")\t" + home);
  // The prefix's caption comes from the manifest of the same app number, 70, as its compatdata
  // directory.
  const std::vector<std::string> games = {"Steam Library (" + steam + ")\t" + steam + "/steamapps/common",
                                          "Half Moon (Proton)\t" + prefix};
  const bool wine_prefix_set = std::getenv("WINEPREFIX") != nullptr;
  if (!wine_prefix_set) EXPECT_EQ(std::vector<std::string>(lines.end() - 2, lines.end()), games) << outcome.out;
  // Group headings such as Steam or Wine must not appear as lines of their own.
  for (const auto& line : lines) EXPECT_FALSE(line == "Steam" || line.starts_with("Steam\t") || line.starts_with("Wine\t")) << "a heading: " << line;
  EXPECT_EQ(outcome.err, "");
}

}  // namespace
