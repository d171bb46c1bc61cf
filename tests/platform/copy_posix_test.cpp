// What the copy does with the fixtures that only POSIX systems give it: files with holes, a file
// past 2 GiB that costs almost no disk, a symbolic link standing at the target, a second file
// system, and a limit on the file size that makes a copy fail half-way.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "platform/path.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

constexpr off_t kMiB = 1024 * 1024;
constexpr off_t kGiB = 1024 * kMiB;

class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }

 private:
  int fd_;
};

std::string Patterned(std::size_t size, unsigned seed) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 131 + i / 4096 + seed) & 0xff);
  return bytes;
}

struct Piece {
  off_t offset;
  std::string bytes;
};

// A file of the given size holding the pieces at their offsets and holes everywhere else.
void WriteSparse(const std::string& path, off_t size, const std::vector<Piece>& pieces) {
  Fd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644));
  ASSERT_GE(fd.get(), 0) << path;
  for (const auto& piece : pieces) {
    ASSERT_EQ(::pwrite(fd.get(), piece.bytes.data(), piece.bytes.size(), piece.offset),
              static_cast<ssize_t>(piece.bytes.size()));
  }
  ASSERT_EQ(::ftruncate(fd.get(), size), 0);
}

off_t AllocatedBytes(const std::string& path) {
  struct stat info {};
  EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
  return static_cast<off_t>(info.st_blocks) * 512;
}

bool PReadAll(int fd, char* data, std::size_t size, off_t at) {
  while (size > 0) {
    const ssize_t got = ::pread(fd, data, size, at);
    if (got <= 0) return false;
    data += got;
    size -= static_cast<std::size_t>(got);
    at += got;
  }
  return true;
}

// Compares two files byte for byte, passing quickly over the stretches that are holes in both,
// so that files of gigabytes compare in a moment.
::testing::AssertionResult SameBytes(const std::string& a, const std::string& b) {
  Fd fa(::open(a.c_str(), O_RDONLY));
  Fd fb(::open(b.c_str(), O_RDONLY));
  if (fa.get() < 0 || fb.get() < 0)
    return ::testing::AssertionFailure() << "cannot open " << a << " or " << b;
  struct stat ia {};
  struct stat ib {};
  ::fstat(fa.get(), &ia);
  ::fstat(fb.get(), &ib);
  if (ia.st_size != ib.st_size)
    return ::testing::AssertionFailure() << "sizes " << ia.st_size << " and " << ib.st_size;
  const off_t size = ia.st_size;
  std::vector<char> xa(kMiB);
  std::vector<char> xb(kMiB);
  for (off_t at = 0; at < size;) {
    off_t da = ::lseek(fa.get(), at, SEEK_DATA);
    off_t db = ::lseek(fb.get(), at, SEEK_DATA);
    if (da < 0) da = size;
    if (db < 0) db = size;
    const off_t next = std::min(da, db);
    if (next >= size) break;  // holes in both up to the end
    const auto length = static_cast<std::size_t>(std::min(kMiB, size - next));
    if (!PReadAll(fa.get(), xa.data(), length, next) || !PReadAll(fb.get(), xb.data(), length, next))
      return ::testing::AssertionFailure() << "short read at " << next;
    const auto [pa, pb] = std::mismatch(xa.begin(), xa.begin() + length, xb.begin());
    if (pa != xa.begin() + length)
      return ::testing::AssertionFailure() << "first difference at byte " << next + (pa - xa.begin());
    at = next + static_cast<off_t>(length);
  }
  return ::testing::AssertionSuccess();
}

// The bytes this process has sent towards the disk so far, or -1 where the system does not count.
long long DirtiedBytes() {
  std::ifstream io("/proc/self/io");
  std::string key;
  long long value = 0;
  while (io >> key >> value) {
    if (key == "write_bytes:") return value;
  }
  return -1;
}

