// The places a directory tree offers: the mount table's rules on both builds, and the system's own
// list where the program runs.
#include "platform/places.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/path_style.h"

namespace {

using platform::Place;
using platform::PlaceKind;
using platform::PlacesOfMountTable;

// Reduces each place to its directory alone, so a test can check which places are kept and in what
// order without spelling out their other fields.
std::vector<std::string> DirectoriesOf(const std::vector<Place>& places) {
  std::vector<std::string> directories;
  for (const auto& place : places) directories.push_back(place.directory);
  return directories;
}

// A desktop's table, as the kernel writes it: the kernel's views, the system's own trees and the
// snap images go; the root, the user's disks, sticks and shares stay, in the table's order.
TEST(PlacesOfMountTableTest, KeepsTheUsersFileSystemsAfterTheHomeFolder) {
  // "/mnt/games" appears twice here but only once in the expectation, at the position of its first
  // line. "\040" is the table's octal escape for a space and comes back decoded. "/boot/efi",
  // "/etc/hosts" and everything under "/run/user" are dropped, while "/run/media/anna/Backup" is
  // kept.
  const std::string table =
      "sysfs /sys sysfs rw,nosuid,nodev,noexec,relatime 0 0\n"
      "proc /proc proc rw,nosuid,nodev,noexec,relatime 0 0\n"
      "udev /dev devtmpfs rw,nosuid,relatime,size=8000000k 0 0\n"
      "devpts /dev/pts devpts rw,nosuid,noexec,relatime 0 0\n"
      "tmpfs /run tmpfs rw,nosuid,nodev,noexec,relatime 0 0\n"
      "/dev/nvme0n1p2 / ext4 rw,relatime 0 0\n"
      "securityfs /sys/kernel/security securityfs rw 0 0\n"
      "tmpfs /dev/shm tmpfs rw,nosuid,nodev 0 0\n"
      "cgroup2 /sys/fs/cgroup cgroup2 rw 0 0\n"
      "systemd-1 /proc/sys/fs/binfmt_misc autofs rw 0 0\n"
      "/dev/loop3 /snap/core22/1380 squashfs ro,nodev,relatime 0 0\n"
      "/dev/loop4 /var/lib/snapd/snap/firefox/4090 squashfs ro,nodev,relatime 0 0\n"
      "/dev/nvme0n1p1 /boot/efi vfat rw,relatime 0 0\n"
      "/dev/vda1 /etc/hosts ext4 rw,relatime 0 0\n"
      "/dev/sda1 /mnt/games ext4 rw,relatime 0 0\n"
      "tmpfs /run/user/1000 tmpfs rw,nosuid,nodev,relatime 0 0\n"
      "portal /run/user/1000/doc fuse.portal rw,nosuid,nodev 0 0\n"
      "/dev/sdb1 /media/anna/USB\\040STICK vfat rw,nosuid,nodev 0 0\n"
      "/dev/sdc1 /run/media/anna/Backup exfat rw,nosuid,nodev 0 0\n"
      "//nas/libs /home/anna/nas cifs rw,relatime 0 0\n"
      "/dev/sda1 /mnt/games ext4 rw,relatime 0 0\n";
  // The home folder is passed apart from the table and comes first in the result, ahead of every
  // line of the table, the root included.
  const auto places = PlacesOfMountTable("/home/anna", table);
  EXPECT_EQ(DirectoriesOf(places),
            (std::vector<std::string>{"/home/anna", "/", "/mnt/games", "/media/anna/USB STICK",
                                      "/run/media/anna/Backup", "/home/anna/nas"}));
  // Only the first place has the home kind; each place that comes from the table is a plain mount,
  // whatever its file system type.
  EXPECT_EQ(places.front().kind, PlaceKind::kHome);
  for (std::size_t i = 1; i < places.size(); ++i) EXPECT_EQ(places[i].kind, PlaceKind::kMount) << i;
}

// Each case isolates one rule of the parser, and the `what` text names the case when it fails.
TEST(PlacesOfMountTableTest, ReadsOddLinesAndEscapesWithoutLosingAPlace) {
  const struct {
    const char* what;
    std::string home;
    std::string table;
    std::vector<std::string> directories;
  } cases[] = {
      {"an empty table", "/home/u", "", {"/home/u"}},
      {"no home folder", "", "/dev/sda1 /data ext4 rw 0 0\n", {"/data"}},
      {"a home folder that is a mount of its own", "/home/u", "/dev/sda3 /home/u ext4 rw 0 0\n", {"/home/u"}},
      {"no line end at the end, tabs", "/h", "/dev/sda1\t/data\text4\trw\t0\t0", {"/h", "/data"}},
      {"a short or blank line", "/h", "garbage\n\n   \n/dev/sda1 /data ext4 rw 0 0\n", {"/h", "/data"}},
      {"a mount point that is no absolute path", "/h", "none none tmpfs rw 0 0\n", {"/h"}},
      {"a tab, a backslash and an escape cut off",
       "/h",
       "/dev/sdb1 /mnt/a\\011b\\134c vfat rw 0 0\n/dev/sdb2 /mnt/d\\04 vfat rw 0 0\n",
       {"/h", "/mnt/a\tb\\c", "/mnt/d\\04"}},
      {"a name that only begins like a system tree",
       "/h",
       "/dev/sdb1 /devices ext4 rw 0 0\n/dev/sdb2 /runner ext4 rw 0 0\n/dev/sdb3 /run/media ext4 rw 0 0\n",
       {"/h", "/devices", "/runner"}},
  };
  // Only the directories are compared; each case's `what` text is printed beside a mismatch.
  for (const auto& c : cases) {
    EXPECT_EQ(DirectoriesOf(PlacesOfMountTable(c.home, c.table)), c.directories) << c.what;
  }
}

// Both an unknown drive type and a drive with no root fall back to the generic drive kind; the
// five known types each map to their own kind.
TEST(PlaceKindTest, EachDriveTypeOfWindowsHasItsKind) {
  using namespace platform::drive_types;
  EXPECT_EQ(platform::PlaceKindOfDriveType(kFixed), PlaceKind::kFixed);
  EXPECT_EQ(platform::PlaceKindOfDriveType(kRemovable), PlaceKind::kRemovable);
  EXPECT_EQ(platform::PlaceKindOfDriveType(kRemote), PlaceKind::kNetwork);
  EXPECT_EQ(platform::PlaceKindOfDriveType(kCdRom), PlaceKind::kCdRom);
  EXPECT_EQ(platform::PlaceKindOfDriveType(kRamDisk), PlaceKind::kRamDisk);
  EXPECT_EQ(platform::PlaceKindOfDriveType(kUnknown), PlaceKind::kDrive);
  EXPECT_EQ(platform::PlaceKindOfDriveType(kNoRoot), PlaceKind::kDrive);
}

// Under Wine the prefix has C: and Z: (the machine's root), and the test's own drive (R: and on);
// on Linux the home folder comes first and the root is there.
TEST(PlacesTest, TheSystemsListHoldsItsDrivesOrItsHomeAndRoot) {
  // Unlike the tests above, this reads the real system where the test runs, so every check below
  // is a property rather than an exact list.
  const auto places = platform::Places();
  ASSERT_FALSE(places.empty());
  const auto directories = DirectoriesOf(places);
  const auto has = [&](const std::string& directory) {
    return std::find(directories.begin(), directories.end(), directory) != directories.end();
  };
  // On POSIX the check stops here: the home folder comes first, the root is present, and nothing
  // lies under "/proc" or "/sys". The Windows checks below are never reached.
  if (platform::NativePathStyle() == platform::PathStyle::kPosix) {
    EXPECT_EQ(places.front().kind, PlaceKind::kHome);
    EXPECT_TRUE(has("/"));
    for (const auto& directory : directories) {
      EXPECT_FALSE(directory.starts_with("/proc") || directory.starts_with("/sys")) << directory;
    }
    return;
  }
  // Windows drives come back sorted by their directory, and each one is a bare drive root of three
  // characters, such as "C:\".
  EXPECT_TRUE(std::is_sorted(directories.begin(), directories.end()));
  for (const auto& place : places) {
    EXPECT_EQ(place.directory.size(), 3u) << place.directory;
    EXPECT_EQ(place.directory.substr(1), ":\\") << place.directory;
  }
  // An ASSERT rather than an EXPECT: if "C:\" were missing, `find_if` would return the end
  // iterator and the next line would dereference it.
  ASSERT_TRUE(has("C:\\"));
  EXPECT_EQ(
      std::find_if(places.begin(), places.end(), [](const Place& p) { return p.directory == "C:\\"; })->kind,
      PlaceKind::kFixed);
  EXPECT_TRUE(has("Z:\\"));
  // The extra drive is checked only when the variable is set and not empty; its value is a bare
  // drive such as "R:", so a backslash is appended to form the root.
  if (const char* drive = std::getenv("DORVANE_TEST_DRIVE"); drive != nullptr && *drive != '\0') {
    EXPECT_TRUE(has(std::string(drive) + "\\")) << drive;
  }
}

}  // namespace
