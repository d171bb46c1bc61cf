// Windows' letter-case rule in an FA directory whose volume tells letter case apart: the entries
// FA under Wine takes for a lib file's place are its originals, whatever their spelling.
#include "store/case_rule.h"

#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/volume.h"
#include "store/lib_store.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using Files = std::vector<std::pair<std::string, std::string>>;  // name, bytes
using Names = std::vector<std::string>;

// What an FA directory holds: each entry's bytes and modification time, by name.
struct Entry {
  std::string bytes;
  fs::file_time_type time;
  bool operator==(const Entry&) const = default;
};
using Snapshot = std::map<std::string, Entry>;

class CaseRuleTest : public test::TempDirTest {
 protected:
  void SetUp() override {
    test::TempDirTest::SetUp();
    fa_ = MakeDir("fa");
    lib_ = MakeDir("lib");
    const auto volume = platform::VolumeCaseOf(fa_);
    ASSERT_TRUE(volume);
    if (!volume->case_sensitive) GTEST_SKIP() << "the temporary directory's volume ignores letter case";
  }

  std::string Fa(const std::string& name) const { return fa_ + test::Sep() + name; }
  std::string Backup(const std::string& name) const { return Fa("dorvane.bak") + test::Sep() + name; }

  // Writes the originals with times of their own, so that a restore that copied instead of
  // moving would show.
  void WriteOriginals(const Files& files) {
    for (const auto& [name, bytes] : files) {
      test::WriteBytes(Fa(name), bytes);
      fs::last_write_time(Fa(name), fs::file_time_type::clock::now() - std::chrono::hours(48));
    }
  }
  std::vector<std::string> WriteLib(const std::string& folder, const Files& files) {
    const std::string dir = lib_ + test::Sep() + folder;
    test::MakeDirectory(dir);
    std::vector<std::string> list;
    for (const auto& [name, bytes] : files) {
      list.push_back(dir + test::Sep() + name);
      test::WriteBytes(list.back(), bytes);
    }
    return list;
  }

