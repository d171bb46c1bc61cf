// The originals that an install replaces, kept in the backup folder and put back at uninstall,
// shown over a real FA directory: every file's bytes before and after each step, and the time
// stamp of every original wherever it is.
#include "store/backup.h"

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "platform/attributes.h"
#include "platform/file_system.h"
#include "platform/path.h"
#include "platform/system_text.h"
#include "store/io_error.h"
#include "store/lib_store.h"
#include "store/messages.h"
#include "tests/support/held_file.h"
#include "tests/support/temp_dir.h"

#ifndef _WIN32
#include <signal.h>
#include <sys/resource.h>
#endif

namespace {

namespace fs = std::filesystem;
using Files = std::map<std::string, std::string>;  // name -> bytes; "<dir>" marks a folder
using Names = std::vector<std::string>;
using Kind = TFileFailure::Kind;

// Originals carry this prefix, and with it a time stamp far from now that must go wherever they go.
constexpr const char* kOriginalMark = "orig";
constexpr const char* kFolder = "<dir>";
constexpr const char* kLink = "<link>";

class BackupFixture : public test::TempDirTest {
 protected:
  void SetUp() override {
    test::TempDirTest::SetUp();
    fa_ = MakeDir("fa");
    libs_ = MakeDir("libs");
  }

  std::string Fa(const std::string& name) const { return fa_ + test::Sep() + name; }
  std::string Bak(const std::string& name) const { return Fa(kBackupFolderName) + test::Sep() + name; }
  std::string LibDir(const std::string& lib) const { return libs_ + test::Sep() + lib; }

  void Put(const std::string& path, const std::string& bytes) const {
    test::WriteBytes(path, bytes);
    if (bytes.rfind(kOriginalMark, 0) == 0) fs::last_write_time(path, old_time_);
  }
  void PutAll(const std::string& dir, const Files& files) const {
    for (const auto& [name, bytes] : files) {
      if (bytes == kFolder) {
        test::MakeDirectory(dir + test::Sep() + name);
      } else {
        Put(dir + test::Sep() + name, bytes);
      }
    }
  }
  std::vector<std::string> MakeLib(const std::string& lib, const Files& files) const {
    test::MakeDirectory(LibDir(lib));
    PutAll(LibDir(lib), files);
    std::vector<std::string> sources;
    for (const auto& [name, bytes] : files) sources.push_back(LibDir(lib) + test::Sep() + name);
    return sources;
  }
  std::string Lines(const Names& names) const {
    std::string bytes;
    for (const auto& name : names) bytes += Fa(name) + "\r\n";
    return bytes;
  }

  // Every entry of a folder but the manifest, the fingerprints and the backup folder, and a stray
  // temporary file too.
  static Files Listing(const std::string& dir) {
    Files files;
    for (const auto& entry : fs::directory_iterator(dir)) {
      const std::string name = entry.path().filename().string();
      const auto status = entry.symlink_status();
      if (name == "dorvane.dat" || name == "dorvane.sum" ||
          (name == kBackupFolderName && fs::is_directory(status)))
        continue;
      if (fs::is_symlink(status)) {
        files[name] = kLink;
      } else if (fs::is_directory(status)) {
        files[name] = kFolder;
      } else {
        files[name] = test::ReadBytes(entry.path().string());
      }
    }
    return files;
  }
  Files FaFiles() const { return Listing(fa_); }
  std::optional<Files> BackupFiles() const {
    const std::string folder = Fa(kBackupFolderName);
    if (!fs::is_directory(fs::symlink_status(folder))) return std::nullopt;
    return Listing(folder);
  }

  // Every original, in the FA directory or in the backup, still has the time stamp it came with.
  void ExpectOriginalTimeStamps() const {
    auto check = [&](const std::string& dir, const Files& files) {
      for (const auto& [name, bytes] : files) {
        if (bytes.rfind(kOriginalMark, 0) != 0) continue;
        const auto stamp = fs::last_write_time(dir + test::Sep() + name);
        EXPECT_LT(std::chrono::abs(stamp - old_time_), std::chrono::seconds(2)) << "time stamp of " << name;
      }
    };
    check(fa_, FaFiles());
    if (const auto backups = BackupFiles()) check(Fa(kBackupFolderName), *backups);
  }

