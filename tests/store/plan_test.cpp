// The plan of an install, an uninstall and a change: worked out, it changes nothing in the FA
// directory, and the operation then does exactly what it says, file by file.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "platform/result.h"
#include "store/exception.h"
#include "store/fa_paths.h"
#include "store/lib_store.h"
#include "store/messages.h"
#include "store/plan.h"
#include "tests/support/fa_fixture.h"
#include "tests/support/files.h"
#include "tests/support/held_file.h"
#include "tests/support/separator.h"
#include "tests/support/temp_dir.h"

namespace {

using test::Operation;
using test::Tree;

struct PlanCase {
  const char* name;
  Operation operation;
  // What the FA directory holds besides the fixture, made after lib A's install where the
  // operation starts from one.
  std::function<void(const test::LibFixture& fixture)> prepare = nullptr;
  bool fails = false;  // the operation reports a file it could not handle
  test::FixtureSize size = {};
};

void PrintTo(const PlanCase& c, std::ostream* os) {
  *os << c.name;
}

class PlanTest : public test::TempDirTest, public ::testing::WithParamInterface<PlanCase> {
 protected:
  void SetUp() override {
    test::TempDirTest::SetUp();
    fixture_.emplace(Dir(), GetParam().size);
  }

  std::string Fa(const std::string& name) const { return fixture_->Fa() + test::Sep() + name; }
  // The name of a path in the FA directory as the snapshot names it.
  std::string Relative(const std::string& path) const {
    std::string name = path.substr(fixture_->Fa().size() + 1);
    if (test::Sep() != "/") {
      for (auto at = name.find(test::Sep()); at != std::string::npos; at = name.find(test::Sep()))
        name.replace(at, 1, "/");
    }
    return name;
  }

  TPlan PlanOf(Operation operation) {
    switch (operation) {
      case Operation::kInstall:
        return store_.PlanAdd(fixture_->Fa(), fixture_->LibA());
      case Operation::kUninstall:
        return store_.PlanUninstall(fixture_->Fa());
      case Operation::kChange:
        break;
    }
    return store_.PlanChange(fixture_->Fa(), fixture_->LibB());
  }