  // The FA directory's entries, the manifest, the fingerprints and the backup folder left out.
  Snapshot Look() const {
    Snapshot snapshot;
    for (const auto& entry : fs::directory_iterator(fa_)) {
      const std::string name = entry.path().filename().string();
      if (name == "dorvane.dat" || name == "dorvane.sum" || name == "dorvane.bak") continue;
      snapshot[name] = {test::ReadBytes(entry.path().string()), fs::last_write_time(entry.path())};
    }
    return snapshot;
  }
  static Names NamesOf(const Snapshot& snapshot) {
    Names names;
    for (const auto& [name, entry] : snapshot) names.push_back(name);
    return names;
  }
  Names InBackup() const {
    Names names;
    if (!test::Exists(Fa("dorvane.bak"))) return names;
    for (const auto& entry : fs::directory_iterator(Fa("dorvane.bak")))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  std::string Lines(const Names& names) const {
    std::string bytes;
    for (const auto& name : names) bytes += Fa(name) + "\r\n";
    return bytes;
  }
  std::string ManifestBytes() const { return test::ReadBytes(Fa("dorvane.dat")); }

  // The message an install raised, empty when it raised none.
  template <class F>
  static std::string Raised(F&& call) {
    try {
      call();
    } catch (const ELibOperationError& error) {
      return error.Message();
    }
    return {};
  }

  TLibStore store_;
  std::string fa_;
  std::string lib_;
};

const std::string kUbung =
    "\xc3\x9c"
    "bung.dat";  // Übung.dat
const std::string kubung =
    "\xc3\xbc"
    "bung.dat";                                  // übung.dat
const std::string kLatin1Upper = "D\xc4TA.PAK";  // DÄTA.PAK in Latin-1, not UTF-8
const std::string kLatin1Lower = "d\xc4ta.pak";  // the same Ä, ASCII letters small
const std::string kLatin1Other = "d\xe4ta.pak";  // a small ä: another byte, another name

TEST_F(CaseRuleTest, OriginalsInEverySpellingWaitInTheBackupAndComeBackExactly) {
  struct Case {
    const char* what;
    Files originals;
    Files lib;
    Names after_add;  // the FA directory's names after the install
    Names backup;
    Names recorded;
    std::string failure;  // the failed file's name and reason; empty: none
  };
  const Case cases[] = {
      {"an original in another spelling",
       {{"Data.pak", "original"}, {"units.dat", "units"}},
       {{"DATA.PAK", "lib"}},
       {"DATA.PAK", "units.dat"},
       {"Data.pak"},
       {"DATA.PAK"},
       {}},
      {"two originals, neither in the lib's spelling",
       {{"data.pak", "small"}, {"DATA.pak", "capital"}},
       {{"Data.Pak", "lib"}},
       {"Data.Pak"},
       {"DATA.pak", "data.pak"},
       {"Data.Pak"},
       {}},
      {"an original in the lib's own spelling and one in another",
       {{"Data.pak", "own"}, {"data.pak", "other"}},
       {{"Data.pak", "lib"}},
       {"Data.pak"},
       {"Data.pak", "data.pak"},
       {"Data.pak"},
       {}},
      {"a lib with two files that differ in case alone",
       {{"A.DLL", "original"}},
       {{"a.dll", "first"}, {"A.dll", "second"}},
       {"a.dll"},
       {"A.DLL"},
       {"a.dll"},
       "A.dll: unterscheidet sich von a.dll derselben Lib nur in Groß- und Kleinschreibung"},
      {"letters beyond ASCII", {{kUbung, "original"}}, {{kubung, "lib"}}, {kubung}, {kUbung}, {kubung}, {}},
      {"names that are not UTF-8: ASCII letters fold, other bytes count as they are",
       {{kLatin1Upper, "upper"}, {kLatin1Other, "other"}},
       {{kLatin1Lower, "lib"}},
       {kLatin1Lower, kLatin1Other},
       {kLatin1Upper},
       {kLatin1Lower},
       {}},
  };
  int round = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh FA directory for each case.
    fa_ = MakeDir("fa" + std::to_string(++round));
    WriteOriginals(c.originals);
    const Snapshot before = Look();
    const auto list = WriteLib("lib" + std::to_string(round), c.lib);
    const std::string failure =
        c.failure.empty() ? "" : "1 Datei konnte nicht kopiert werden: " + Fa(c.failure);

    EXPECT_EQ(Raised([&] { store_.AddLib(fa_, list); }), failure);
    const Snapshot installed = Look();
    Names after = c.after_add;
    std::sort(after.begin(), after.end());
    EXPECT_EQ(NamesOf(installed), after);
    EXPECT_EQ(InBackup(), c.backup);
    EXPECT_EQ(ManifestBytes(), Lines(c.recorded));
    for (const auto& [name, bytes] : c.lib) {
      if (std::find(c.recorded.begin(), c.recorded.end(), name) == c.recorded.end()) continue;
      EXPECT_EQ(test::ReadBytes(Fa(name)), bytes) << name;
    }

    store_.UninstallLibs(fa_);
    EXPECT_EQ(Look(), before);
    EXPECT_FALSE(test::Exists(Fa("dorvane.bak")));
    EXPECT_EQ(ManifestBytes(), "");

    // A change to the same lib puts the originals back and takes them away again.
    EXPECT_EQ(Raised([&] { store_.AddLib(fa_, list); }), failure);
    EXPECT_EQ(Raised([&] { store_.ChangeToNewLib(fa_, list); }), failure);
    EXPECT_EQ(NamesOf(Look()), after);
    EXPECT_EQ(InBackup(), c.backup);
    store_.UninstallLibs(fa_);
    EXPECT_EQ(Look(), before);
    EXPECT_FALSE(test::Exists(Fa("dorvane.bak")));
  }
}

// A copy that fails puts back every original moved for it, in each spelling; one that cannot be
// moved (read-only, as a copy over it would fail on Windows) stops the others from moving.
TEST_F(CaseRuleTest, AFileThatCannotBeInstalledLeavesEveryOriginalInPlace) {
  WriteOriginals({{"data.pak", "small"}, {"DATA.pak", "capital"}, {"Sound.wav", "sound"}});
  test::SetReadOnly(Fa("Sound.wav"), true);
  const Snapshot before = Look();
  const auto list = WriteLib("lib", {{"Data.Pak", "lib"}, {"SOUND.WAV", "lib"}});
  fs::remove(list[0]);  // gone after the listing: its copy fails

  const std::string message = Raised([&] { store_.AddLib(fa_, list); });
  EXPECT_NE(message.find("2 Dateien konnten nicht kopiert werden"), std::string::npos) << message;
  EXPECT_EQ(Look(), before);
  EXPECT_FALSE(test::Exists(Fa("dorvane.bak")));
  EXPECT_EQ(ManifestBytes(), "");
  test::SetReadOnly(Fa("Sound.wav"), false);
}

