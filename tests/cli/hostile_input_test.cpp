// Hostile input, through the command line into the operations: manifests that name what they should
// not, lib folders with the tool's own names in them, links where folders or files are expected.
// Each row states its outcome, and in every row nothing outside the FA directory is written or
// deleted: the lib folder and a folder of precious files beside the FA directory are compared
// before and after.
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "settings/settings.h"
#include "tests/cli/run_cli.h"
#include "tests/support/fa_fixture.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// The directories of one row: the FA directory, a lib, and precious files outside both.
struct Places {
  std::string root;
  std::string fa;
  std::string lib;
  std::string outside;

  std::string Fa(const std::string& name) const { return fa + test::Sep() + name; }
  std::string Lib(const std::string& name) const { return lib + test::Sep() + name; }
  std::string Outside(const std::string& name) const { return outside + test::Sep() + name; }
  void Manifest(const std::vector<std::string>& lines) const {
    std::string bytes;
    for (const auto& line : lines) bytes += line + "\r\n";
    test::WriteBytes(Fa("dorvane.dat"), bytes);
  }
  std::string ManifestBytes() const { return test::ReadBytes(Fa("dorvane.dat")); }
};

struct Step {
  test::Arguments arguments;  // "{fa}", "{lib}" and "{root}" stand for the row's directories
  int exit_code;
  std::string error = {};  // a part of what the step prints on standard error; empty: nothing
};

struct Row {
  const char* name;
  void (*prepare)(const Places& at);
  std::vector<Step> steps;
  // What the FA directory must hold afterwards, as a list of broken expectations; empty if all hold.
  std::string (*outcome)(const Places& at);
};

void PrintTo(const Row& row, std::ostream* os) {
  *os << row.name;
}

std::string Expect(bool holds, const std::string& what) {
  return holds ? std::string() : what + "\n";
}