  const fs::file_time_type old_time_ = fs::file_time_type::clock::now() - std::chrono::hours(24 * 400);
  TLibStore store_;
  std::string fa_;
  std::string libs_;
};

// One scenario: an FA directory, the libs at hand, and steps, each with what it must report and
// leave behind.
struct Failure {
  Kind kind;
  std::string name;  // the file inside the FA directory, or "LIB/name" for a file of a lib
  std::string reason;
};

struct Hold {
  enum class Where { kFa, kBackup, kLib } where;
  std::string name;  // for kLib: "lib/name"
  test::HeldFile::Mode mode;
};

struct State {
  Files fa = {};
  std::optional<Files> backup = {};  // nullopt: no backup folder
  Names manifest = {};
};

struct Step {
  enum class Op { kInstall, kUninstall, kChange } op;
  std::string lib = {};
  std::optional<Hold> hold = {};  // a file held by another process during the step
  std::vector<Failure> failures = {};
  State after = {};
  std::string message = {};  // when given, the report's text exactly
};

struct Scenario {
  const char* name;
  Files fa = {};
  std::optional<Files> backup = {};
  std::optional<Names> manifest = {};
  std::map<std::string, Files> libs = {};
  std::vector<Step> steps = {};
  void (*prepare)(const std::string& fa) = nullptr;  // bad input that the fields above cannot make
};

void PrintTo(const Scenario& c, std::ostream* os) {
  *os << c.name;
}

using Op = Step::Op;
using Where = Hold::Where;
constexpr auto kRead = test::HeldFile::Mode::kRead;
constexpr auto kWrite = test::HeldFile::Mode::kWrite;

std::string Io(int code) {
  return TReason::System(code).Text();
}

const std::vector<Scenario> kScenarios = {
    {.name = "InstallOverAnOriginalThenUninstall",
     .fa = {{"x.dll", "orig x"}, {"keep.txt", "orig keep"}},
     .libs = {{"A", {{"x.dll", "A x"}, {"new.dll", "A new"}}}},
     .steps = {{.op = Op::kInstall,
                .lib = "A",
                .after = {.fa = {{"x.dll", "A x"}, {"new.dll", "A new"}, {"keep.txt", "orig keep"}},
                          .backup = Files{{"x.dll", "orig x"}},
                          .manifest = {"new.dll", "x.dll"}}},
               {.op = Op::kUninstall, .after = {.fa = {{"x.dll", "orig x"}, {"keep.txt", "orig keep"}}}}}},

    {.name = "TwoLibsOverTheSameOriginalKeepTheTrueOne",
     .fa = {{"x.dll", "orig x"}},
     .libs = {{"A", {{"x.dll", "A x"}}}, {"B", {{"x.dll", "B x"}}}},
     .steps =
         {{.op = Op::kInstall,
           .lib = "A",
           .after = {.fa = {{"x.dll", "A x"}}, .backup = Files{{"x.dll", "orig x"}}, .manifest = {"x.dll"}}},
          {.op = Op::kInstall,
           .lib = "B",
           .after = {.fa = {{"x.dll", "B x"}}, .backup = Files{{"x.dll", "orig x"}}, .manifest = {"x.dll"}}},
          {.op = Op::kUninstall, .after = {.fa = {{"x.dll", "orig x"}}}}}},

    {.name = "ChangeRestoresAndBacksUpAgain",
     .fa = {{"shared.dll", "orig shared"}, {"a.cfg", "orig a"}, {"b.cfg", "orig b"}},
     .libs = {{"A", {{"shared.dll", "A shared"}, {"a.cfg", "A a"}, {"a.new", "A new"}}},
              {"B", {{"shared.dll", "B shared"}, {"b.cfg", "B b"}}}},
     .steps = {{.op = Op::kInstall,
                .lib = "A",
                .after = {.fa = {{"shared.dll", "A shared"},
                                 {"a.cfg", "A a"},
                                 {"a.new", "A new"},
                                 {"b.cfg", "orig b"}},
                          .backup = Files{{"shared.dll", "orig shared"}, {"a.cfg", "orig a"}},
                          .manifest = {"a.cfg", "a.new", "shared.dll"}}},
               {.op = Op::kChange,
                .lib = "B",
                .after = {.fa = {{"shared.dll", "B shared"}, {"a.cfg", "orig a"}, {"b.cfg", "B b"}},
                          .backup = Files{{"shared.dll", "orig shared"}, {"b.cfg", "orig b"}},
                          .manifest = {"b.cfg", "shared.dll"}}},
               {.op = Op::kUninstall,
                .after = {.fa = {{"shared.dll", "orig shared"}, {"a.cfg", "orig a"}, {"b.cfg", "orig b"}}}}}},

    // The original is held where it waits, so it cannot go back; its place is recorded no more, so
    // that no later uninstall deletes what may come to stand there, and the next uninstall puts the
    // original back into its free place. A change stops before it installs anything.
    {.name = "ARestoreThatFailsKeepsTheBackup",
     .fa = {{"x.dll", "orig x"}},
     .libs = {{"A", {{"x.dll", "A x"}, {"y.dll", "A y"}}}, {"B", {{"z.dll", "B z"}}}},
     .steps = {{.op = Op::kInstall,
                .lib = "A",
                .after = {.fa = {{"x.dll", "A x"}, {"y.dll", "A y"}},
                          .backup = Files{{"x.dll", "orig x"}},
                          .manifest = {"x.dll", "y.dll"}}},
               {.op = Op::kChange,
                .lib = "B",
                .hold = Hold{Where::kBackup, "x.dll", kRead},
                .failures = {{Kind::kRestore, "x.dll", Io(32)}},
                .after = {.backup = Files{{"x.dll", "orig x"}}}},
               {.op = Op::kUninstall,
                .hold = Hold{Where::kBackup, "x.dll", kWrite},
                .failures = {{Kind::kRestore, "x.dll", Io(32)}},
                .after = {.backup = Files{{"x.dll", "orig x"}}},
                .message = "1 Original konnte nicht aus dorvane.bak wiederhergestellt werden: {fa}x.dll: von "
                           "einem anderen "
                           "Programm geöffnet (E/A-Fehler 32)"},
               {.op = Op::kUninstall, .after = {.fa = {{"x.dll", "orig x"}}}}}},

    // The source cannot be read once the original is already in the backup.
    {.name = "ACopyThatFailsAfterTheMovePutsTheOriginalBack",
     .fa = {{"x.dll", "orig x"}, {"y.dll", "orig y"}},
     .libs = {{"A", {{"x.dll", "A x"}, {"y.dll", "A y"}}}},
     .steps = {{.op = Op::kInstall,
                .lib = "A",
                .hold = Hold{Where::kLib, "A/x.dll", kWrite},
                // The lib's file is named, which could not be read.
                .failures = {{Kind::kCopy, "A/x.dll", Io(32)}},
                .after = {.fa = {{"x.dll", "orig x"}, {"y.dll", "A y"}},
                          .backup = Files{{"y.dll", "orig y"}},
                          .manifest = {"y.dll"}}}}},

    // The game runs and holds its file: the install is refused before anything changes, the
    // lib's other files too.
    {.name = "AnOriginalHeldOpenIsLeftAlone",
     .fa = {{"x.dll", "orig x"}},
     .manifest = Names{},
     .libs = {{"A", {{"a.dll", "A a"}, {"x.dll", "A x"}}}},
     .steps = {{.op = Op::kInstall,
                .lib = "A",
                .hold = Hold{Where::kFa, "x.dll", kRead},
                .after = {.fa = {{"x.dll", "orig x"}}},
                .message = "{fa}x.dll wird von einem anderen Programm benutzt (läuft FA noch?). Es wurde "
                           "nichts geändert."}}},

    // A read-only original refuses to be replaced, as it did before there were backups.
    {.name = "AReadOnlyOriginalIsNotReplaced",
     .fa = {{"x.dll", "orig x"}},
     .libs = {{"A", {{"x.dll", "A x"}}}},
     .steps = {{.op = Op::kInstall,
                .lib = "A",
                .failures = {{Kind::kCopy, "x.dll", Io(5)}},
                .after = {.fa = {{"x.dll", "orig x"}}}}},
     .prepare = [](const std::string& fa) { test::SetReadOnly(fa + test::Sep() + "x.dll", true); }},

    {.name = "AnOldManifestWithoutBackupsUninstallsAsBefore",
     .fa = {{"a.dll", "old lib a"}, {"b.dll", "old lib b"}, {"user.cfg", "orig user"}},
     .manifest = Names{"a.dll", "gone.dll", "b.dll"},
     .libs = {{"A", {{"a.dll", "A a"}}}},
     .steps = {{.op = Op::kInstall,
                .lib = "A",
                .after = {.fa = {{"a.dll", "A a"}, {"b.dll", "old lib b"}, {"user.cfg", "orig user"}},
                          .manifest = {"a.dll", "gone.dll", "b.dll"}}},
               {.op = Op::kUninstall, .after = {.fa = {{"user.cfg", "orig user"}}}}}},

    {.name = "TheBackupFolderNameInALibIsAFailedCopy",
     .fa = {{"x.dll", "orig x"}},
     .libs = {{"A", {{kBackupFolderName, "A pretends"}, {"x.dll", "A x"}}},
              {"B", {{kBackupFolderName, "B"}}}},
     .steps =
         {{.op = Op::kInstall,
           .lib = "A",
           .failures = {{Kind::kCopy, kBackupFolderName, messages::kBackupFolderNameReserved}},
           .after = {.fa = {{"x.dll", "A x"}}, .backup = Files{{"x.dll", "orig x"}}, .manifest = {"x.dll"}}},
          {.op = Op::kUninstall, .after = {.fa = {{"x.dll", "orig x"}}}},
          {.op = Op::kInstall,
           .lib = "B",
           .failures = {{Kind::kCopy, kBackupFolderName, messages::kBackupFolderNameReserved}},
           .after = {.fa = {{"x.dll", "orig x"}}}}}},

    // A file that the manifest does not record stands where an original already waits (a manifest
    // lost or edited by hand, or a run that ended early). Either may be the true original, so
    // neither is touched and the file is reported.
    {.name = "AnUnrecordedFileOverAWaitingOriginalKeepsBoth",
     .fa = {{"x.dll", "orig user x"}},
     .backup = Files{{"x.dll", "orig x"}},
     .libs = {{"A", {{"x.dll", "A x"}, {"y.dll", "A y"}}}},
     .steps = {{.op = Op::kInstall,
                .lib = "A",
                .failures = {{Kind::kCopy, "x.dll", messages::kBackupAlreadyTaken}},
                .after = {.fa = {{"x.dll", "orig user x"}, {"y.dll", "A y"}},
                          .backup = Files{{"x.dll", "orig x"}},
                          .manifest = {"y.dll"}}},
               {.op = Op::kUninstall,
                .failures = {{Kind::kWaiting, "x.dll", messages::kPlaceTaken}},
                .after = {.fa = {{"x.dll", "orig user x"}}, .backup = Files{{"x.dll", "orig x"}}},
                .message = "1 Original bleibt in dorvane.bak, da an seinem Platz eine andere Datei steht:\n"
                           "{fa}x.dll"}}},

    // What an install or an uninstall cut off by a crash can leave: an original in the backup whose
    // free place nothing records. The uninstall puts it back; one whose place is taken stays.
    {.name = "AnOriginalThatNothingClaimsGoesBackAtUninstall",
     .fa = {{"taken.dll", "orig user taken"}},
     .backup = Files{{"x.dll", "orig x"}, {"taken.dll", "orig taken"}},
     .steps = {{.op = Op::kUninstall,
                .failures = {{Kind::kWaiting, "taken.dll", messages::kPlaceTaken}},
                .after = {.fa = {{"x.dll", "orig x"}, {"taken.dll", "orig user taken"}},
                          .backup = Files{{"taken.dll", "orig taken"}}}}}},

    {.name = "ABackupFolderThatIsAFileTakesNothing",
     .fa = {{"x.dll", "orig x"}, {kBackupFolderName, "orig not a folder"}},
     .libs = {{"A", {{"x.dll", "A x"}, {"y.dll", "A y"}}}},
     .steps =
         {{.op = Op::kInstall,
           .lib = "A",
           .failures = {{Kind::kCopy, "x.dll", messages::kBackupFolderNotAFolder}},
           .after = {.fa = {{"x.dll", "orig x"}, {"y.dll", "A y"}, {kBackupFolderName, "orig not a folder"}},
                     .manifest = {"y.dll"}}},
          {.op = Op::kUninstall,
           .after = {.fa = {{"x.dll", "orig x"}, {kBackupFolderName, "orig not a folder"}}}}}},

    {.name = "AFolderWhereABackupWouldGoIsNoBackup",
     .fa = {{"x.dll", "orig x"}, {"y.dll", "lib y"}},
     .backup = Files{{"x.dll", kFolder}, {"y.dll", kFolder}},
     .manifest = Names{"y.dll"},
     .libs = {{"A", {{"x.dll", "A x"}}}},
     .steps = {{.op = Op::kInstall,
                .lib = "A",
                .failures = {{Kind::kCopy, "x.dll", messages::kBackupIsAFolder}},
                .after = {.fa = {{"x.dll", "orig x"}, {"y.dll", "lib y"}},
                          .backup = Files{{"x.dll", kFolder}, {"y.dll", kFolder}},
                          .manifest = {"y.dll"}}},
               {.op = Op::kUninstall,
                .failures = {{Kind::kRestore, "y.dll", messages::kBackupIsAFolder}},
                .after = {.fa = {{"x.dll", "orig x"}},
                          .backup = Files{{"x.dll", kFolder}, {"y.dll", kFolder}}}}}},

#ifndef _WIN32
    // No install keeps a name that a manifest line cannot hold; such a file is left where it is.
    {.name = "AFileInTheBackupWhoseNameNoLineCanHoldStaysThere",
     .backup = Files{{"game.exe\rjunk", "orig planted"}},
     .steps = {{.op = Op::kUninstall, .after = {.backup = Files{{"game.exe\rjunk", "orig planted"}}}}}},

    // A backup folder that cannot be looked into: a link that leads back to itself.
    {.name = "AnUnreadableBackupFolderTakesNothing",
     .fa = {{"x.dll", "orig x"}},
     .libs = {{"A", {{"x.dll", "A x"}}}},
     .steps = {{.op = Op::kInstall,
                .lib = "A",
                .failures = {{Kind::kCopy, "x.dll", Io(40)}},
                .after = {.fa = {{"x.dll", "orig x"}, {kBackupFolderName, kLink}}}}},
     .prepare =
         [](const std::string& fa) {
           fs::create_symlink(kBackupFolderName, fa + test::Sep() + kBackupFolderName);
         }},
#endif
};

class BackupScenarioTest : public BackupFixture, public ::testing::WithParamInterface<Scenario> {
 protected:
  using Reported = std::vector<std::tuple<Kind, std::string, std::string>>;