// A fresh directory on another file system than the test's own, when the machine has one.
class OtherFileSystemDir {
 public:
  explicit OtherFileSystemDir(const std::string& beside) {
    char name[] = "/dev/shm/dorvane-copy-XXXXXX";
    if (::mkdtemp(name) == nullptr) return;
    struct stat here {};
    struct stat there {};
    if (::stat(beside.c_str(), &here) == 0 && ::stat(name, &there) == 0 && here.st_dev != there.st_dev) {
      dir_ = name;
      return;
    }
    ::rmdir(name);
  }
  OtherFileSystemDir(const OtherFileSystemDir&) = delete;
  OtherFileSystemDir& operator=(const OtherFileSystemDir&) = delete;
  ~OtherFileSystemDir() {
    std::error_code error;
    if (!dir_.empty()) fs::remove_all(dir_, error);
  }
  const std::string& Dir() const { return dir_; }  // empty when there is none

 private:
  std::string dir_;
};

// Where the source and the target of a copy lie: the way the copy takes depends on it.
enum class Route { kSameFileSystem, kSourceOnOtherFileSystem, kTargetOnOtherFileSystem };

void PrintTo(Route route, std::ostream* os) {
  switch (route) {
    case Route::kSameFileSystem:
      *os << "SameFileSystem";
      return;
    case Route::kSourceOnOtherFileSystem:
      *os << "SourceOnOtherFileSystem";
      return;
    case Route::kTargetOnOtherFileSystem:
      *os << "TargetOnOtherFileSystem";
      return;
  }
}

std::string RouteName(const ::testing::TestParamInfo<Route>& info) {
  std::ostringstream name;
  PrintTo(info.param, &name);
  return name.str();
}

class CopyRouteTest : public test::TempDirTest, public ::testing::WithParamInterface<Route> {
 protected:
  void SetUp() override {
    test::TempDirTest::SetUp();
    if (GetParam() == Route::kSameFileSystem) {
      source_dir_ = Dir();
      target_dir_ = MakeDir("fa");
      return;
    }
    other_.emplace(Dir());
    if (other_->Dir().empty()) GTEST_SKIP() << "no second file system (tmpfs on /dev/shm) to copy across";
    source_dir_ = GetParam() == Route::kSourceOnOtherFileSystem ? other_->Dir() : Dir();
    target_dir_ = GetParam() == Route::kSourceOnOtherFileSystem ? Dir() : other_->Dir();
  }
  void TearDown() override {
    other_.reset();
    test::TempDirTest::TearDown();
  }

  std::string SourcePath(const std::string& name) const { return source_dir_ + "/" + name; }
  std::string TargetPath(const std::string& name) const { return target_dir_ + "/" + name; }

  std::optional<OtherFileSystemDir> other_;
  std::string source_dir_;
  std::string target_dir_;
};

TEST_P(CopyRouteTest, EveryKindOfFileArrivesWholeWithItsModeAndTime) {
  struct Fixture {
    const char* name;
    off_t size;
    std::vector<Piece> pieces;
    mode_t mode;
  };
  const std::vector<Fixture> fixtures = {
      {"empty", 0, {}, 0644},
      {"plain.dll", 3 * kMiB + 5, {{0, Patterned(3 * kMiB + 5, 1)}}, 0755},
      // A hole at the start, between the pieces and at the end.
      {"sparse.bin", 9 * kMiB, {{kMiB, Patterned(70000, 2)}, {5 * kMiB + 3, Patterned(4096, 3)}}, 0640},
      {"hole-only.bin", 4 * kMiB, {}, 0600},
      {"read-only.txt", 10, {{0, "read only!"}}, 0444},
      // Bits that the usual creation mask (022) takes away, which the copy gives back.
      {"shared.cfg", 7, {{0, "shared!"}}, 0666},
  };
  const auto old_time = fs::file_time_type::clock::now() - std::chrono::hours(24 * 400);
  for (const auto& fixture : fixtures) {
    SCOPED_TRACE(fixture.name);
    const std::string source = SourcePath(fixture.name);
    WriteSparse(source, fixture.size, fixture.pieces);
    ASSERT_EQ(::chmod(source.c_str(), fixture.mode), 0);
    fs::last_write_time(source, old_time);
    const std::string target = TargetPath(fixture.name);

    ASSERT_TRUE(platform::CopyFileTo(source, target).ok());
    EXPECT_TRUE(SameBytes(source, target));
    struct stat copied {};
    ASSERT_EQ(::lstat(target.c_str(), &copied), 0);
    EXPECT_TRUE(S_ISREG(copied.st_mode));
    EXPECT_EQ(copied.st_mode & 07777, fixture.mode);
    EXPECT_LT(std::chrono::abs(fs::last_write_time(target) - old_time), std::chrono::seconds(1));
    // Holes stay holes: the copy takes no more room than its data, give or take a few blocks.
    EXPECT_LE(AllocatedBytes(target), AllocatedBytes(source) + 64 * 1024);
  }
  std::size_t entries = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(target_dir_)) ++entries;
  EXPECT_EQ(entries, fixtures.size()) << "a temporary file was left behind";
}

