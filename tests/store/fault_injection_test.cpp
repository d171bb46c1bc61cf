// Every platform call that an install, an uninstall or a change makes is made to fail in turn, with
// each error a disk or another program can give, and after each run the promise of the store must
// hold: no original lost, nothing installed unrecorded, the manifest readable, and an uninstall that
// meets no fault leaves the FA directory as it was before the first install.
#include "platform/fault_injection.h"

#include <algorithm>
#include <array>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "store/backup.h"
#include "store/exception.h"
#include "store/lib_store.h"
#include "tests/support/fa_fixture.h"
#include "tests/support/temp_dir.h"
#include "tests/support/temp_in_memory.h"

namespace {

namespace fault = platform::fault;
using fault::Call;
using fault::Error;

constexpr const char* kCallNames[] = {
    "open for reading", "read",   "open for writing", "write",         "commit",
    "attributes",       "copy",   "delete",           "move",          "make directory",
    "remove directory", "search", "status",           "set read-only",
};
constexpr std::array<Error, 4> kErrors = {Error::kDiskFull, Error::kIoError, Error::kAccessDenied,
                                          Error::kSharingViolation};
constexpr const char* kErrorNames[] = {"disk full", "I/O error", "access denied", "sharing violation"};

const char* NameOf(Call call) {
  return kCallNames[static_cast<int>(call)];
}
const char* NameOf(Error error) {
  return kErrorNames[static_cast<int>(error)];
}

using test::Operation;

struct OperationCase {
  const char* name;
  Operation operation;
  int read_only = 0;  // lib A's files that are read-only
  bool tree = false;  // the libs are laid out in folders
};

void PrintTo(const OperationCase& c, std::ostream* os) {
  *os << c.name;
}

// What a run without faults leaves, to tell a failure that went unreported: the times of the
// manifest and of the fingerprints differ from run to run, and an empty backup folder that could
// not be removed is harmless.
test::Tree Comparable(test::Tree tree) {
  for (const char* own : {"dorvane.dat", "dorvane.sum"}) {
    if (auto file = tree.find(own); file != tree.end()) file->second.time = {};
  }
  // Nor are empty folders inside it, which stand for folders of FA's.
  const std::string backup = kBackupFolderName;
  if (auto folder = tree.find(backup); folder != tree.end()) {
    auto end = std::next(folder);
    bool only_folders = true;
    for (; end != tree.end() && end->first.rfind(backup + "/", 0) == 0; ++end)
      only_folders = only_folders && end->second.kind == test::TreeEntry::Kind::kFolder;
    if (only_folders) tree.erase(folder, end);
  }
  return tree;
}

class FaultInjectionTest : public test::TempDirTest, public ::testing::WithParamInterface<OperationCase> {
 protected:
  void SetUp() override {
    test::PreferTemporaryDirectoriesInMemory();
    test::TempDirTest::SetUp();
    fault::Reset();
    fixture_.emplace(Dir(), test::FixtureSize{.read_only = GetParam().read_only, .tree = GetParam().tree});
  }
  void TearDown() override {
    fault::Reset();
    test::TempDirTest::TearDown();
  }

  // The FA directory where the operation starts: as before the first install, and with lib A
  // installed for the uninstall and the change.
  void Prepare() {
    fault::Reset();
    fixture_->Reset();
    fixture_->InstallBefore(store_, GetParam().operation);
    fault::Reset();
  }

  // Runs the operation and returns whether it reported a failure.
  bool RunOperation() { return fixture_->Run(store_, GetParam().operation); }

  // After a run with a fault: the promise holds, a run that reported nothing left what a run
  // without faults leaves, and an uninstall without faults puts everything back.
  void Check(bool failed) {
    fault::Reset();
    EXPECT_EQ(fixture_->Violations(), "");
    if (!failed) {
      EXPECT_EQ(test::Differences(clean_, Comparable(test::Snapshot(fixture_->Fa()))), "")
          << "the operation reported no failure";
    }
    try {
      store_.UninstallLibs(fixture_->Fa());
    } catch (const Exception& failure) {
      ADD_FAILURE() << "the uninstall without faults failed: " << failure.Message();
    }
    EXPECT_EQ(fixture_->DifferencesAfterCleanUninstall(), "");
  }

