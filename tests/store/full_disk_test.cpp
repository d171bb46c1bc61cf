// A real full disk: a small tmpfs mounted for the test, filled so that an install, an uninstall or
// a change runs out of space (or of file entries) at every step in turn. After each run the
// promise of the store must hold, and once space is free again an uninstall puts everything back.
#include <sched.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "platform/volume.h"
#include "store/exception.h"
#include "store/lib_store.h"
#include "store/messages.h"
#include "tests/support/fa_fixture.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

using test::Operation;
enum class Resource { kSpace, kFileEntries };

struct DiskCase {
  const char* name;
  Operation operation;
  Resource resource;
  // An uninstall deletes before it writes anything, so it goes through on a full disk.
  bool runs_out = true;
};

void PrintTo(const DiskCase& c, std::ostream* os) {
  *os << c.name;
}

constexpr long kDiskBytes = 2 * 1024 * 1024;
constexpr long kFileEntries = 400;

class FullDiskTest : public test::TempDirTest, public ::testing::WithParamInterface<DiskCase> {
 protected:
  void SetUp() override {
    test::TempDirTest::SetUp();
    // A mount namespace of the test's own: the tmpfs goes with the process, however it ends.
    if (::unshare(CLONE_NEWNS) != 0 || ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
      Skip("a mount namespace of its own");
      return;
    }
    disk_ = MakeDir("disk");
    const std::string options =
        "size=" + std::to_string(kDiskBytes) + ",nr_inodes=" + std::to_string(kFileEntries);
    if (::mount("tmpfs", disk_.c_str(), "tmpfs", 0, options.c_str()) != 0) {
      Skip("a tmpfs");
      disk_.clear();
      return;
    }
    fixture_.emplace(disk_, test::FixtureSize{.originals = 8, .new_files = 6, .file_bytes = 3000});
  }
  void TearDown() override {
    if (!disk_.empty()) ::umount2(disk_.c_str(), MNT_DETACH);
    test::TempDirTest::TearDown();
  }
  void Skip(const char* what) {
    skipped_ = std::string("cannot mount ") + what + " here (" + std::strerror(errno) +
               "): a real full disk needs root or CAP_SYS_ADMIN, as CI has";
  }

  void Prepare() {
    fixture_->Reset();
    fixture_->InstallBefore(store_, GetParam().operation);
  }

  bool RunOperation() { return fixture_->Run(store_, GetParam().operation); }

  long FreeBlocks(long* block_size) const {
    struct statvfs info {};
    if (::statvfs(disk_.c_str(), &info) != 0) return 0;
    *block_size = static_cast<long>(info.f_frsize);
    return static_cast<long>(info.f_bavail);
  }
  long FreeEntries() const {
    struct statvfs info {};
    if (::statvfs(disk_.c_str(), &info) != 0) return 0;
    return static_cast<long>(info.f_favail);
  }

  // Fills the disk so that only `left` blocks, or file entries, stay free.
  void Fill(long left) {
    const std::string ballast = disk_ + "/ballast";
    fs::create_directories(ballast);
    if (GetParam().resource == Resource::kSpace) {
      long block_size = 0;
      const long free = FreeBlocks(&block_size);
      std::ofstream out(ballast + "/space", std::ios::binary);
      const std::string block(static_cast<std::size_t>(block_size), 'b');
      for (long i = 0; i < free - left; ++i)
        out.write(block.data(), static_cast<std::streamsize>(block.size()));
      return;
    }
    const long free = FreeEntries();
    for (long i = 0; i < free - left; ++i) std::ofstream(ballast + "/" + std::to_string(i));
  }
  void Empty() {
    std::error_code error;
    fs::remove_all(disk_ + "/ballast", error);
  }

  std::string disk_;
  std::string skipped_;
  std::optional<test::LibFixture> fixture_;
  TLibStore store_;
};

TEST_P(FullDiskTest, EveryStepThatRunsOutOfSpaceKeepsThePromise) {
  if (!skipped_.empty()) GTEST_SKIP() << skipped_;
  int failed_runs = 0;
  bool succeeded = false;
  // From a disk with nothing free up to one on which the operation goes through.
  for (long left = 0; left < 200 && !succeeded; ++left) {
    SCOPED_TRACE(std::to_string(left) + " blocks or entries free");
    Prepare();
    Fill(left);
    const bool failed = RunOperation();
    Empty();
    EXPECT_EQ(fixture_->Violations(), "");
    try {
      store_.UninstallLibs(fixture_->Fa());
    } catch (const Exception& failure) {
      ADD_FAILURE() << "the uninstall on a disk with space failed: " << failure.Message();
    }
    EXPECT_EQ(fixture_->DifferencesAfterCleanUninstall(), "");
    if (HasFailure()) return;
    failed_runs += failed ? 1 : 0;
    succeeded = !failed;
  }
  EXPECT_TRUE(succeeded) << "the operation never went through";
  if (GetParam().runs_out) {
    EXPECT_GT(failed_runs, 0) << "the disk was never full";
  } else {
    EXPECT_EQ(failed_runs, 0) << "it failed on a full disk";
  }
  std::cout << GetParam().name << ": " << failed_runs << " runs out of space\n";
}