TEST_P(CopyRouteTest, AFilePastTwoGibibytesArrivesWholeWithoutWritingItsHoles) {
  const off_t size = 2 * kGiB + 3 * kMiB + 5;
  const std::string source = SourcePath("huge.pak");
  // Data at the start, across the 2 GiB mark, where a 32-bit offset would wrap, and at the end.
  WriteSparse(source, size, {{0, Patterned(4096, 4)}, {2 * kGiB - 3, Patterned(10, 5)}, {size - 5, "tail!"}});
  if (AllocatedBytes(source) > 16 * kMiB) GTEST_SKIP() << "the file system here keeps no holes";
  const std::string target = TargetPath("huge.pak");

  const long long before = DirtiedBytes();
  ASSERT_TRUE(platform::CopyFileTo(source, target).ok());
  const long long after = DirtiedBytes();
  if (before >= 0 && after >= 0) {
    EXPECT_LT(after - before, 16 * kMiB) << "the copy wrote its holes";
  }
  EXPECT_LT(AllocatedBytes(target), 16 * kMiB);
  EXPECT_TRUE(SameBytes(source, target));
}

// Ignores the signal that a write past the file size limit raises and lowers the limit, for as
// long as it lives, so that the write fails with EFBIG instead.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t limit) {
    ::getrlimit(RLIMIT_FSIZE, &saved_);
    previous_handler_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit lowered = saved_;
    lowered.rlim_cur = limit;
    ::setrlimit(RLIMIT_FSIZE, &lowered);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, previous_handler_);
  }

 private:
  rlimit saved_{};
  void (*previous_handler_)(int) = nullptr;
};

// A copy cut off halfway (here by the file size limit, as by a full disk) leaves the target as it
// was: an earlier file whole, or no file at all where none stood, and nothing else behind.
TEST_P(CopyRouteTest, ACopyThatFailsHalfWayLeavesTheTargetAsItWas) {
  const std::string source = SourcePath("texture.dds");
  const std::string bytes = Patterned(4 * kMiB, 6);
  test::WriteBytes(source, bytes);
  const std::optional<std::string> earlier_targets[] = {Patterned(1000, 7), std::nullopt};
  for (const auto& earlier : earlier_targets) {
    SCOPED_TRACE(earlier ? "an earlier file at the target" : "nothing at the target");
    const std::string target = TargetPath("target.dds");
    if (earlier) test::WriteBytes(target, *earlier);

    platform::Status copied;
    {
      FileSizeLimit limit(kMiB);
      copied = platform::CopyFileTo(source, target);
    }
    ASSERT_FALSE(copied.ok());
    EXPECT_EQ(copied.code(), EFBIG);
    if (earlier) {
      EXPECT_EQ(test::ReadBytes(target), *earlier);
    } else {
      EXPECT_FALSE(fs::exists(fs::symlink_status(target)));
    }
    EXPECT_EQ(test::ReadBytes(source), bytes);
    for (const auto& entry : fs::directory_iterator(target_dir_)) {
      const std::string name = entry.path().filename().string();
      EXPECT_TRUE((earlier && name == "target.dds") || name == "texture.dds") << name << " was left behind";
    }
    // Without the limit the same copy goes through.
    ASSERT_TRUE(platform::CopyFileTo(source, target).ok());
    EXPECT_EQ(test::ReadBytes(target), bytes);
    fs::remove(target);
  }
}