  std::optional<test::LibFixture> fixture_;
  TLibStore store_;
  test::Tree clean_;
};

TEST_P(FaultInjectionTest, EveryFailingCallKeepsThePromise) {
  // A run without faults: which calls the operation makes, and what it leaves.
  Prepare();
  ASSERT_FALSE(RunOperation());
  const std::vector<fault::Made> calls = fault::CallsInOrder();
  clean_ = Comparable(test::Snapshot(fixture_->Fa()));
  Check(false);

  long runs = 0;
  bool kinds[fault::kCallKinds] = {};
  // Each call fails once, with each error; how many calls the run then made, for the next part.
  std::vector<long> calls_after_failure(calls.size());
  for (std::size_t i = 0; i < calls.size(); ++i) {
    const fault::Made made = calls[i];
    kinds[static_cast<int>(made.call)] = true;
    for (const Error error : kErrors) {
      SCOPED_TRACE(std::string(NameOf(made.call)) + " call " + std::to_string(made.nth) +
                   " fails: " + NameOf(error));
      Prepare();
      fault::FailNth(made.call, made.nth, error);
      const bool failed = RunOperation();
      if (error == Error::kSharingViolation) calls_after_failure[i] = fault::AllCalls();
      Check(failed);
      ++runs;
      if (HasFailure()) return;
    }
  }
  // A disk that fails for good from the nth call on. Nothing is written from that call on, so what
  // stays on the disk is also what a crash at that moment leaves.
  for (const Error error : {Error::kDiskFull, Error::kIoError}) {
    for (long nth = 1; nth <= static_cast<long>(calls.size()); ++nth) {
      SCOPED_TRACE(std::string("every call from call ") + std::to_string(nth) +
                   " on fails: " + NameOf(error));
      Prepare();
      fault::FailFrom(nth, error);
      Check(RunOperation());
      ++runs;
      if (HasFailure()) return;
    }
  }
  // One call is refused, and then the disk fails for good at any later moment: a failure in one
  // file followed by a crash anywhere in the steps that clean up after it.
  for (std::size_t i = 0; i < calls.size(); ++i) {
    const fault::Made made = calls[i];
    for (long nth = static_cast<long>(i) + 2; nth <= calls_after_failure[i]; ++nth) {
      SCOPED_TRACE(std::string(NameOf(made.call)) + " call " + std::to_string(made.nth) +
                   " is refused, and every call from call " + std::to_string(nth) + " on fails");
      Prepare();
      fault::FailNth(made.call, made.nth, Error::kSharingViolation);
      fault::FailFrom(nth, Error::kDiskFull);
      Check(RunOperation());
      ++runs;
      if (HasFailure()) return;
    }
  }
  const int kinds_met = static_cast<int>(std::count(std::begin(kinds), std::end(kinds), true));
  std::cout << GetParam().name << ": " << calls.size() << " platform calls of " << kinds_met << " kinds, "
            << runs << " runs with faults\n";
  EXPECT_GE(kinds_met, 8) << "the operation hardly reaches the platform layer";
}

INSTANTIATE_TEST_SUITE_P(Operations, FaultInjectionTest,
                         ::testing::Values(OperationCase{"Install", Operation::kInstall},
                                           OperationCase{"Uninstall", Operation::kUninstall},
                                           OperationCase{"Change", Operation::kChange},
                                           // The protection that the install gave its copy is lifted
                                           // before the deletion and given back when it fails.
                                           OperationCase{"UninstallReadOnly", Operation::kUninstall, 1},
                                           // Libs in folders: originals at depth, folders made.
                                           OperationCase{"TreeInstall", Operation::kInstall, 0, true},
                                           OperationCase{"TreeUninstall", Operation::kUninstall, 0, true},
                                           OperationCase{"TreeChange", Operation::kChange, 0, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
