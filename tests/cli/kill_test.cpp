// dorvane-cli add, uninstall and change of a lib of a few hundred files, killed with SIGKILL at many
// moments: after each kill the promise of the store must hold, and an uninstall that runs to its end
// must leave the FA directory as it was before the first install.
//
// Every build kills the program from outside after a delay, spread over the time a whole run takes.
// A build with the fault-injection seam also kills it at the entry of its nth platform call, for n
// spread evenly over all the calls of a run, so that the moments do not depend on the machine's
// speed.
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "platform/fault_injection.h"
#include "store/exception.h"
#include "store/lib_store.h"
#include "tests/support/child_process.h"
#include "tests/support/fa_fixture.h"
#include "tests/support/support_program.h"
#include "tests/support/temp_dir.h"
#include "tests/support/temp_in_memory.h"

namespace {

using Clock = std::chrono::steady_clock;

using test::Operation;
enum class Moment { kAfterADelay, kAtTheNthCall };

struct KillCase {
  const char* name;
  Operation operation;
  Moment moment;
  bool tree = false;  // the libs are laid out in folders, installed with --tree
};

void PrintTo(const KillCase& c, std::ostream* os) {
  *os << c.name;
}

// Moments per operation and way of killing. The build with the seam kills in two ways, and runs
// under the sanitizers, which makes every run several times slower.
#ifdef DORVANE_FAULT_INJECTION
constexpr int kKills = 16;
#else
constexpr int kKills = 32;
#endif

struct Ended {
  bool killed = false;
  int exit_code = -1;
};

class KillTest : public test::TempDirTest, public ::testing::WithParamInterface<KillCase> {
 protected:
  void SetUp() override {
    test::PreferTemporaryDirectoriesInMemory();
    test::TempDirTest::SetUp();
    fixture_.emplace(Dir(), test::FixtureSize{
                                .originals = 120, .new_files = 150, .file_bytes = 2000, .tree = GetParam().tree});
  }

  std::vector<std::string> Arguments() const {
    std::vector<std::string> arguments;
    switch (GetParam().operation) {
      case Operation::kInstall:
        arguments = {"add", fixture_->Fa(), fixture_->LibADirectory()};
        break;
      case Operation::kUninstall:
        return {"uninstall", fixture_->Fa()};
      case Operation::kChange:
        arguments = {"change", fixture_->Fa(), fixture_->LibBDirectory()};
        break;
    }
    if (GetParam().tree) arguments.insert(arguments.begin() + 1, "--tree");
    return arguments;
  }

  // The FA directory where the operation starts; it is as before the first install already.
  void Prepare() {
    if (GetParam().operation != Operation::kInstall) store_.AddLib(fixture_->Fa(), fixture_->LibAItems());
  }

  // Starts the program with extra variables in its environment; kills it after `delay` unless it
  // ended before.
  Ended Run(const std::vector<std::string>& variables, std::optional<Clock::duration> delay) {
    std::vector<std::string> arguments = Arguments();
    arguments.insert(arguments.begin(), program_);
    test::ChildOptions options;
    options.out = test::Stream::Null();
    options.err = test::Stream::Null();
    options.environment = variables;
    test::ChildProcess child(arguments, options);
    Ended ended;
    if (!child.Started()) {
      ADD_FAILURE() << child.Failure();
      return ended;
    }
    if (delay && !child.WaitFor(*delay)) child.Kill();
    const test::ExitStatus status = child.Wait();
    ended.killed = status.signal == SIGKILL;
    ended.exit_code = status.code;
    return ended;
  }

  // What the killed run left, then an uninstall that runs to its end.
  void Check(const Ended& ended) {
    if (!ended.killed) EXPECT_EQ(ended.exit_code, 0) << "the run that was not killed failed";
    EXPECT_EQ(fixture_->Violations(), "");
    try {
      store_.UninstallLibs(fixture_->Fa());
    } catch (const Exception& failure) {
      ADD_FAILURE() << "the uninstall after the kill failed: " << failure.Message();
    }
    EXPECT_EQ(fixture_->DifferencesAfterCleanUninstall(), "");
  }