INSTANTIATE_TEST_SUITE_P(Routes, CopyRouteTest,
                         ::testing::Values(Route::kSameFileSystem, Route::kSourceOnOtherFileSystem,
                                           Route::kTargetOnOtherFileSystem),
                         RouteName);

class CopyOntoLinkTest : public test::TempDirTest {};

// A link in the FA directory is replaced by the copy; whatever it led to stays as it was, so an
// install never writes outside the FA directory through a link.
TEST_F(CopyOntoLinkTest, TheLinkIsReplacedAndWhatItLedToIsUntouched) {
  struct Case {
    const char* name;
    void (*prepare)(const std::string& led_to);
  };
  const Case cases[] = {
      {"to a file", [](const std::string& led_to) { test::WriteBytes(led_to, "a file outside"); }},
      {"to a read-only file",
       [](const std::string& led_to) {
         test::WriteBytes(led_to, "a file outside");
         test::SetReadOnly(led_to, true);
       }},
      {"to a directory", [](const std::string& led_to) { test::MakeDirectory(led_to); }},
      {"leading nowhere", [](const std::string&) {}},
  };
  const std::string bytes = Patterned(300000, 8);
  const std::string source = Write("lib.dll", bytes);
  const std::string outside = MakeDir("outside");
  const std::string fa = MakeDir("fa");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string led_to = outside + "/" + c.name;
    c.prepare(led_to);
    const std::string target = fa + "/" + c.name + ".dll";
    fs::create_symlink(led_to, target);

    ASSERT_TRUE(platform::CopyFileTo(source, target).ok());
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(target)));
    EXPECT_EQ(test::ReadBytes(target), bytes);
    if (fs::is_regular_file(led_to)) {
      EXPECT_EQ(test::ReadBytes(led_to), "a file outside");
    }
    if (fs::is_directory(led_to)) {
      EXPECT_TRUE(fs::is_empty(led_to));
    }
  }
  std::size_t outside_entries = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(outside)) ++outside_entries;
  EXPECT_EQ(outside_entries, 3u) << "the copy made something outside";
}

// A crash may leave the temporary file of a copy behind, even as a link planted there: the next
// copy never writes through it, and where it needs the temporary name (a file stands at the
// target) it replaces the stale one.
TEST_F(CopyOntoLinkTest, AStaleTemporaryFileIsNeverFollowed) {
  struct Case {
    const char* name;
    bool link;
    bool target_exists;
  };
  const Case cases[] = {
      {"a.dll", false, true},
      {"b.dll", true, true},
      {"c.dll", true, false},
  };
  const std::string bytes = Patterned(20000, 9);
  const std::string source = Write("lib.dll", bytes);
  const std::string outside = Write("outside.txt", "not to be written");
  const std::string fa = MakeDir("fa");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string target = fa + "/" + c.name;
    const std::string stale = platform::TemporaryPathBeside(target);
    if (c.link) {
      fs::create_symlink(outside, stale);
    } else {
      test::WriteBytes(stale, "half a copy");
    }
    if (c.target_exists) test::WriteBytes(target, "the earlier file");

    ASSERT_TRUE(platform::CopyFileTo(source, target).ok());
    EXPECT_EQ(test::ReadBytes(target), bytes);
    if (c.target_exists) {
      EXPECT_FALSE(test::Exists(stale));
    }
  }
  EXPECT_EQ(test::ReadBytes(outside), "not to be written");
}

}  // namespace