  // Runs the operation; whether it reported a file it could not handle (kept changes are none).
  bool RunOperation(Operation operation) {
    try {
      switch (operation) {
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
    } catch (const ELibOperationError&) {
      return true;
    } catch (const EChangedFilesKept&) {
    }
    return false;
  }

  std::optional<test::LibFixture> fixture_;
  TLibStore store_;
};

// A step of the plan, checked against the directory before and after the operation. A later step
// on the same place (the install of a change after its uninstall, a restore after a deletion)
// decides what stands there at the end.
void ExpectStepWasDone(const TPlan& plan, std::size_t at, const Tree& before, const Tree& after,
                       const std::function<std::string(const std::string&)>& relative) {
  const TPlanStep& step = plan.steps[at];
  SCOPED_TRACE(std::string(ActionName(step.action)) + " " + step.path);
  const std::string name = relative(step.path);
  bool overtaken = false;
  for (std::size_t later = at + 1; later < plan.steps.size(); ++later)
    overtaken = overtaken || plan.steps[later].path == step.path;
  const auto now = after.find(name);
  const auto was = before.find(name);
  switch (step.action) {
    case TPlanAction::kCopy:
    case TPlanAction::kReplace:
    case TPlanAction::kKeepOriginal:
      ASSERT_NE(now, after.end());
      EXPECT_EQ(now->second.bytes, test::ReadBytes(step.source));
      EXPECT_EQ(step.bytes, test::ReadBytes(step.source).size());
      // Of a change, the original is the one its uninstall puts back.
      if (step.action == TPlanAction::kKeepOriginal && plan.install_begins == 0) {
        ASSERT_NE(was, before.end());
        ASSERT_EQ(after.count(std::string(kBackupFolderName) + "/" + name), 1u);
        EXPECT_EQ(after.at(std::string(kBackupFolderName) + "/" + name), was->second);
      }
      break;
    case TPlanAction::kRefuse:
      ASSERT_TRUE(step.reason.has_value());
      EXPECT_TRUE(step.fails);
      EXPECT_EQ(now != after.end(), was != before.end());
      if (now != after.end() && was != before.end()) {
        EXPECT_EQ(now->second, was->second);
      }
      break;
    case TPlanAction::kDelete:
    case TPlanAction::kGone:
      EXPECT_EQ(was != before.end(), step.action == TPlanAction::kDelete);
      if (!overtaken) {
        EXPECT_TRUE(now == after.end());
      }
      break;
    case TPlanAction::kMakeFolder:
    case TPlanAction::kRemoveFolder:
      // The folder's path is the step's without its trailing separator.
      if (!overtaken) {
        EXPECT_EQ(test::Exists(step.path.substr(0, step.path.size() - 1)), step.action == TPlanAction::kMakeFolder);
      }
      break;
    case TPlanAction::kRestore:
      if (!overtaken) {
        ASSERT_NE(now, after.end());
        EXPECT_EQ(now->second, before.at(relative(step.source)));
      }
      break;
    case TPlanAction::kKeep: {
      if (step.fails) {
        // A recorded path outside the FA directory is left alone.
        if (was == before.end()) {
          EXPECT_TRUE(test::Exists(step.path));
          break;
        }
        ASSERT_NE(now, after.end());
        EXPECT_EQ(now->second, was->second);
        break;
      }
      // Kept aside in the changed folder, as it was.
      EXPECT_FALSE(step.change.empty());
      bool kept = false;
      const std::string changed = std::string(kBackupFolderName) + "/" + kChangedFolderName + "/";
      for (const auto& [path, entry] : after)
        kept = kept || (path.rfind(changed, 0) == 0 && entry == was->second);
      EXPECT_TRUE(kept);
      break;
    }
  }
}

TEST_P(PlanTest, APlanChangesNothingAndTheOperationDoesWhatItSays) {
  const PlanCase& c = GetParam();
  fixture_->InstallBefore(store_, c.operation);
  if (c.prepare) c.prepare(*fixture_);
  const Tree before = test::Snapshot(fixture_->Fa());

  const TPlan plan = PlanOf(c.operation);
  EXPECT_EQ(test::Differences(before, test::Snapshot(fixture_->Fa())), "");
  EXPECT_FALSE(plan.steps.empty());
  EXPECT_EQ(plan.Fails(), c.fails);
  EXPECT_TRUE(plan.free_bytes.has_value());

  EXPECT_EQ(RunOperation(c.operation), c.fails);
  const Tree after = test::Snapshot(fixture_->Fa());
  const auto relative = [&](const std::string& path) { return Relative(path); };
  for (std::size_t at = 0; at < plan.steps.size(); ++at) ExpectStepWasDone(plan, at, before, after, relative);

  // Nothing the plan does not name has changed, beside the tool's own files.
  std::vector<std::string> named;
  for (const auto& step : plan.steps) named.push_back(Relative(step.path));
  auto changed = [&](const std::string& name) {
    const auto was = before.find(name);
    const auto now = after.find(name);
    if (was == before.end() || now == after.end()) return (was == before.end()) != (now == after.end());
    return !(was->second == now->second);
  };
  for (const Tree* tree : {&before, &after}) {
    for (const auto& [name, entry] : *tree) {
      if (name.rfind("dorvane.", 0) == 0 || !changed(name)) continue;
      EXPECT_NE(std::find(named.begin(), named.end(), name), named.end()) << name << " changed unplanned";
    }
  }
  // The bytes to copy are those of the copies; the originals to keep those of the plan's keeps.
  std::uint64_t bytes = 0;
  std::size_t keeps = 0;
  for (std::size_t at = plan.install_begins; at < plan.steps.size(); ++at) {
    const auto& step = plan.steps[at];
    if (step.action == TPlanAction::kRefuse) continue;
    if (step.action == TPlanAction::kCopy || step.action == TPlanAction::kReplace ||
        step.action == TPlanAction::kKeepOriginal)
      bytes += step.bytes;
    if (step.action == TPlanAction::kKeepOriginal) ++keeps;
  }
  EXPECT_LE(plan.bytes_to_copy, bytes);  // a clone needs no room
  EXPECT_EQ(plan.originals_to_keep, keeps);
}

void Edit(const test::LibFixture& fixture, const std::string& name) {
  test::WriteBytes(fixture.Fa() + test::Sep() + name, "the user's edit");
}

INSTANTIATE_TEST_SUITE_P(
    Operations, PlanTest,
    ::testing::Values(
        PlanCase{"InstallOverOriginals", Operation::kInstall},
        PlanCase{"InstallWithAFolderInTheWay", Operation::kInstall,
                 [](const test::LibFixture& f) { test::MakeDirectory(f.Fa() + test::Sep() + "a-new-1"); },
                 true},
        PlanCase{"InstallOverItsOwnChangedFile", Operation::kInstall,
                 [](const test::LibFixture& f) {
                   TLibStore().AddLib(f.Fa(), f.LibA());
                   Edit(f, "orig-0");
                 }},
        PlanCase{"InstallWithAnUnreadableSource", Operation::kInstall,
                 [](const test::LibFixture& f) { std::filesystem::remove(f.LibA().back()); }, true},
        PlanCase{"Uninstall", Operation::kUninstall},
        PlanCase{"UninstallOfChangedAndMissingFiles", Operation::kUninstall,
                 [](const test::LibFixture& f) {
                   Edit(f, "orig-1");
                   std::filesystem::remove(f.Fa() + test::Sep() + "a-new-0");
                 }},
        PlanCase{"UninstallOfARecordOutsideTheFaDirectory", Operation::kUninstall,
                 [](const test::LibFixture& f) {
                   const std::string manifest = ManifestPath(f.Fa());
                   test::WriteBytes(
                       manifest, test::ReadBytes(manifest) + f.LibADirectory() + test::Sep() + "orig-0\r\n");
                 },
                 true},
        // The install's own read-only copies are deleted; one the user protected afterwards stays.
        PlanCase{"UninstallOfReadOnlyCopies", Operation::kUninstall, nullptr, false,
                 test::FixtureSize{.read_only = 3}},
        PlanCase{"UninstallOfAFileTheUserProtected", Operation::kUninstall,
                 [](const test::LibFixture& f) {
                   ASSERT_TRUE(platform::SetReadOnly(f.Fa() + test::Sep() + "a-new-0", true));
                 },
                 true},
        PlanCase{"Change", Operation::kChange},
        PlanCase{"ChangeOverAChangedFile", Operation::kChange,
                 [](const test::LibFixture& f) { Edit(f, "orig-1"); }}),
    [](const auto& info) { return std::string(info.param.name); });

class InstallChecksTest : public test::TempDirTest {
 protected:
  void SetUp() override {
    test::TempDirTest::SetUp();
    fixture_.emplace(Dir(), test::FixtureSize{});
  }
  std::optional<test::LibFixture> fixture_;
  TLibStore store_;
};

// FA runs and holds one of its files that the lib would replace: the install is refused before
// it changes anything, no manifest made, no other file copied.
TEST_F(InstallChecksTest, AnInstallOverAFileHeldOpenIsRefusedWhole) {
  const std::string held_path = fixture_->Fa() + test::Sep() + "orig-1";
  const Tree before = test::Snapshot(fixture_->Fa());
  test::HeldFile held(test::HeldFile::Mode::kRead, held_path);
  ASSERT_TRUE(held.Holding());
  const std::string message = messages::Format(messages::kTargetInUse, {held_path});
  EXPECT_EQ(store_.PlanAdd(fixture_->Fa(), fixture_->LibA()).refusal, message);
  try {
    store_.AddLib(fixture_->Fa(), fixture_->LibA());
    ADD_FAILURE() << "the install went ahead";
  } catch (const ELibOperationError& failure) {
    ADD_FAILURE() << "refused file by file: " << failure.Message();
  } catch (const Exception& refused) {
    EXPECT_EQ(refused.Message(), message);
  }
  EXPECT_EQ(test::Differences(before, test::Snapshot(fixture_->Fa())), "");
}

// A change plans its install on the directory as its uninstall leaves it: lib A's files gone, the
// originals back, so lib B keeps those it replaces and copies to the places lib A leaves free.
TEST_F(InstallChecksTest, AChangePlansItsInstallOnTheDirectoryItsUninstallLeaves) {
  store_.AddLib(fixture_->Fa(), fixture_->LibA());
  const TPlan plan = store_.PlanChange(fixture_->Fa(), fixture_->LibB());
  ASSERT_LT(plan.install_begins, plan.steps.size());
  for (std::size_t at = plan.install_begins; at < plan.steps.size(); ++at) {
    const auto& step = plan.steps[at];
    const std::string name = step.path.substr(fixture_->Fa().size() + 1);
    SCOPED_TRACE(name);
    EXPECT_EQ(step.action, name.rfind("orig-", 0) == 0 ? TPlanAction::kKeepOriginal : TPlanAction::kCopy);
  }
}

// A lib's file that cannot be read while it is copied (another program writes it) is reported
// under its own path, not under its place in FA, and nothing of it arrives there.
TEST_F(InstallChecksTest, ACopyThatCannotReadItsSourceNamesTheSource) {
  const std::string& source = fixture_->LibA().back();
  const std::string target = TargetPath(fixture_->Fa(), source);
  test::HeldFile held(test::HeldFile::Mode::kWrite, source);
  ASSERT_TRUE(held.Holding());
  try {
    store_.AddLib(fixture_->Fa(), fixture_->LibA());
    ADD_FAILURE() << "the copy went through";
  } catch (const ELibOperationError& failure) {
    ASSERT_EQ(failure.Failures().size(), 1u) << failure.Message();
    EXPECT_EQ(failure.Failures()[0].path, source);
    EXPECT_EQ(failure.Failures()[0].reason, TReason::System(platform::kSharingViolation));
  }
  EXPECT_FALSE(test::Exists(target));
  EXPECT_EQ(store_.InstalledFiles(fixture_->Fa()).size(), fixture_->LibA().size() - 1);
}

}  // namespace