  const std::string program_ = test::SupportProgram("dorvane-cli");
  std::optional<test::LibFixture> fixture_;
  TLibStore store_;
};

TEST_P(KillTest, AKillAtAnyMomentKeepsThePromise) {
  int killed = 0;
  if (GetParam().moment == Moment::kAfterADelay) {
    // A whole run first, to learn how long it takes; a run that ends before its kill is a whole
    // run too, and the shortest one sets the moments from then on.
    Prepare();
    auto start = Clock::now();
    Check(Run({}, std::nullopt));
    auto whole = Clock::now() - start;
    for (int i = 1; i <= kKills && !HasFailure(); ++i) {
      const auto delay = whole * i / (kKills + 1);
      SCOPED_TRACE("killed after " +
                   std::to_string(std::chrono::duration_cast<std::chrono::microseconds>(delay).count()) +
                   " us of a run of " +
                   std::to_string(std::chrono::duration_cast<std::chrono::microseconds>(whole).count()) +
                   " us");
      Prepare();
      start = Clock::now();
      const Ended ended = Run({}, delay);
      if (!ended.killed) whole = std::min(whole, Clock::now() - start);
      killed += ended.killed ? 1 : 0;
      Check(ended);
    }
    // How many kills land depends on the machine's load; the moments at the start of a run do.
    EXPECT_GT(killed, 0) << "every run ended before its kill";
  } else {
#ifndef DORVANE_FAULT_INJECTION
    GTEST_SKIP() << "only a build with the fault-injection seam can be killed at a chosen call";
#else
    // The first run also creates the manifest; the second starts where every later run starts.
    const std::string count_file = PathOf("calls");
    for (int run = 0; run < 2; ++run) {
      Prepare();
      Check(Run({std::string(platform::fault::kCountFileVariable) + "=" + count_file}, std::nullopt));
    }
    long calls = 0;
    std::ifstream(count_file) >> calls;
    ASSERT_GT(calls, kKills) << "the program made too few platform calls to be killed among them";
    for (int i = 0; i < kKills && !HasFailure(); ++i) {
      const long nth = 1 + (calls - 1) * i / (kKills - 1);
      SCOPED_TRACE("killed at platform call " + std::to_string(nth) + " of " + std::to_string(calls));
      Prepare();
      const Ended ended =
          Run({std::string(platform::fault::kKillAtVariable) + "=" + std::to_string(nth)}, std::nullopt);
      EXPECT_TRUE(ended.killed) << "the program was not killed";
      killed += ended.killed ? 1 : 0;
      Check(ended);
    }
#endif
  }
  std::cout << GetParam().name << ": killed " << killed << " of " << kKills << " runs\n";
}

INSTANTIATE_TEST_SUITE_P(
    Operations, KillTest,
    ::testing::Values(KillCase{"InstallAfterADelay", Operation::kInstall, Moment::kAfterADelay},
                      KillCase{"UninstallAfterADelay", Operation::kUninstall, Moment::kAfterADelay},
                      KillCase{"ChangeAfterADelay", Operation::kChange, Moment::kAfterADelay},
                      KillCase{"InstallAtTheNthCall", Operation::kInstall, Moment::kAtTheNthCall},
                      KillCase{"UninstallAtTheNthCall", Operation::kUninstall, Moment::kAtTheNthCall},
                      KillCase{"ChangeAtTheNthCall", Operation::kChange, Moment::kAtTheNthCall},
                      KillCase{"TreeInstallAfterADelay", Operation::kInstall, Moment::kAfterADelay, true},
                      KillCase{"TreeUninstallAfterADelay", Operation::kUninstall, Moment::kAfterADelay, true},
                      KillCase{"TreeChangeAfterADelay", Operation::kChange, Moment::kAfterADelay, true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
