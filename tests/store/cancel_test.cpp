// An install, an uninstall and a change stopped by their observer at every moment at which they
// ask it: the promise of the store holds afterwards, the message says how far the operation came,
// and an uninstall puts the FA directory back as it was before the first install.
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/result.h"
#include "store/lib_store.h"
#include "store/messages.h"
#include "tests/support/fa_fixture.h"
#include "tests/support/temp_dir.h"
#include "tests/support/temp_in_memory.h"

namespace {

using test::Operation;
using Phase = TProgressObserver::Phase;

// Says "stop" from its nth question on (never with 0), and keeps what it was told. The wait for the
// disk is kept apart: it comes after the files of its operation, and nothing is asked during it.
class StoppingObserver final : public TProgressObserver {
 public:
  explicit StoppingObserver(long stop_at) : stop_at_(stop_at) {}

  void Planned(Phase phase, std::size_t files, std::uint64_t bytes) override {
    if (phase == Phase::kFlush) {
      ++flushes;
      flushing = true;
      questions_since_flush = 0;
      if (files != 0 || bytes != 0 || begun != done) order_broken = true;
      return;
    }
    flushing = false;
    phases.push_back(phase);
    planned_files = files;
    planned_bytes = bytes;
    begun = done = 0;
    copied_bytes = 0;
  }
  void FileBegun(const std::string& path, std::uint64_t bytes) override {
    if (flushing) order_broken = true;
    ++begun;
    current_bytes = bytes;
    names.push_back(BareName(path));
    if (begun != done + 1) order_broken = true;
  }
  void FileProgress(std::uint64_t copied) override {
    if (begun != done + 1 || copied > current_bytes) order_broken = true;
    last_progress = copied;
  }
  void FileDone() override {
    ++done;
    if (begun != done) order_broken = true;
    copied_bytes += last_progress;
    last_progress = 0;
  }
  bool CancelRequested() override {
    ++questions_since_flush;
    ++questions;
    return stop_at_ != 0 && questions >= stop_at_;
  }

  std::vector<Phase> phases;
  std::size_t planned_files = 0;
  std::uint64_t planned_bytes = 0;
  std::size_t begun = 0;
  std::size_t done = 0;
  std::uint64_t current_bytes = 0;
  std::uint64_t last_progress = 0;
  std::uint64_t copied_bytes = 0;
  std::vector<std::string> names;
  long questions = 0;
  bool order_broken = false;
  int flushes = 0;  // waits for the disk
  bool flushing = false;
  long questions_since_flush = 0;

 private:
  const long stop_at_;
};

struct CancelCase {
  const char* name;
  Operation operation;
};

void PrintTo(const CancelCase& c, std::ostream* os) {
  *os << c.name;
}

class CancelTest : public test::TempDirTest, public ::testing::WithParamInterface<CancelCase> {
 protected:
  void SetUp() override {
    test::PreferTemporaryDirectoriesInMemory();
    test::TempDirTest::SetUp();
    fixture_.emplace(Dir(), test::FixtureSize{8, 4, 64});
  }

  void Prepare() {
    fixture_->Reset();
    TLibStore store;
    fixture_->InstallBefore(store, GetParam().operation);
  }

  // Runs the operation with the observer; the message of the cancel, or nothing when it ran through.
  std::optional<std::string> Run(StoppingObserver& observer) {
    const auto& f = *fixture_;
    try {
      switch (GetParam().operation) {
        case Operation::kInstall:
          store_.AddLib(f.Fa(), f.LibA(), &observer);
          break;
        case Operation::kUninstall:
          store_.UninstallLibs(f.Fa(), TChangedFiles::kKeep, &observer);
          break;
        case Operation::kChange:
          store_.ChangeToNewLib(f.Fa(), f.LibB(), &observer);
          break;
      }
    } catch (const ELibOperationCancelled& cancelled) {
      return cancelled.Message();
    }
    return std::nullopt;
  }

  std::set<std::string> RecordedNames() {
    std::set<std::string> names;
    for (const auto& path : TLibStore().InstalledFiles(fixture_->Fa())) names.insert(BareName(path));
    return names;
  }