const std::vector<Row> kRows = {
    {"AManifestNamingAFileOutsideDeletesNothingThere",
     [](const Places& at) { at.Manifest({at.Outside("precious.txt")}); },
     {{{"uninstall", "{fa}"}, 1, "liegt nicht direkt im FA-Verzeichnis"}},
     [](const Places& at) {
       return Expect(at.ManifestBytes() == at.Outside("precious.txt") + "\r\n", "the line stays recorded");
     }},

    {"AManifestNamingPathsWithDotDotDeletesNothing",
     [](const Places& at) {
       at.Manifest({at.Fa(".."), at.Fa("..") + test::Sep() + "outside" + test::Sep() + "precious.txt",
                    at.Fa("maps") + test::Sep() + ".." + test::Sep() + "game.exe"});
     },
     {{{"uninstall", "{fa}"}, 1, "3 Dateien konnten nicht gelöscht werden"}},
     [](const Places& at) {
       return Expect(test::ReadBytes(at.Fa("game.exe")) == "the game", "game.exe is gone");
     }},

    // The manifest is held open while the uninstall runs, so it cannot delete itself.
    {"AManifestNamingItselfStays",
     [](const Places& at) { at.Manifest({at.Fa("dorvane.dat")}); },
     {{{"uninstall", "{fa}"}, 1, "E/A-Fehler 32"}},
     [](const Places& at) {
       return Expect(at.ManifestBytes() == at.Fa("dorvane.dat") + "\r\n",
                     "the manifest no longer names itself");
     }},

    {"AManifestNamingAFolderLeavesTheFolder",
     [](const Places& at) { at.Manifest({at.Fa("maps")}); },
     {{{"uninstall", "{fa}"}, 1, "Dateizugriff verweigert"}},
     [](const Places& at) {
       return Expect(test::ReadBytes(at.Fa("maps") + test::Sep() + "m.map") == "a map",
                     "the folder lost its file") +
              Expect(at.ManifestBytes() == at.Fa("maps") + "\r\n", "the folder is no longer recorded");
     }},

    {"ALibFileNamedLikeTheManifestIsNeitherCopiedNorRecorded",
     [](const Places& at) { test::WriteBytes(at.Lib("dorvane.dat"), at.Fa("game.exe") + "\r\n"); },
     {{{"add", "{fa}", "{lib}"}, 1, "der Name gehört der Liste der installierten Dateien dorvane.dat"},
      {{"uninstall", "{fa}"}, 0}},
     [](const Places& at) {
       return Expect(test::ReadBytes(at.Fa("game.exe")) == "the game",
                     "the lib's manifest deleted game.exe") +
              Expect(at.ManifestBytes().empty(), "the manifest is not empty");
     }},

    {"ALibFileNamedLikeTheBackupFolderIsRefused",
     [](const Places& at) { test::WriteBytes(at.Lib("dorvane.bak"), "pretends to be the backup"); },
     {{{"add", "{fa}", "{lib}"}, 1, "der Name gehört dem Sicherungsordner dorvane.bak"}},
     [](const Places& at) {
       return Expect(test::IsDirectory(at.Fa("dorvane.bak")), "the backup folder was replaced") +
              Expect(at.ManifestBytes() == at.Fa("a.dll") + "\r\n" + at.Fa("game.exe") + "\r\n" ||
                         at.ManifestBytes() == at.Fa("game.exe") + "\r\n" + at.Fa("a.dll") + "\r\n",
                     "the other files are not recorded: " + at.ManifestBytes());
     }},

    // The originals a lib replaced are refused as a lib of their own; the uninstall brings them back.
    {"TheBackupFolderAsALibLosesNothing",
     [](const Places&) {},
     {{{"add", "{fa}", "{lib}"}, 0},
      {{"add", "{fa}", "{fa}/dorvane.bak"}, 2, "LIB_DIR is the FA directory's backup folder dorvane.bak"},
      {{"uninstall", "{fa}"}, 0}},
     [](const Places& at) {
       return Expect(test::ReadBytes(at.Fa("game.exe")) == "the game", "game.exe is not the original") +
              Expect(!test::Exists(at.Fa("a.dll")) && !test::Exists(at.Fa("dorvane.bak")),
                     "something stayed behind");
     }},

#ifndef _WIN32
    // A recorded link is deleted as a link; what it leads to stays.
    {"ARecordedLinkToAFileOutsideIsDeletedAsALink",
     [](const Places& at) {
       fs::create_symlink(at.Outside("precious.txt"), at.Fa("link.dll"));
       at.Manifest({at.Fa("link.dll")});
     },
     {{{"uninstall", "{fa}"}, 0}},
     [](const Places& at) { return Expect(!test::Exists(at.Fa("link.dll")), "the link stays"); }},

    {"ARecordedLinkToAFolderOutsideIsDeletedAsALink",
     [](const Places& at) {
       fs::create_symlink(at.Outside("folder"), at.Fa("link.dll"));
       at.Manifest({at.Fa("link.dll")});
     },
     {{{"uninstall", "{fa}"}, 0}},
     [](const Places& at) { return Expect(!test::Exists(at.Fa("link.dll")), "the link stays"); }},

    // A link in FA's place of a lib file is an original like any other: kept, and put back.
    {"ALinkWhereALibFileGoesIsKeptAndPutBack",
     [](const Places& at) { fs::create_symlink(at.Outside("precious.txt"), at.Fa("a.dll")); },
     {{{"add", "{fa}", "{lib}"}, 0}, {{"uninstall", "{fa}"}, 0}},
     [](const Places& at) {
       return Expect(fs::is_symlink(fs::symlink_status(at.Fa("a.dll"))), "the link is not back in its place");
     }},

    // A link to a folder where a lib file goes is kept as the link it is, and put back.
    {"ALinkToAFolderWhereALibFileGoesIsKeptAndPutBack",
     [](const Places& at) {
       fs::create_symlink(at.Outside("folder"), at.Fa("saves"));
       test::WriteBytes(at.Lib("saves"), "a lib file");
     },
     {{{"add", "{fa}", "{lib}"}, 0}, {{"uninstall", "{fa}"}, 0}},
     [](const Places& at) {
       return Expect(fs::is_symlink(fs::symlink_status(at.Fa("saves"))) &&
                         fs::read_symlink(at.Fa("saves")) == at.Outside("folder"),
                     "the link is not back in its place") +
              Expect(!fs::exists(fs::symlink_status(at.Fa("dorvane.bak"))), "the backup folder stays");
     }},

    // The manifest read through the link is replaced by a file of its own at the next write.
    {"AManifestThatIsALinkToAFileOutsideIsNeverWrittenThrough",
     [](const Places& at) {
       test::WriteBytes(at.Outside("list.txt"), at.Outside("precious.txt") + "\r\n");
       fs::create_symlink(at.Outside("list.txt"), at.Fa("dorvane.dat"));
     },
     {{{"uninstall", "{fa}"}, 1, "liegt nicht direkt im FA-Verzeichnis"}},
     [](const Places& at) {
       return Expect(!fs::is_symlink(fs::symlink_status(at.Fa("dorvane.dat"))),
                     "the manifest is still the link") +
              Expect(at.ManifestBytes() == at.Outside("precious.txt") + "\r\n", "the line is not recorded");
     }},

    // A manifest link that leads nowhere is no reason to make a file where it points.
    {"AManifestThatIsALinkLeadingNowhereMakesNothingWhereItLeads",
     [](const Places& at) { fs::create_symlink(at.Outside("planted.txt"), at.Fa("dorvane.dat")); },
     {{{"add", "{fa}", "{lib}"}, 0}, {{"uninstall", "{fa}"}, 0}},
     [](const Places& at) {
       return Expect(!fs::is_symlink(fs::symlink_status(at.Fa("dorvane.dat"))),
                     "the manifest is still the link") +
              Expect(!fs::exists(fs::symlink_status(at.Outside("planted.txt"))), "a file was made outside") +
              Expect(test::ReadBytes(at.Fa("game.exe")) == "the game", "game.exe is not the original");
     }},

    // The backup is never used through a link: the originals would leave the FA directory, and
    // what lies behind the link is nothing to put into it.
    {"ABackupFolderThatIsALinkTakesNothingAndGivesNothing",
     [](const Places& at) { fs::create_symlink(at.Outside("folder"), at.Fa("dorvane.bak")); },
     {{{"add", "{fa}", "{lib}"}, 1, "dorvane.bak ist eine Verknüpfung an einen anderen Ort"},
      {{"uninstall", "{fa}"}, 1, "dorvane.bak ist eine Verknüpfung an einen anderen Ort"}},
     [](const Places& at) {
       return Expect(test::ReadBytes(at.Fa("game.exe")) == "the game", "game.exe is not the original") +
              Expect(!test::Exists(at.Fa("a.dll")) && !test::Exists(at.Fa("stray.dll")), "a file came in");
     }},

    // The FA directory is used, and recorded, as the directory the link leads to.
    {"AnFaDirectoryThatIsALinkIsRecordedAsWhereItLeads",
     [](const Places& at) { fs::create_symlink(at.fa, at.root + test::Sep() + "fa-link"); },
     {{{"add", "{root}/fa-link", "{lib}"}, 0}},
     [](const Places& at) {
       const std::string bytes = at.ManifestBytes();
       return Expect(bytes.find(at.Fa("a.dll") + "\r\n") != std::string::npos &&
                         bytes.find(at.Fa("game.exe") + "\r\n") != std::string::npos,
                     "the manifest does not record the real paths: " + bytes) +
              Expect(test::ReadBytes(at.Fa("dorvane.bak") + test::Sep() + "game.exe") == "the game",
                     "the original is not kept");
     }},
#endif
};