INSTANTIATE_TEST_SUITE_P(
    Operations, FullDiskTest,
    ::testing::Values(DiskCase{"InstallOutOfSpace", Operation::kInstall, Resource::kSpace},
                      DiskCase{"UninstallOnAFullDisk", Operation::kUninstall, Resource::kSpace, false},
                      DiskCase{"ChangeOutOfSpace", Operation::kChange, Resource::kSpace},
                      DiskCase{"InstallOutOfFileEntries", Operation::kInstall, Resource::kFileEntries},
                      DiskCase{"UninstallWithoutFreeEntries", Operation::kUninstall, Resource::kFileEntries,
                               false},
                      DiskCase{"ChangeOutOfFileEntries", Operation::kChange, Resource::kFileEntries}),
    [](const auto& info) { return std::string(info.param.name); });

// An install whose copies cannot fit is refused before its first change: the FA directory stays
// exactly as it was, without even a manifest, and the message names the bytes needed and free.
class FullDiskRefusalTest : public FullDiskTest {
 protected:
  // The install of lib A is refused before its first change, naming at least the room its copies
  // take (`copies_room`, beside the record's growth) and the room free.
  void ExpectRefusedUpFront(const test::Tree& before, std::uint64_t copies_room, std::uint64_t free) {
    const std::string& fa = fixture_->Fa();
    const std::string refusal = store_.PlanAdd(fa, fixture_->LibA()).refusal;
    std::string message;
    try {
      store_.AddLib(fa, fixture_->LibA());
      ADD_FAILURE() << "the install went ahead";
    } catch (const ELibOperationError& failure) {
      ADD_FAILURE() << "refused file by file: " << failure.Message();
    } catch (const Exception& refused) {
      message = refused.Message();
    }
    EXPECT_EQ(message, refusal);
    const std::string start = messages::Format(messages::kNoRoomForInstall, {fa, "", ""});
    const std::string head = start.substr(0, start.find(':') + 2);
    ASSERT_EQ(message.rfind(head, 0), 0u) << message;
    const std::uint64_t needed = std::stoull(message.substr(head.size()));
    EXPECT_GE(needed, copies_room);
    EXPECT_LT(needed, copies_room + 4 * 4096) << "the record takes a few blocks at most";
    EXPECT_NE(message.find(" " + std::to_string(free) + " "), std::string::npos) << message;
    EXPECT_EQ(test::Differences(before, test::Snapshot(fa)), "");
  }
};

TEST_P(FullDiskRefusalTest, AnInstallThatCannotFitIsRefusedBeforeAnyChange) {
  if (!skipped_.empty()) GTEST_SKIP() << skipped_;
  fixture_->Reset();
  Fill(1);
  const std::string& fa = fixture_->Fa();
  const test::Tree before = test::Snapshot(fa);
  long block_size = 0;
  const long free_blocks = FreeBlocks(&block_size);
  const auto free = platform::FreeSpaceOf(fa);
  ASSERT_TRUE(free.ok());
  EXPECT_EQ(*free, static_cast<std::uint64_t>(free_blocks) * static_cast<std::uint64_t>(block_size));
  std::uint64_t bytes = 0;
  std::uint64_t blocks = 0;
  for (const auto& source : fixture_->LibA()) {
    bytes += fs::file_size(source);
    blocks += (fs::file_size(source) + block_size - 1) / block_size;
  }
  ASSERT_GT(bytes, *free);
  ExpectRefusedUpFront(before, blocks * block_size, *free);

  Empty();
  store_.AddLib(fa, fixture_->LibA());
  store_.UninstallLibs(fa);
  EXPECT_EQ(fixture_->DifferencesAfterCleanUninstall(), "");
}

// A lib of many small files whose bytes would fit while their blocks do not: counted by its
// bytes alone, the install went ahead and ran out of space in its middle.
TEST_P(FullDiskRefusalTest, FilesThatFitByTheirBytesButNotByTheirBlocksAreRefusedToo) {
  if (!skipped_.empty()) GTEST_SKIP() << skipped_;
  fixture_->Reset();
  long block_size = 0;
  FreeBlocks(&block_size);
  std::uint64_t bytes = 0;
  std::uint64_t blocks = 0;
  for (const auto& source : fixture_->LibA()) {
    bytes += fs::file_size(source);
    blocks += (fs::file_size(source) + block_size - 1) / block_size;
  }
  const long left = static_cast<long>(bytes / block_size) + 1;
  ASSERT_LT(static_cast<std::uint64_t>(left), blocks) << "the fixture's files fill their blocks";
  Fill(left);
  const test::Tree before = test::Snapshot(fixture_->Fa());
  const auto free = platform::FreeSpaceOf(fixture_->Fa());
  ASSERT_TRUE(free.ok());
  ASSERT_LT(bytes, *free);
  ExpectRefusedUpFront(before, blocks * block_size, *free);
}

INSTANTIATE_TEST_SUITE_P(Install, FullDiskRefusalTest,
                         ::testing::Values(DiskCase{"InstallOutOfSpace", Operation::kInstall,
                                                    Resource::kSpace}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
