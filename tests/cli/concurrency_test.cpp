// Two dorvane-cli runs on one FA directory at once, the second started a random short moment after
// the first: a second window started by a double click, a script beside the window. Whatever the
// moment, no original is lost or changed, and each run either does all of its work or is refused
// with the lock's message and changes nothing, so that what the pair leaves is what the runs that
// went through leave one after the other.
#include <chrono>
#include <iostream>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "store/exception.h"
#include "store/lib_store.h"
#include "store/manifest.h"
#include "store/messages.h"
#include "tests/support/child_process.h"
#include "tests/support/fa_fixture.h"
#include "tests/support/support_program.h"
#include "tests/support/temp_dir.h"
#include "tests/support/temp_in_memory.h"

namespace {

using Clock = std::chrono::steady_clock;

enum class Command { kAddA, kAddB, kUninstall, kChangeA, kChangeB };

struct PairCase {
  const char* name;
  bool lib_a_installed;  // where the pair starts: lib A installed, or the FA directory as it was
  Command first;
  Command second;
};

constexpr PairCase kPairs[] = {
    {"AddAndAdd", false, Command::kAddA, Command::kAddB},
    {"AddAndUninstall", true, Command::kAddB, Command::kUninstall},
    {"ChangeAndChange", true, Command::kChangeB, Command::kChangeA},
    {"UninstallAndAdd", true, Command::kUninstall, Command::kAddB},
    {"ChangeAndUninstall", true, Command::kChangeB, Command::kUninstall},
};

constexpr int kRoundsPerPair = 8;
constexpr auto kTimeLimit = std::chrono::seconds(90);

class ConcurrencyTest : public test::TempDirTest {
 protected:
  void SetUp() override {
    test::PreferTemporaryDirectoriesInMemory();
    test::TempDirTest::SetUp();
    fixture_.emplace(Dir(), test::FixtureSize{.originals = 40, .new_files = 40, .file_bytes = 2000});
  }

  std::vector<std::string> Arguments(Command command) const {
    switch (command) {
      case Command::kAddA:
        return {"add", fixture_->Fa(), fixture_->LibADirectory()};
      case Command::kAddB:
        return {"add", fixture_->Fa(), fixture_->LibBDirectory()};
      case Command::kUninstall:
        return {"uninstall", fixture_->Fa()};
      case Command::kChangeA:
        return {"change", fixture_->Fa(), fixture_->LibADirectory()};
      case Command::kChangeB:
        break;
    }
    return {"change", fixture_->Fa(), fixture_->LibBDirectory()};
  }

  // Starts the program; its standard error goes to `err_file`.
  std::unique_ptr<test::ChildProcess> Start(Command command, const std::string& err_file) {
    std::vector<std::string> arguments = Arguments(command);
    arguments.insert(arguments.begin(), program_);
    test::ChildOptions options;
    options.out = test::Stream::Null();
    options.err = test::Stream::File(err_file);
    auto child = std::make_unique<test::ChildProcess>(arguments, options);
    if (!child->Started()) ADD_FAILURE() << child->Failure();
    return child;
  }
  static int Wait(const std::unique_ptr<test::ChildProcess>& child) { return child->Wait().code; }
  int RunAlone(Command command) {
    const int code = Wait(Start(command, PathOf("alone.err")));
    EXPECT_EQ(code, 0) << Read("alone.err");
    if (code != 0) ++alone_failures_;
    return code;
  }

  void Prepare(const PairCase& pair) {
    fixture_->Reset();
    if (pair.lib_a_installed) RunAlone(Command::kAddA);
  }

  // The FA directory, the times of the manifest and the fingerprints left out: they are written
  // anew by every run.
  test::Tree State() const {
    test::Tree tree = test::Snapshot(fixture_->Fa());
    for (const char* written : {"dorvane.dat", "dorvane.sum"}) {
      if (const auto file = tree.find(written); file != tree.end()) file->second.time = {};
    }
    return tree;
  }
  test::Tree StateAfter(const PairCase& pair, const std::vector<Command>& commands) {
    Prepare(pair);
    for (const Command command : commands) RunAlone(command);
    return State();
  }

