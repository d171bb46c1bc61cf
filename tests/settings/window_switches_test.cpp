/*
 * Tests of the window switches. ParseWindowSwitches reads IncludeSubfolders from INI-like text,
 * FormatWindowSwitches writes it back, and ReadWindowSwitches and WriteWindowSwitches move it
 * through dorvane-window.ini. Reading never raises and falls back to the defaults, while writing
 * raises EInOutError and replaces the whole file.
 */
#include "settings/window_switches.h"

#include <gtest/gtest.h>

#include <string>

#include "store/io_error.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace std::string_literals;

// Keys match regardless of case and surrounding spaces, and only 1, 0, true and false count. An
// unrecognised value leaves the earlier one in force, as "yes" does after "1".
TEST(WindowSwitchesTest, ReadingTakesWhatItKnowsAndPassesOverTheRest) {
  const struct {
    std::string text;
    bool include_subfolders;
  } cases[] = {
      {"", false},
      {"IncludeSubfolders=1\r\n", true},
      {"IncludeSubfolders=1", true},
      {"IncludeSubfolders=0\r\n", false},
      {"  includesubfolders = TRUE \n", true},
      {"IncludeSubfolders=false\n", false},
      // Garbage and the switches of other versions change nothing.
      {"IncludeSubfolders=2\n", false},
      {"IncludeSubfolders=\n", false},
      {"IncludeSubfolders\n", false},
      {"[Window]\n; a comment\nShowGrid=1\nIncludeSubfolders=1\n", true},
      {"\0\xff\xfe=1\nIncludeSubfolders=1\n"s, true},
      {"IncludeSubfolders=1\nIncludeSubfolders=yes\n", true},
      // The last word of a switch holds.
      {"IncludeSubfolders=1\nIncludeSubfolders=0\n", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ParseWindowSwitches(c.text).include_subfolders, c.include_subfolders) << c.text;
}

// Each state written by FormatWindowSwitches must parse back to the same switches.
TEST(WindowSwitchesTest, WhatIsWrittenIsReadBack) {
  for (const bool on : {false, true}) {
    const TWindowSwitches switches{on};
    EXPECT_EQ(ParseWindowSwitches(FormatWindowSwitches(switches)), switches);
  }
}

class WindowSwitchesFileTest : public test::TempDirTest {};

// A missing file, a directory and a file of over 70000 bytes all give the defaults rather than an
// error.
TEST_F(WindowSwitchesFileTest, AFileThatCannotBeReadGivesTheDefaults) {
  EXPECT_EQ(WindowSwitchesPath(Dir()), PathOf("dorvane-window.ini"));
  EXPECT_EQ(ReadWindowSwitches(PathOf("missing.ini")), TWindowSwitches{});
  EXPECT_EQ(ReadWindowSwitches(MakeDir("a folder")), TWindowSwitches{});
  // Longer than any file of ours: not read as switches.
  EXPECT_EQ(ReadWindowSwitches(Write("long.ini", "IncludeSubfolders=1\n" + std::string(70000, ' '))),
            TWindowSwitches{});
}

// Writing drops switches it does not know, such as ShowGrid, and leaves no temporary file beside
// the target.
TEST_F(WindowSwitchesFileTest, WritingReplacesTheFileAndLeavesNothingElse) {
  const std::string path = WindowSwitchesPath(Dir());
  Write("dorvane-window.ini", "IncludeSubfolders=0\nShowGrid=1\n");
  WriteWindowSwitches(path, {true});
  EXPECT_EQ(ReadWindowSwitches(path), TWindowSwitches{true});
  EXPECT_EQ(Read("dorvane-window.ini"), "IncludeSubfolders=1\r\n");
  std::size_t entries = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(Dir())) ++entries;
  EXPECT_EQ(entries, 1u);
}

// A missing parent directory or a directory in the file's place raises, and that directory
// survives.
TEST_F(WindowSwitchesFileTest, AFileThatCannotBeWrittenRaisesAndStaysAsItWas) {
  EXPECT_THROW(WriteWindowSwitches(PathOf("missing" + test::Sep() + "dorvane-window.ini"), {true}),
               EInOutError);
  const std::string folder = MakeDir("dorvane-window.ini");
  EXPECT_THROW(WriteWindowSwitches(folder, {true}), EInOutError);
  EXPECT_TRUE(std::filesystem::is_directory(folder));
}

}  // namespace
