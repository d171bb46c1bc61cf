/*
 * Builds the demonstration start directory under a given root with std::filesystem alone, and
 * every failure surfaces as an exception. The constructor first works out the FA and "libs" paths,
 * creates the folders, and then fills them according to the chosen Files. Put writes each file.
 * Lib builds paths below "libs". RememberFa writes the settings file into the root.
 */
#include "tests/support/lib_folders.h"

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <ios>

namespace fs = std::filesystem;

namespace test {

namespace {

// Truncates any existing file and writes the bytes as they are. A failed open or write becomes a
// filesystem_error, so callers never have to check a result.
void Put(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
  if (!out) throw fs::filesystem_error("cannot write", path, std::make_error_code(std::errc::io_error));
}

// kBesideTheLibs breaks out of the switch, so it ends up at ROOT/fa together with any value the
// switch does not name.
fs::path FaBelow(const fs::path& root, LibFolders::FaPlace place) {
  switch (place) {
    case LibFolders::FaPlace::kBesideTheLibs:
      break;
    case LibFolders::FaPlace::kInAWinePrefix:
      return root / ".wine" / "drive_c" / "Games" / "FA";
  }
  return root / "fa";
}

}  // namespace

LibFolders::LibFolders(const std::string& root, FaPlace fa_place, Files files)
    : root_(root), fa_(FaBelow(root, fa_place).string()), libs_((fs::path(root) / "libs").string()) {
  fs::create_directories(fa_);
  for (const char* lib : {"desert", "forest"}) fs::create_directories(Lib(lib));
  // kFew stops here, so the FA directory stays empty and there is no "winter".
  if (files == Files::kFew) {
    Put(Lib("desert", "a.dll"), "a");
    Put(Lib("desert", "b.txt"), "b");
    Put(Lib("forest", "c.dll"), "c");
    return;
  }
  for (const char* folder : {"maps", "saves", "sounds"}) fs::create_directories(fs::path(fa_) / folder);
  Put(fs::path(fa_) / "fa.exe", "fa");
  Put(fs::path(fa_) / "units.dat", "units");
  fs::create_directories(Lib("winter"));
  // Each file holds its own name as its bytes, for example "dunes.tex" holds "dunes.tex".
  for (const char* file : {"desert.dll", "dunes.tex", "oasis.tex", "readme.txt", "sandstorm.wav"})
    Put(Lib("desert", file), file);
  if (fa_place == FaPlace::kInAWinePrefix) {
    // make_preferred turns the "/" in ".local/share/Steam" into the native separator before it is
    // joined to the root.
    for (const char* folder : {".cache", ".config", ".local/share/Steam", ".wine/drive_c/windows"})
      fs::create_directories(fs::path(root) / fs::path(folder).make_preferred());
  }
}

std::string LibFolders::Lib(const std::string& folder, const std::string& file) const {
  const fs::path lib = fs::path(libs_) / folder;
  // An empty file name gives the lib folder itself, for example Lib("forest") is ROOT/libs/forest.
  return (file.empty() ? lib : lib / file).string();
}

void LibFolders::RememberFa() const {
  // The FA path is followed by CRLF, whatever the system.
  Put(fs::path(root_) / "dorvane.ini", fa_ + "\r\n");
}

}  // namespace test
