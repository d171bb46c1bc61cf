// Every platform call that an install, an uninstall or a change makes is made to fail in turn, with
// each error a disk or another program can give, and after each run the promise of the store must
// hold: no original lost, nothing installed unrecorded, the manifest readable, and an uninstall that
// meets no fault leaves the FA directory as it was before the first install.
#include "platform/fault_injection.h"

#include <array>
#include <iostream>
#include <optional>
#include <string>

#include "store/backup.h"
#include "store/exception.h"
#include "store/lib_store.h"
#include "tests/support/fa_fixture.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fault = platform::fault;
using fault::Call;
using fault::Error;

constexpr std::array<Call, fault::kCallKinds> kCalls = {
    Call::kOpenRead, Call::kRead,  Call::kOpenWrite, Call::kWrite,         Call::kCommit,           Call::kAttributes,
    Call::kCopy,     Call::kDelete, Call::kMove,      Call::kMakeDirectory, Call::kRemoveDirectory, Call::kSearch,
};
constexpr const char* kCallNames[] = {"open for reading", "read",           "open for writing", "write",
                                      "commit",           "attributes",     "copy",             "delete",
                                      "move",             "make directory", "remove directory", "search"};
constexpr std::array<Error, 4> kErrors = {Error::kDiskFull, Error::kIoError, Error::kAccessDenied,
                                          Error::kSharingViolation};
constexpr const char* kErrorNames[] = {"disk full", "I/O error", "access denied", "sharing violation"};

const char* NameOf(Call call) {
  return kCallNames[static_cast<int>(call)];
}
const char* NameOf(Error error) {
  return kErrorNames[static_cast<int>(error)];
}

enum class Operation { kInstall, kUninstall, kChange };

struct OperationCase {
  const char* name;
  Operation operation;
};

void PrintTo(const OperationCase& c, std::ostream* os) {
  *os << c.name;
}

// What a run without faults leaves, to tell a failure that went unreported: the manifest's time
// differs from run to run, and an empty backup folder that could not be removed is harmless.
test::Tree Comparable(test::Tree tree) {
  if (auto manifest = tree.find("dorvane.dat"); manifest != tree.end()) manifest->second.time = {};
  const std::string backup = kBackupFolderName;
  if (auto folder = tree.find(backup); folder != tree.end()) {
    const auto next = std::next(folder);
    if (next == tree.end() || next->first.rfind(backup + "/", 0) != 0) tree.erase(folder);
  }
  return tree;
}

class FaultInjectionTest : public test::TempDirTest, public ::testing::WithParamInterface<OperationCase> {
 protected:
  void SetUp() override {
    test::TempDirTest::SetUp();
    fault::Reset();
    fixture_.emplace(Dir(), test::FixtureSize{});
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
    if (GetParam().operation != Operation::kInstall) store_.AddLib(fixture_->Fa(), fixture_->LibA());
    fault::Reset();
  }

  // Runs the operation and returns whether it reported a failure.
  bool RunOperation() {
    try {
      switch (GetParam().operation) {
        case Operation::kInstall:
          store_.AddLib(fixture_->Fa(), fixture_->LibA());
          break;
        case Operation::kUninstall:
          store_.UninstallLibs(fixture_->Fa());
          break;
        case Operation::kChange:
          store_.ChangeToNewLib(fixture_->Fa(), fixture_->LibB());
          break;
      }
    } catch (const Exception&) {
      return true;
    }
    return false;
  }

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
  // A run without faults: how many calls of each kind the operation makes, and what it leaves.
  Prepare();
  ASSERT_FALSE(RunOperation());
  std::array<long, fault::kCallKinds> calls{};
  for (const Call call : kCalls) calls[static_cast<int>(call)] = fault::Calls(call);
  const long all_calls = fault::AllCalls();
  clean_ = Comparable(test::Snapshot(fixture_->Fa()));
  Check(false);

  long points = 0;
  int kinds_met = 0;
  for (const Call call : kCalls) {
    const long count = calls[static_cast<int>(call)];
    if (count > 0) ++kinds_met;
    for (long nth = 1; nth <= count; ++nth) {
      for (const Error error : kErrors) {
        SCOPED_TRACE(std::string(NameOf(call)) + " call " + std::to_string(nth) + " fails: " + NameOf(error));
        Prepare();
        fault::FailNth(call, nth, error);
        Check(RunOperation());
        ++points;
        if (HasFailure()) return;
      }
    }
  }
  // A disk that fails for good: every call from the nth on fails.
  for (const Error error : {Error::kDiskFull, Error::kIoError}) {
    for (long nth = 1; nth <= all_calls; ++nth) {
      SCOPED_TRACE(std::string("every call from call ") + std::to_string(nth) + " on fails: " + NameOf(error));
      Prepare();
      fault::FailFrom(nth, error);
      Check(RunOperation());
      ++points;
      if (HasFailure()) return;
    }
  }
  std::cout << GetParam().name << ": " << all_calls << " platform calls of " << kinds_met << " kinds, " << points
            << " runs with a fault\n";
  EXPECT_GE(kinds_met, 8) << "the operation hardly reaches the platform layer";
}

INSTANTIATE_TEST_SUITE_P(Operations, FaultInjectionTest,
                         ::testing::Values(OperationCase{"Install", Operation::kInstall},
                                           OperationCase{"Uninstall", Operation::kUninstall},
                                           OperationCase{"Change", Operation::kChange}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
