#pragma once

#include <string>

namespace test {

// The demonstration start directory that the window's tests and the README's pictures share: an
// FA directory and, beside it, the folder "libs" with the lib folders "desert" and "forest".
// Built with the standard library alone and failing by exception, so that the picture helpers,
// which are no tests, build it too.
class LibFolders {
 public:
  // Where the FA directory lies below the root.
  enum class FaPlace {
    kBesideTheLibs,  // ROOT/fa
    kInAWinePrefix,  // ROOT/.wine/drive_c/Games/FA, the root standing for a home directory
  };
  // What the folders hold.
  enum class Files {
    // An empty FA directory; "desert" holds a.dll and b.txt, "forest" c.dll, each file its own
    // letter: few enough for a test to name every one.
    kFew,
    // As a player meets them, for a picture: FA's own files and folders, five files in "desert"
    // and a third lib, "winter"; in a Wine prefix, the home directory's other dot folders too.
    kShowcase,
  };

  explicit LibFolders(const std::string& root, FaPlace fa_place = FaPlace::kBesideTheLibs,
                      Files files = Files::kFew);

  const std::string& Root() const { return root_; }
  const std::string& Fa() const { return fa_; }
  const std::string& Libs() const { return libs_; }
  // A lib folder, or a file in it.
  std::string Lib(const std::string& folder, const std::string& file = {}) const;

  // The settings file in the root, which the program started there reads: it remembers the FA
  // directory.
  void RememberFa() const;

 private:
  std::string root_;
  std::string fa_;
  std::string libs_;
};

}  // namespace test
