// What the directory search and the current directory make of the entries and states that only
// POSIX systems have: dot names, FIFOs, sockets, links, mode bits, odd bytes in names, a
// current directory that was removed.
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "platform/attributes.h"
#include "platform/current_directory.h"
#include "platform/directory_search.h"
#include "platform/file_system.h"
#include "platform/path.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
namespace attributes = platform::attributes;
using platform::DirectorySearch;

std::map<std::string, unsigned> Entries(const std::string& directory,
                                        DirectorySearch::Detail detail = DirectorySearch::Detail::kAll) {
  std::map<std::string, unsigned> entries;
  auto search = DirectorySearch::Begin(directory + "/*.*", detail);
  EXPECT_TRUE(search.ok()) << search.code();
  if (!search) return entries;
  do {
    entries[search->Entry().name] = search->Entry().attributes;
  } while (search->Next().ok());
  return entries;
}

// /proc/self/fd lists this process's open descriptors. The iterator's own descriptor is counted
// alike in every call, so only the differences between counts matter.
std::size_t OpenDescriptors() {
  std::size_t count = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator("/proc/self/fd")) ++count;
  return count;
}

// Binding an AF_UNIX socket to a path creates a socket entry in the file system; the entry stays
// after close, which is all these tests need.
void MakeSocket(const std::string& path) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(fd, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // sun_path must hold the path and a terminating zero; the zeroed address supplies the zero,
  // which is why the size must be strictly less.
  ASSERT_LT(path.size(), sizeof address.sun_path);
  path.copy(address.sun_path, path.size());
  EXPECT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0) << path;
  ::close(fd);
}

// Effective user id 0 passes the read and search permission checks, so the tests that expect a
// refusal skip for it.
bool RootIgnoresModeBits() {
  return ::geteuid() == 0;
}

class DirectoryPosixTest : public test::TempDirTest {};

TEST_F(DirectoryPosixTest, AttributesFollowThePosixMeaning) {
  Write(".hidden", "h");
  MakeDir(".hidden-dir");
  Write("plain", "p");
  Write("read-only", "r");
  ::chmod(PathOf("read-only").c_str(), 0444);
  Write("unreadable", "u");
  ::chmod(PathOf("unreadable").c_str(), 0200);
  MakeDir("sub");
  ASSERT_EQ(::mkfifo(PathOf("fifo").c_str(), 0644), 0);
  MakeSocket(PathOf("socket"));
  // A link to a name that does not exist; the search reports it as kSystem.
  fs::create_symlink(PathOf("gone"), PathOf("dangling"));
  fs::create_symlink(PathOf("plain"), PathOf("link-to-file"));
  fs::create_symlink(PathOf("sub"), PathOf("link-to-dir"));
  fs::create_symlink("/dev/null", PathOf("link-to-device"));
  // A link to itself can never be resolved, and it is reported as kSystem like the dangling one.
  fs::create_symlink(PathOf("loop"), PathOf("loop"));

  // A leading dot gives kHidden, also for "." and "..". Directories, and links to them, give
  // kDirectory. FIFOs, sockets, a device reached through a link, and unresolvable links give
  // kSystem. A link to a file looks like that file.
  const std::map<std::string, unsigned> expected = {
      {".", attributes::kHidden | attributes::kDirectory},
      {"..", attributes::kHidden | attributes::kDirectory},
      {".hidden", attributes::kHidden},
      {".hidden-dir", attributes::kHidden | attributes::kDirectory},
      {"plain", attributes::kNormal},
      // The owner's write bit decides, also for root, who may write anything.
      {"read-only", attributes::kReadOnly},
      {"unreadable", attributes::kNormal},
      {"sub", attributes::kDirectory},
      {"fifo", attributes::kSystem},
      {"socket", attributes::kSystem},
      {"dangling", attributes::kSystem},
      {"link-to-file", attributes::kNormal},
      {"link-to-dir", attributes::kDirectory},
      {"link-to-device", attributes::kSystem},
      {"loop", attributes::kSystem},
  };
  EXPECT_EQ(Entries(Dir()), expected);
  // A search for the kinds alone tells everything but the read-only flag.
  auto kinds = expected;
  // The read-only bit is the one left out of a search for kinds, so that file reads as kNormal
  // there.
  kinds["read-only"] = attributes::kNormal;
  EXPECT_EQ(Entries(Dir(), DirectorySearch::Detail::kKind), kinds);
}

// AttributesOf follows a link for the kind of entry and marks the link itself, as Windows does, so
// that the store can refuse to work through one.
TEST_F(DirectoryPosixTest, AttributesOfMarksALinkItself) {
  Write("plain", "p");
  MakeDir("sub");
  fs::create_symlink(PathOf("plain"), PathOf("link-to-file"));
  fs::create_symlink(PathOf("sub"), PathOf("link-to-dir"));
  fs::create_symlink(PathOf("gone"), PathOf("dangling"));
  const std::map<std::string, unsigned> expected = {
      {"plain", attributes::kNormal},
      {"sub", attributes::kDirectory},
      {"link-to-file", attributes::kReparsePoint},
      {"link-to-dir", attributes::kDirectory | attributes::kReparsePoint},
      {"dangling", attributes::kSystem | attributes::kReparsePoint},
  };
  // AttributesOf takes the kind from a link's target and adds kReparsePoint for the link itself. A
  // dangling link has no target, so it gets kSystem with the mark.
  for (const auto& [name, flags] : expected) {
    const auto found = platform::AttributesOf(PathOf(name));
    ASSERT_TRUE(found.ok()) << name;
    EXPECT_EQ(*found, flags) << name;
  }
}