  Reported Expected(const std::vector<Failure>& failures) const {
    Reported expected;
    for (const auto& f : failures) {
      // "A/x.dll": the file of lib A, where reading it failed.
      const auto slash = f.name.find('/');
      const std::string path = slash == std::string::npos
                                   ? Fa(f.name)
                                   : LibDir(f.name.substr(0, slash)) + test::Sep() + f.name.substr(slash + 1);
      expected.emplace_back(f.kind, path, f.reason);
    }
    return expected;
  }
  std::string HeldPath(const Hold& hold) const {
    switch (hold.where) {
      case Where::kFa:
        return Fa(hold.name);
      case Where::kBackup:
        return Bak(hold.name);
      case Where::kLib:
        break;
    }
    const auto slash = hold.name.find('/');
    return LibDir(hold.name.substr(0, slash)) + test::Sep() + hold.name.substr(slash + 1);
  }
};

TEST_P(BackupScenarioTest, NoOriginalIsLost) {
  const Scenario& c = GetParam();
  PutAll(fa_, c.fa);
  if (c.backup) {
    test::MakeDirectory(Fa(kBackupFolderName));
    PutAll(Fa(kBackupFolderName), *c.backup);
  }
  if (c.manifest) test::WriteBytes(Fa("dorvane.dat"), Lines(*c.manifest));
  if (c.prepare != nullptr) c.prepare(fa_);
  std::map<std::string, std::vector<std::string>> sources;
  for (const auto& [lib, files] : c.libs) sources[lib] = MakeLib(lib, files);

  int number = 0;
  for (const Step& step : c.steps) {
    SCOPED_TRACE("step " + std::to_string(++number));
    Reported reported;
    std::string message;
    {
      std::optional<test::HeldFile> held;
      if (step.hold) {
        held.emplace(step.hold->mode, HeldPath(*step.hold));
        ASSERT_TRUE(held->Holding());
      }
      try {
        switch (step.op) {
          case Op::kInstall:
            store_.AddLib(fa_, sources.at(step.lib));
            break;
          case Op::kUninstall:
            store_.UninstallLibs(fa_);
            break;
          case Op::kChange:
            store_.ChangeToNewLib(fa_, sources.at(step.lib));
            break;
        }
      } catch (const ELibOperationError& error) {
        for (const auto& f : error.Failures()) reported.emplace_back(f.kind, f.path, f.reason.Text());
        message = error.Message();
      } catch (const Exception& refused) {
        // Refused whole, before any change.
        message = refused.Message();
      }
    }
    EXPECT_EQ(reported, Expected(step.failures));
    if (!step.message.empty()) {
      std::string expected = platform::SystemTextOf(step.message);
      expected.replace(expected.find("{fa}"), 4, fa_ + test::Sep());
      EXPECT_EQ(message, expected);
    }
    EXPECT_EQ(FaFiles(), step.after.fa);
    EXPECT_EQ(BackupFiles(), step.after.backup);
    EXPECT_EQ(test::ReadBytes(Fa("dorvane.dat")), Lines(step.after.manifest));
    ExpectOriginalTimeStamps();
  }
}

INSTANTIATE_TEST_SUITE_P(Scenarios, BackupScenarioTest, ::testing::ValuesIn(kScenarios),
                         [](const auto& info) { return std::string(info.param.name); });

class BackupTest : public BackupFixture {};

TEST_F(BackupTest, WaitingOriginalsNamesThePlaceOfEachOriginal) {
  EXPECT_EQ(WaitingOriginals(fa_), Names{}) << "no backup folder";
  PutAll(fa_, {{"b.dll", "orig b"}, {"a.dll", "orig a"}, {".hidden", "orig hidden"}});
  store_.AddLib(fa_, MakeLib("A", {{"b.dll", "A b"}, {"a.dll", "A a"}, {".hidden", "A h"}, {"new", "A n"}}));
  test::MakeDirectory(Bak("folder"));
  EXPECT_EQ(WaitingOriginals(fa_), (Names{Fa(".hidden"), Fa("a.dll"), Fa("b.dll")}));
  fs::remove(Bak("folder"));
  store_.UninstallLibs(fa_);
  EXPECT_EQ(WaitingOriginals(fa_), Names{});
}

// A lib's "A.txt" takes the place of FA's "a.txt" (where letter case does not count it is the same
// file; where it counts, FA under Wine opens it as that file). The original waits and comes back
// as "a.txt", never in the lib's spelling, and the backup names its place so.
TEST_F(BackupTest, AnOriginalWaitsAndComesBackUnderItsOwnSpelling) {
  PutAll(fa_, {{"a.txt", "orig a"}, {"data.txt", "orig data"}});
  store_.AddLib(fa_, MakeLib("A", {{"A.txt", "A a"}, {"Data.TXT", "A data"}}));
  EXPECT_EQ(BackupFiles(), (Files{{"a.txt", "orig a"}, {"data.txt", "orig data"}}));
  EXPECT_EQ(WaitingOriginals(fa_), (Names{Fa("a.txt"), Fa("data.txt")}));
  store_.UninstallLibs(fa_);
  EXPECT_EQ(FaFiles(), (Files{{"a.txt", "orig a"}, {"data.txt", "orig data"}}));
  EXPECT_EQ(BackupFiles(), std::nullopt);
  ExpectOriginalTimeStamps();
}

#ifdef _WIN32
// The backup folder is the tool's own: the directory trees, which leave out hidden folders, never
// offer it as a lib folder or an FA directory. A folder shown (made by an earlier version) is
// hidden when it next takes an original.
TEST_F(BackupTest, TheBackupFolderIsHidden) {
  const auto hidden = [&] {
    const auto found = platform::AttributesOf(Fa(kBackupFolderName));
    return found && (*found & platform::attributes::kHidden) != 0;
  };
  Put(Fa("x.dll"), "orig x");
  store_.AddLib(fa_, MakeLib("A", {{"x.dll", "A x"}}));
  EXPECT_TRUE(hidden());
  store_.UninstallLibs(fa_);
  ASSERT_EQ(BackupFiles(), std::nullopt);

  test::MakeDirectory(Fa(kBackupFolderName));
  ASSERT_FALSE(hidden());
  Put(Fa("y.dll"), "orig y");
  store_.AddLib(fa_, MakeLib("B", {{"y.dll", "B y"}}));
  EXPECT_TRUE(hidden());
  EXPECT_EQ(BackupFiles(), (Files{{"y.dll", "orig y"}}));
}
#endif

TEST_F(BackupTest, WaitingOriginalsOfAMissingFaDirectoryFailsLikeEveryOperation) {
  try {
    WaitingOriginals(Fa("gone"));
    FAIL() << "no failure";
  } catch (const EInOutError& error) {
    EXPECT_EQ(error.IoCode, 3);
  }
}

TEST_F(BackupTest, WaitingOriginalsReportsABackupFolderThatIsAFile) {
  Put(Fa(kBackupFolderName), "x");
  try {
    WaitingOriginals(fa_);
    FAIL() << "no failure";
  } catch (const EInOutError&) {
    FAIL() << "a plain I/O code says nothing here";
  } catch (const Exception& error) {
    EXPECT_EQ(error.Message(), Fa(kBackupFolderName) + " ist kein Ordner");
  }
}

// A path recorded twice must not delete the original that the first line's uninstall put back.
TEST_F(BackupTest, APathRecordedTwiceNeverDeletesItsOriginalPutBack) {
  Put(Fa("x.dll"), "orig x");
  store_.AddLib(fa_, MakeLib("A", {{"x.dll", "A x"}}));
  test::WriteBytes(Fa("dorvane.dat"), Lines({"x.dll", "x.dll"}));
  store_.UninstallLibs(fa_);
  EXPECT_EQ(FaFiles(), (Files{{"x.dll", "orig x"}}));
  EXPECT_EQ(BackupFiles(), std::nullopt);
  EXPECT_EQ(test::ReadBytes(Fa("dorvane.dat")), "");
}

// An uninstall whose manifest cannot be written stops before any original goes back, with the
// manifest still naming the lib's files: the next uninstall finds them gone and puts them back.
// (A folder stands where the new manifest is written before it replaces the old one; a read-only
// manifest is refused before anything is deleted.)
TEST_F(BackupTest, AnOriginalGoesBackOnlyOnceItIsNoLongerRecorded) {
  Put(Fa("x.dll"), "orig x");
  store_.AddLib(fa_, MakeLib("A", {{"x.dll", "A x"}}));
  const std::string in_the_way = platform::TemporaryPathBeside(Fa("dorvane.dat"));
  test::MakeDirectory(in_the_way);
  test::WriteBytes(in_the_way + test::Sep() + "something", "");
  try {
    store_.UninstallLibs(fa_);
    FAIL() << "no failure";
  } catch (const EInOutError& error) {
    EXPECT_EQ(error.IoCode, 5);
  }
  std::filesystem::remove_all(in_the_way);
  EXPECT_EQ(FaFiles(), Files{});
  EXPECT_EQ(BackupFiles(), (Files{{"x.dll", "orig x"}}));
  EXPECT_EQ(test::ReadBytes(Fa("dorvane.dat")), Lines({"x.dll"}));
  store_.UninstallLibs(fa_);
  EXPECT_EQ(FaFiles(), (Files{{"x.dll", "orig x"}}));
  ExpectOriginalTimeStamps();
}

#ifndef _WIN32
// A file size limit fails the copy's writes at the same step and in the same way as a full disk.
TEST_F(BackupTest, AFullDiskDuringTheCopyLeavesTheOriginalInPlace) {
  Put(Fa("x.dll"), "orig x");
  const auto sources = MakeLib("A", {{"x.dll", std::string(64 * 1024, 'A')}});
  struct rlimit before {};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
  const auto old_handler = ::signal(SIGXFSZ, SIG_IGN);
  struct rlimit limited = before;
  limited.rlim_cur = 4096;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
  std::vector<TFileFailure> failures;
  try {
    store_.AddLib(fa_, sources);
  } catch (const ELibOperationError& error) {
    failures = error.Failures();
  }
  ::setrlimit(RLIMIT_FSIZE, &before);
  ::signal(SIGXFSZ, old_handler);

  ASSERT_EQ(failures.size(), 1u);
  EXPECT_EQ(failures[0].path, Fa("x.dll"));
  EXPECT_EQ(FaFiles(), (Files{{"x.dll", "orig x"}}));
  EXPECT_EQ(BackupFiles(), std::nullopt);
  EXPECT_EQ(test::ReadBytes(Fa("dorvane.dat")), "");
  ExpectOriginalTimeStamps();
}
#endif

// The one reading of a folder that spares the uninstall a look per file: it may answer "maybe"
// where nothing stands, never "no" where an entry of the name, in any letter case, stands.
class NamesInTest : public test::TempDirTest {};

TEST_F(NamesInTest, NoOnlyWhereNoPickedEntryOfTheNameStands) {
  MakeDir("Sub");
  Write("Game.CFG", "x");
  Write("skipped.txt", "x");
  const TNamesIn names(Dir(), [](std::string_view name) { return name != "skipped.txt"; });
  struct Case {
    const char* name;
    bool may_hold;
  };
  for (const Case c :
       {Case{"Game.CFG", true}, Case{"game.cfg", true}, Case{"GAME.CFG", true}, Case{"sub", true},
        Case{"skipped.txt", false}, Case{"other.cfg", false}, Case{".", false}})
    EXPECT_EQ(names.MayHold(c.name), c.may_hold) << c.name;
  EXPECT_FALSE(TNamesIn(PathOf("missing"), [](std::string_view) { return true; }).MayHold("a"));
}

}  // namespace