// A folder in another spelling would be what FA finds: the copy fails as it does onto a folder.
TEST_F(CaseRuleTest, AFolderInAnotherSpellingFailsTheCopyAndNothingMoves) {
  WriteOriginals({{"data.pak", "small"}});
  test::MakeDirectory(Fa("DATA.PAK"));
  const auto list = WriteLib("lib", {{"Data.pak", "lib"}});
  EXPECT_EQ(Raised([&] { store_.AddLib(fa_, list); }),
            "1 Datei konnte nicht kopiert werden: " + Fa("Data.pak") + ": Dateizugriff verweigert");
  EXPECT_EQ(test::ReadBytes(Fa("data.pak")), "small");
  EXPECT_FALSE(test::Exists(Fa("Data.pak")));
  EXPECT_FALSE(test::Exists(Fa("dorvane.bak")));
}

// A lib's own file, recorded in another spelling, is no original: it stays where it is, recorded,
// and the uninstall removes both spellings.
TEST_F(CaseRuleTest, ALibsFileRecordedInAnotherSpellingStaysALibsFile) {
  WriteOriginals({{"units.dat", "units"}});
  const Snapshot before = Look();
  store_.AddLib(fa_, WriteLib("first", {{"DATA.PAK", "first lib"}}));
  store_.AddLib(fa_, WriteLib("second", {{"data.pak", "second lib"}}));
  EXPECT_EQ(InBackup(), Names{});
  EXPECT_EQ(ManifestBytes(), Lines({"DATA.PAK", "data.pak"}));
  store_.UninstallLibs(fa_);
  EXPECT_EQ(Look(), before);
}

// A crash after the originals went into the backup, before the manifest recorded anything, leaves
// them waiting with their places free: the uninstall puts every spelling back.
TEST_F(CaseRuleTest, OriginalsOfBothSpellingsLeftInTheBackupByACrashGoBack) {
  WriteOriginals({{"data.pak", "small"}, {"DATA.pak", "capital"}});
  const Snapshot before = Look();
  test::MakeDirectory(Fa("dorvane.bak"));
  for (const char* name : {"data.pak", "DATA.pak"}) fs::rename(Fa(name), Backup(name));
  store_.UninstallLibs(fa_);
  EXPECT_EQ(Look(), before);
  EXPECT_FALSE(test::Exists(Fa("dorvane.bak")));
}

// Where case does not count, the rule itself does not apply, but the names read once still tell
// which places nothing stood at, in any spelling: those are not looked at again. The tool's own
// entries and a writer's temporary file stand at their places like any other entry.
class CaseRuleNamesTest : public test::TempDirTest {};

TEST_F(CaseRuleNamesTest, WhereCaseDoesNotCountOnlyAPlaceOfNoSpellingIsUnlisted) {
  const std::string fa = MakeDir("fa");
  for (const char* name : {"Data.pak", "dorvane.dat", "dorvane.bak"}) test::WriteBytes(fa + test::Sep() + name, "x");
  const TWindowsCaseRule rule(fa, /*case_counts=*/false);
  EXPECT_FALSE(rule.Applies());
  const struct {
    const char* name;
    bool unlisted;
  } cases[] = {
      {"new.pak", true},     {"Data.pak", false},    {"DATA.PAK", false},
      {"data.pak", false},   {"DORVANE.DAT", false}, {"dorvane.bak", false},
      {".x.dorvane-tmp", false},  // never taken as free, as where the rule applies
  };
  for (const auto& c : cases) EXPECT_EQ(rule.Unlisted(c.name), c.unlisted) << c.name;
  // A directory that cannot be read leaves every place to be looked at.
  EXPECT_FALSE(TWindowsCaseRule(fa + test::Sep() + "missing", false).Unlisted("new.pak"));
}

}  // namespace