class HostileInputTest : public test::TempDirTest, public ::testing::WithParamInterface<Row> {
 protected:
  void SetUp() override {
    test::TempDirTest::SetUp();
    at_ = {Dir(), MakeDir("fa"), MakeDir("lib"), MakeDir("outside")};
    test::WriteBytes(at_.Fa("game.exe"), "the game");
    test::MakeDirectory(at_.Fa("maps"));
    test::WriteBytes(at_.Fa("maps") + test::Sep() + "m.map", "a map");
    test::WriteBytes(at_.Lib("a.dll"), "lib a");
    test::WriteBytes(at_.Lib("game.exe"), "lib game");
    test::WriteBytes(at_.Outside("precious.txt"), "precious");
    test::MakeDirectory(at_.Outside("folder"));
    test::WriteBytes(at_.Outside("folder") + test::Sep() + "stray.dll", "not an original");
  }

  // Everything but the FA directory's own entries and the captured error output.
  test::Tree Sentinel() const {
    test::Tree tree = test::Snapshot(Dir());
    std::erase_if(tree, [](const auto& entry) {
      return entry.first == "fa" || entry.first.rfind("fa/", 0) == 0 || entry.first == "stderr.txt";
    });
    return tree;
  }

  std::string Substituted(std::string argument) const {
    const std::pair<const char*, std::string> places[] = {
        {"{fa}", at_.fa}, {"{lib}", at_.lib}, {"{root}", at_.root}};
    for (const auto& [mark, value] : places) {
      if (const auto at = argument.find(mark); at != std::string::npos)
        argument.replace(at, std::string(mark).size(), value);
    }
    for (char& c : argument) {
      if (c == '/') c = test::Sep()[0];
    }
    return argument;
  }