// The temporary file that a copy or a safe write cut off by a crash leaves beside its target.
TEST_F(DirectoryPosixTest, ALeftoverIsKnownByItsNameAndRemovedWithoutItsTarget) {
  // Write returns the full path of the file it created; that path serves as the target whose
  // leftovers are swept.
  const std::string target = Write("a.dll", "lib");
  Write(".a.dll.dorvane-tmp", "half");
  EXPECT_TRUE(platform::IsLeftoverName(".a.dll.dorvane-tmp"));
  // Each name lacks something a leftover needs: the leading dot, a non-empty name between the dot
  // and the suffix, or the whole suffix.
  for (const char* name :
       {"a.dll", ".dorvane-tmp", "..dorvane-tmp", "a.dll.dorvane-tmp", ".a.dll.dorvane-tm", "."})
    EXPECT_FALSE(platform::IsLeftoverName(name)) << name;
  ASSERT_TRUE(platform::RemoveLeftovers(target).ok());
  EXPECT_FALSE(test::Exists(PathOf(".a.dll.dorvane-tmp")));
  EXPECT_EQ(Read("a.dll"), "lib");
  // A sweep with nothing left to remove, and a sweep for a target in a missing directory, both
  // count as success.
  EXPECT_TRUE(platform::RemoveLeftovers(target).ok()) << "none left is no failure";
  EXPECT_TRUE(platform::RemoveLeftovers(PathOf("gone") + "/x").ok());
}

TEST_F(DirectoryPosixTest, NamesAreDeliveredByteForByte) {
  // Control characters, backslashes, a star and bytes that are not valid UTF-8 must all come back
  // unchanged; "star*" is listed even though "*" is a wildcard in the pattern.
  const std::string odd[] = {"new\nline",    "back\\slash", "latin \xe4\xf6\xfc", "\xff\xfe",
                             "tab\tand\rcr", "star*",       "lead-\x83\\"};
  for (const auto& name : odd) Write(name, "x");
  const auto entries = Entries(Dir());
  for (const auto& name : odd) EXPECT_EQ(entries.count(name), 1u) << name;
  // The two extra entries are "." and "..".
  EXPECT_EQ(entries.size(), std::size(odd) + 2);
}

TEST_F(DirectoryPosixTest, AnUnreadableDirectoryCannotBeSearched) {
  if (RootIgnoresModeBits())
    GTEST_SKIP() << "root reads every directory; run as another user to see the refusal";
  const std::string locked = MakeDir("locked");
  ::chmod(locked.c_str(), 0);
  const auto search = DirectorySearch::Begin(locked + "/*.*");
  ASSERT_FALSE(search.ok());
  EXPECT_EQ(search.code(), platform::kAccessDenied);
}

TEST_F(DirectoryPosixTest, TheSearchHoldsOneDescriptorForItsLifetimeOnly) {
  Write("a", "a");
  const std::size_t before = OpenDescriptors();
  {
    auto search = DirectorySearch::Begin(Dir() + "/*.*");
    ASSERT_TRUE(search.ok());
    // Exactly one more descriptor while the search lives, and after the move there is still one:
    // the move hands it over rather than duplicating it.
    EXPECT_EQ(OpenDescriptors(), before + 1);
    DirectorySearch moved = std::move(*search);
    EXPECT_EQ(OpenDescriptors(), before + 1);
    // Run to the end, and then dropped when the scope closes; the count afterwards must be back to
    // what it was before.
    while (moved.Next().ok()) {
    }
  }
  EXPECT_EQ(OpenDescriptors(), before);
  // A Begin that matches nothing must not keep a descriptor open.
  EXPECT_FALSE(DirectorySearch::Begin(Dir() + "/*.none").ok());
  EXPECT_EQ(OpenDescriptors(), before) << "a search that found nothing keeps nothing open";
}

// TempDirTest puts the current directory back.
class CurrentDirectoryPosixTest : public test::TempDirTest {};

TEST_F(CurrentDirectoryPosixTest, ALinkResolvesToTheDirectoryItself) {
  const std::string real = MakeDir("real");
  fs::create_symlink(real, PathOf("link"));
  const auto value = platform::ResolveDirectory(PathOf("link"));
  ASSERT_TRUE(value.ok());
  // The value is the directory the link points to, not the link's own path.
  EXPECT_EQ(*value, real);
}

TEST_F(CurrentDirectoryPosixTest, ARemovedCurrentDirectoryCannotBeReported) {
  const std::string doomed = MakeDir("doomed");
  ASSERT_TRUE(platform::ChangeDirectory(doomed).ok());
  // POSIX lets the current directory be removed while it is current; reporting it then fails with
  // kFileNotFound.
  fs::remove(doomed);
  const auto current = platform::CurrentDirectory();
  ASSERT_FALSE(current.ok());
  EXPECT_EQ(current.code(), platform::kFileNotFound);
  // A full path still resolves; the way back to the removed directory is simply not taken.
  const auto value = platform::ResolveDirectory(Dir());
  ASSERT_TRUE(value.ok());
  EXPECT_EQ(*value, Dir());
}

TEST_F(CurrentDirectoryPosixTest, ADirectoryWithoutSearchPermissionCannotBeEntered) {
  if (RootIgnoresModeBits())
    GTEST_SKIP() << "root enters every directory; run as another user to see the refusal";
  const std::string locked = MakeDir("locked");
  ::chmod(locked.c_str(), 0600);
  const auto changed = platform::ChangeDirectory(locked);
  ASSERT_FALSE(changed.ok());
  EXPECT_EQ(changed.code(), platform::kAccessDenied);
}

}  // namespace