  // Done, or refused with the lock's message; anything else is a failure of the test.
  enum class Outcome { kDone, kRefused, kOther };
  Outcome OutcomeOf(int code, const std::string& err) const {
    if (code == 0 && err.empty()) return Outcome::kDone;
    const std::string busy = "dorvane-cli: " + messages::Format(messages::kDirectoryBusy, {fixture_->Fa()});
    if (code == 1 && err.rfind(busy, 0) == 0) return Outcome::kRefused;
    return Outcome::kOther;
  }

  const std::string program_ = test::SupportProgram("dorvane-cli");
  std::optional<test::LibFixture> fixture_;
  int alone_failures_ = 0;
};

TEST_F(ConcurrencyTest, PairsOfRunsAtRandomMomentsLoseNothing) {
  const auto seed = static_cast<unsigned>(std::random_device{}());
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 random(seed);
  const auto deadline = Clock::now() + kTimeLimit;
  int refused = 0;
  int overlapping = 0;
  for (const PairCase& pair : kPairs) {
    SCOPED_TRACE(pair.name);
    // What each run leaves alone, and both one after the other in either order. A run alone is
    // also timed, so that the second start falls inside the first run.
    const test::Tree first_alone = StateAfter(pair, {pair.first});
    Prepare(pair);
    const auto started = Clock::now();
    RunAlone(pair.first);
    const auto whole = Clock::now() - started;
    const test::Tree second_alone = StateAfter(pair, {pair.second});
    const test::Tree first_then_second = StateAfter(pair, {pair.first, pair.second});
    const test::Tree second_then_first = StateAfter(pair, {pair.second, pair.first});
    ASSERT_EQ(alone_failures_, 0) << "a run alone failed";

    for (int round = 1; round <= kRoundsPerPair && Clock::now() < deadline && !HasFailure(); ++round) {
      const auto offset = std::chrono::duration_cast<std::chrono::microseconds>(whole) *
                          std::uniform_int_distribution<int>(0, 1000)(random) / 1000;
      SCOPED_TRACE("round " + std::to_string(round) + ", second run started after " +
                   std::to_string(offset.count()) + " us of a run of " +
                   std::to_string(std::chrono::duration_cast<std::chrono::microseconds>(whole).count()) +
                   " us");
      Prepare(pair);
      const auto first = Start(pair.first, PathOf("first.err"));
      std::this_thread::sleep_for(offset);
      const auto second = Start(pair.second, PathOf("second.err"));
      const int first_code = Wait(first);
      const int second_code = Wait(second);
      const Outcome first_outcome = OutcomeOf(first_code, Read("first.err"));
      const Outcome second_outcome = OutcomeOf(second_code, Read("second.err"));
      EXPECT_NE(first_outcome, Outcome::kOther) << first_code << ": " << Read("first.err");
      EXPECT_NE(second_outcome, Outcome::kOther) << second_code << ": " << Read("second.err");
      EXPECT_FALSE(first_outcome == Outcome::kRefused && second_outcome == Outcome::kRefused)
          << "both runs were refused";
      refused += (first_outcome == Outcome::kRefused ? 1 : 0) + (second_outcome == Outcome::kRefused ? 1 : 0);

      EXPECT_EQ(fixture_->Violations(), "");
      const test::Tree now = State();
      if (first_outcome == Outcome::kDone && second_outcome == Outcome::kDone) {
        // Both went through, so one waited for nothing and ran after the other.
        EXPECT_TRUE(now == first_then_second || now == second_then_first)
            << "after first then second:\n"
            << test::Differences(first_then_second, now) << "after second then first:\n"
            << test::Differences(second_then_first, now);
      } else if (first_outcome == Outcome::kDone) {
        ++overlapping;
        EXPECT_EQ(test::Differences(first_alone, now), "") << "the refused second run changed something";
      } else if (second_outcome == Outcome::kDone) {
        ++overlapping;
        EXPECT_EQ(test::Differences(second_alone, now), "") << "the refused first run changed something";
      }

      TLibStore store;
      try {
        store.UninstallLibs(fixture_->Fa());
      } catch (const Exception& failure) {
        ADD_FAILURE() << "the uninstall after the pair failed: " << failure.Message();
      }
      EXPECT_EQ(fixture_->DifferencesAfterCleanUninstall(), "");
    }
  }
  std::cout << "runs refused by the lock: " << refused
            << ", rounds in which the runs overlapped: " << overlapping << "\n";
}

}  // namespace