  std::optional<test::LibFixture> fixture_;
  TLibStore store_;
};

TEST_P(CancelTest, AStopAtEveryQuestionKeepsThePromise) {
  const auto& f = *fixture_;
  // A run that is never stopped: how often the operation asks, and what it reports.
  Prepare();
  StoppingObserver through(0);
  ASSERT_EQ(Run(through), std::nullopt);
  EXPECT_FALSE(through.order_broken);
  EXPECT_EQ(through.done, through.planned_files);
  // Each operation that ran through waited for the disk last (a change once for each half), and
  // asked nothing after that.
  EXPECT_TRUE(through.flushing);
  EXPECT_EQ(through.flushes, GetParam().operation == Operation::kChange ? 2 : 1);
  EXPECT_EQ(through.questions_since_flush, 0);
  if (GetParam().operation != Operation::kUninstall) {
    const auto& lib = GetParam().operation == Operation::kInstall ? f.LibA() : f.LibB();
    std::uint64_t lib_bytes = 0;
    for (const auto& path : lib) lib_bytes += test::ReadBytes(path).size();
    EXPECT_EQ(through.planned_bytes, lib_bytes);
    EXPECT_EQ(through.copied_bytes, lib_bytes) << "every copy reports its last byte";
  }
  const long questions = through.questions;
  ASSERT_GE(questions, static_cast<long>(f.LibA().size()));

  for (long n = 1; n <= questions; ++n) {
    SCOPED_TRACE("stopped at question " + std::to_string(n) + " of " + std::to_string(questions));
    Prepare();
    const std::set<std::string> recorded_before = RecordedNames();
    StoppingObserver observer(n);
    const auto message = Run(observer);
    ASSERT_TRUE(message.has_value()) << "the operation ran through its stop";
    EXPECT_FALSE(observer.order_broken);
    EXPECT_EQ(observer.questions, n) << "the operation asked again after it was told to stop";
    EXPECT_EQ(f.Violations(), "");

    const std::set<std::string> recorded = RecordedNames();
    const Phase last = observer.phases.empty() ? Phase::kInstall : observer.phases.back();
    // The originals that go back after the stop are told, each of them, in a phase of their own
    // that comes last and runs to its end: each is one of FA's files from before.
    if (last == Phase::kStopping) {
      EXPECT_NE(GetParam().operation, Operation::kUninstall);
      EXPECT_GT(observer.planned_files, 0u);
      EXPECT_EQ(observer.done, observer.planned_files);
      for (std::size_t i = observer.names.size() - observer.done; i < observer.names.size(); ++i)
        EXPECT_EQ(f.Before().count(observer.names[i]), 1u) << observer.names[i];
    }
    const bool stopped_uninstalling = GetParam().operation != Operation::kInstall &&
                                      (observer.phases.size() < 2 || last == Phase::kUninstall);
    if (stopped_uninstalling) {
      // What was not yet deleted stays recorded, and stays there; a change installs nothing.
      std::size_t deleted = 0;
      for (const auto& name : recorded_before) {
        const bool there = test::Exists(f.Fa() + test::Sep() + name);
        if (recorded.count(name) == 0) {
          ++deleted;
          if (there && f.Before().count(name) == 0) ADD_FAILURE() << "unrecorded, still there: " << name;
        } else {
          EXPECT_TRUE(there) << "recorded, but deleted: " << name;
        }
      }
      EXPECT_EQ(recorded.size() + deleted, recorded_before.size());
      for (const auto& path : f.LibB()) {
        const std::string name = BareName(path);
        if (name.rfind("b-new-", 0) == 0) {
          EXPECT_FALSE(test::Exists(f.Fa() + test::Sep() + name)) << name;
        }
      }
      EXPECT_EQ(*message,
                messages::Format(messages::kUninstallCancelled,
                                 {std::to_string(deleted), std::to_string(recorded_before.size())}));
    } else {
      // Only what arrived is recorded, and every recorded file arrived whole.
      const auto& lib = GetParam().operation == Operation::kInstall ? f.LibA() : f.LibB();
      for (const auto& path : lib) {
        const std::string name = BareName(path);
        const std::string target = f.Fa() + test::Sep() + name;
        if (recorded.count(name) != 0) {
          EXPECT_EQ(test::ReadBytes(target), test::ReadBytes(path)) << name;
        } else if (f.Before().count(name) == 0) {
          EXPECT_FALSE(test::Exists(target)) << "a copy left behind, unrecorded: " << name;
        }
      }
      EXPECT_EQ(*message, messages::Format(messages::kInstallCancelled,
                                           {std::to_string(recorded.size()), std::to_string(lib.size())}));
    }

    try {
      TLibStore().UninstallLibs(f.Fa());
    } catch (const Exception& failure) {
      ADD_FAILURE() << "the uninstall after the stop failed: " << failure.Message();
    }
    EXPECT_EQ(f.DifferencesAfterCleanUninstall(), "");
    if (HasFailure()) return;
  }
}

INSTANTIATE_TEST_SUITE_P(Operations, CancelTest,
                         ::testing::Values(CancelCase{"Install", Operation::kInstall},
                                           CancelCase{"Uninstall", Operation::kUninstall},
                                           CancelCase{"Change", Operation::kChange}),
                         [](const auto& info) { return std::string(info.param.name); });

// Failures met before the stop are reported with it.
TEST(CancelMessageTest, NamesTheFailuresMetBeforeTheStop) {
  const ELibOperationCancelled cancelled(
      "Abgebrochen: 1 von 3 Dateien wurden installiert",
      {{TFileFailure::Kind::kCopy, "fa/x.dll", TReason::System(platform::kAccessDenied)}});
  EXPECT_EQ(cancelled.Message(),
            "Abgebrochen: 1 von 3 Dateien wurden installiert\n"
            "1 Datei konnte nicht kopiert werden: fa/x.dll: Dateizugriff verweigert");
}

}  // namespace