  Places at_;
};

TEST_P(HostileInputTest, TheOutcomeIsAsStatedAndNothingOutsideTheFaDirectoryChanges) {
  const Row& row = GetParam();
  row.prepare(at_);
  const test::Tree sentinel = Sentinel();
  int number = 0;
  for (const Step& step : row.steps) {
    SCOPED_TRACE("step " + std::to_string(++number) + ": " + step.arguments[0]);
    test::Arguments arguments;
    for (const auto& argument : step.arguments) arguments.push_back(Substituted(argument));
    const test::Outcome outcome = test::RunCli(arguments, PathOf("stderr.txt"));
    EXPECT_EQ(outcome.exit_code, step.exit_code) << outcome.err;
    if (step.error.empty()) {
      EXPECT_EQ(outcome.err, "");
    } else {
      EXPECT_NE(outcome.err.find(step.error), std::string::npos) << outcome.err;
    }
    EXPECT_EQ(test::Differences(sentinel, Sentinel()), "");
  }
  EXPECT_EQ(row.outcome(at_), "");
}

INSTANTIATE_TEST_SUITE_P(Rows, HostileInputTest, ::testing::ValuesIn(kRows),
                         [](const auto& info) { return std::string(info.param.name); });

class HostileSettingsTest : public test::TempDirTest {};

// A settings file of random bytes hands over its first line as the reading rules cut it, writes
// nothing, and a save afterwards leaves the one line it writes.
TEST_F(HostileSettingsTest, ASettingsFileOfRandomBytesHandsOverItsFirstLineAndWritesNothing) {
  fs::current_path(Dir());
  std::mt19937 random(20240601);
  for (int round = 0; round < 40; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    std::string bytes(random() % 600, '\0');
    for (char& c : bytes) {
      // CR, LF and Ctrl-Z often enough to end lines and data early.
      const unsigned pick = random() % 16;
      c = pick == 0 ? '\r' : pick == 1 ? '\n' : pick == 2 ? '\x1a' : static_cast<char>(random() % 256);
    }
    test::WriteBytes(PathOf("dorvane.ini"), bytes);
    const test::Tree before = test::Snapshot(Dir());

    const std::string data = bytes.substr(0, bytes.find('\x1a'));
    const bool has_line = !data.empty();
    const std::string first_line = data.substr(0, data.find('\r'));

    TSettings settings;
    std::vector<std::string> handed;
    settings.LoadSettings([&](const std::string& line) { handed.push_back(line); });
    EXPECT_EQ(handed, has_line ? std::vector<std::string>{first_line} : std::vector<std::string>{});
    EXPECT_EQ(test::Differences(before, test::Snapshot(Dir())), "");

    settings.SaveSettings(Dir());
    EXPECT_EQ(test::ReadBytes(PathOf("dorvane.ini")), Dir() + "\r\n");
  }
}

}  // namespace
