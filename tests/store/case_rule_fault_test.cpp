// Windows' letter-case rule under faults: every platform call of an install, an uninstall and a
// change over originals in other spellings fails in turn, and the disk fails for good from each
// call on, which is what a crash there leaves. No original may be lost, and a clean uninstall
// afterwards must leave the FA directory exactly as it was.
#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/fault_injection.h"
#include "platform/volume.h"
#include "store/exception.h"
#include "store/lib_store.h"
#include "tests/support/temp_dir.h"
#include "tests/support/temp_in_memory.h"

namespace {

namespace fs = std::filesystem;
namespace fault = platform::fault;

struct Entry {
  std::string bytes;
  fs::file_time_type time;
  bool operator==(const Entry&) const = default;
};
using Snapshot = std::map<std::string, Entry>;

enum class Operation { kInstall, kUninstall, kChange };

class CaseRuleFaultTest : public test::TempDirTest, public ::testing::WithParamInterface<Operation> {
 protected:
  void SetUp() override {
    test::PreferTemporaryDirectoriesInMemory();
    test::TempDirTest::SetUp();
    fault::Reset();
    fa_ = MakeDir("fa");
    const std::string lib = MakeDir("lib");
    const auto volume = platform::VolumeCaseOf(fa_);
    ASSERT_TRUE(volume);
    if (!volume->case_sensitive) GTEST_SKIP() << "the temporary directory's volume ignores letter case";
    for (const char* name : {"Data.Pak", "SOUND.WAV", "new.dll"}) {
      list_.push_back(lib + test::Sep() + name);
      test::WriteBytes(list_.back(), std::string("lib ") + name);
    }
  }
  void TearDown() override {
    fault::Reset();
    test::TempDirTest::TearDown();
  }

  std::string Fa(const std::string& name) const { return fa_ + test::Sep() + name; }

  // The FA directory before the first install: two originals in other spellings of one lib file,
  // one of another, and a file no lib touches.
  void Prepare() {
    fault::Reset();
    fs::remove_all(fa_);
    test::MakeDirectory(fa_);
    for (const char* name : {"data.pak", "DATA.pak", "Sound.wav", "units.dat"}) {
      test::WriteBytes(Fa(name), std::string("original ") + name);
      fs::last_write_time(Fa(name), old_time_);
    }
    if (before_.empty()) before_ = Look(fa_);
    if (GetParam() != Operation::kInstall) store_.AddLib(fa_, list_);
    fault::Reset();
  }

  // Runs the operation; true when it reported a failure.
  bool Run() {
    try {
      switch (GetParam()) {
        case Operation::kInstall:
          store_.AddLib(fa_, list_);
          break;
        case Operation::kUninstall:
          store_.UninstallLibs(fa_);
          break;
        case Operation::kChange:
          store_.ChangeToNewLib(fa_, list_);
          break;
      }
    } catch (const Exception&) {
      return true;
    }
    return false;
  }

  static Snapshot Look(const std::string& directory) {
    Snapshot snapshot;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(directory, error)) {
      const std::string name = entry.path().filename().string();
      if (name == "dorvane.dat" || name == "dorvane.sum" || name == "dorvane.bak" || !entry.is_regular_file())
        continue;
      snapshot[name] = {test::ReadBytes(entry.path().string()), fs::last_write_time(entry.path())};
    }
    return snapshot;
  }

  // Every original is in its place or waits in the backup, whole.
  std::string Lost() const {
    const Snapshot here = Look(fa_);
    const Snapshot waiting = Look(Fa("dorvane.bak"));
    std::string lost;
    for (const auto& [name, entry] : before_) {
      const auto in_place = here.find(name);
      const auto in_backup = waiting.find(name);
      if ((in_place != here.end() && in_place->second == entry) ||
          (in_backup != waiting.end() && in_backup->second == entry))
        continue;
      lost += name + " ";
    }
    return lost;
  }

  void Check() {
    fault::Reset();
    EXPECT_EQ(Lost(), "");
    try {
      store_.UninstallLibs(fa_);
    } catch (const Exception& failure) {
      ADD_FAILURE() << "the uninstall without faults failed: " << failure.Message();
    }
    EXPECT_EQ(Look(fa_), before_);
    EXPECT_FALSE(test::Exists(Fa("dorvane.bak")));
  }

  std::string fa_;
  std::vector<std::string> list_;
  const fs::file_time_type old_time_ = fs::file_time_type::clock::now() - std::chrono::hours(48);
  Snapshot before_;
  TLibStore store_;
};

TEST_P(CaseRuleFaultTest, NoOriginalInAnySpellingIsLost) {
  Prepare();
  ASSERT_FALSE(Run());
  const std::vector<fault::Made> calls = fault::CallsInOrder();
  Check();
  for (const fault::Made& made : calls) {
    for (const fault::Error error : {fault::Error::kDiskFull, fault::Error::kSharingViolation}) {
      SCOPED_TRACE("call " + std::to_string(static_cast<int>(made.call)) + " #" + std::to_string(made.nth) +
                   " fails with error " + std::to_string(static_cast<int>(error)));
      Prepare();
      fault::FailNth(made.call, made.nth, error);
      (void)Run();
      Check();
      if (HasFailure()) return;
    }
  }
  for (long nth = 1; nth <= static_cast<long>(calls.size()); ++nth) {
    SCOPED_TRACE("every call from call " + std::to_string(nth) + " on fails");
    Prepare();
    fault::FailFrom(nth, fault::Error::kIoError);
    (void)Run();
    Check();
    if (HasFailure()) return;
  }
}

INSTANTIATE_TEST_SUITE_P(Operations, CaseRuleFaultTest,
                         ::testing::Values(Operation::kInstall, Operation::kUninstall, Operation::kChange));

}  // namespace
