// The listing's filter over the entries that only POSIX systems have, and names that no Windows
// file can carry, on their way from the listing to the copy.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "source/source_listing.h"
#include "store/lib_store.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using Paths = std::vector<std::string>;

// The directory iterator holds a descriptor of its own during each count, equally every time, so
// two counts still compare.
std::size_t OpenDescriptors() {
  std::size_t count = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator("/proc/self/fd")) ++count;
  return count;
}

// The listing order is not fixed, so lists are compared after sorting.
Paths Sorted(Paths paths) {
  std::sort(paths.begin(), paths.end());
  return paths;
}

// Each test lists a fresh lib directory inside the temporary directory.
class SourceListingPosixTest : public test::TempDirTest {
 protected:
  void SetUp() override {
    test::TempDirTest::SetUp();
    lib_ = MakeDir("lib");
  }
  std::string Lib(const std::string& name) const { return lib_ + "/" + name; }
  std::string LibFile(const std::string& name, const std::string& bytes) const {
    test::WriteBytes(Lib(name), bytes);
    return Lib(name);
  }
  // Returns the lines that ListSourceFiles put into a fresh TStringVector.
  Paths List() const {
    TStringVector list;
    ListSourceFiles(lib_, list);
    return list.Lines();
  }

  std::string lib_;
};

// Dot files, FIFOs, dangling links and links to directories or devices are left out. Regular files
// are kept whatever their permissions, and a link to a regular file is listed under the link's own
// path.
TEST_F(SourceListingPosixTest, OnlyFilesThatAreNeitherHiddenNorSystemAreListed) {
  LibFile(".hidden", "h");
  ASSERT_EQ(::mkfifo(Lib("fifo").c_str(), 0644), 0);
  fs::create_symlink(Lib("gone"), Lib("dangling"));
  test::MakeDirectory(Lib("sub"));
  fs::create_symlink(Lib("sub"), Lib("link-to-dir"));
  fs::create_symlink("/dev/null", Lib("link-to-device"));
  const std::string read_only = LibFile("read-only.dll", "r");
  ::chmod(read_only.c_str(), 0444);
  const std::string unreadable = LibFile("unreadable.dll", "u");
  ::chmod(unreadable.c_str(), 0200);
  const std::string plain = LibFile("plain.dll", "p");
  fs::create_symlink(plain, Lib("link-to-file"));

  EXPECT_EQ(Sorted(List()), Sorted({read_only, unreadable, plain, Lib("link-to-file")}));
}

// Names with an LF, a backslash, bytes outside UTF-8, glob characters, or a leading space or dash
// must be listed, copied and uninstalled byte for byte.
TEST_F(SourceListingPosixTest, OddNamesReachTheCopyUnaltered) {
  const std::string odd[] = {"new\nline.dll", "back\\slash.dll", "latin \xe4\xf6\xfc.dll", "\xff\xfe",
                             "lead-\x83\\",   "star*?.dll",      " leading space",         "-dash"};
  Paths expected;
  for (const auto& name : odd) expected.push_back(LibFile(name, "bytes of " + name));
  const Paths listed = List();
  ASSERT_EQ(Sorted(listed), Sorted(expected));

  const std::string fa = MakeDir("fa");
  TLibStore store;
  store.AddLib(fa, listed);
  for (const auto& name : odd) {
    EXPECT_EQ(test::ReadBytes(fa + "/" + name), "bytes of " + name) << name;
  }
  // A name with an LF stays one line of the manifest, so the uninstall finds every file again.
  store.UninstallLibs(fa);
  for (const auto& name : odd) EXPECT_FALSE(test::Exists(fa + "/" + name)) << name;
}

// An unreadable directory yields an empty list rather than an exception; root is skipped because
// mode 0300 does not stop it.
TEST_F(SourceListingPosixTest, AnUnreadableDirectoryGivesAnEmptyList) {
  if (::geteuid() == 0) GTEST_SKIP() << "root reads every directory; run as another user to see the refusal";
  LibFile("a.dll", "a");
  ::chmod(lib_.c_str(), 0300);
  EXPECT_EQ(List(), Paths{});
}

// The descriptor count must be back to its earlier value after a listing that found files, one
// that found none, and one whose target threw.
TEST_F(SourceListingPosixTest, NoSearchOutlivesTheListing) {
  // A target whose Add always throws, so the listing ends at its first file.
  class Refusing : public TStrings {
   public:
    void Clear() override {}
    void Add(const std::string&) override { throw std::runtime_error("no room"); }
  };
  LibFile("a.dll", "a");
  const std::size_t before = OpenDescriptors();
  List();
  EXPECT_EQ(OpenDescriptors(), before) << "after a listing that found files";
  test::MakeDirectory(Lib("only-dirs"));
  TStringVector empty;
  ListSourceFiles(Lib("only-dirs"), empty);
  EXPECT_EQ(OpenDescriptors(), before) << "after a listing that found none";
  Refusing refusing;
  EXPECT_THROW(ListSourceFiles(lib_, refusing), std::runtime_error);
  EXPECT_EQ(OpenDescriptors(), before) << "after a target that refused a line";
}

}  // namespace
