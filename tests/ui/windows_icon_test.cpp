// The Windows program's icon is kept in the tree (ui/win32/dorvane.ico), since its cross-compiled
// build cannot run the icon tool: it must be what the tool writes from the program icon's picture.
#include "ui/icon_files.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "ui/pictures.h"

namespace {

TEST(WindowsIconTest, TheIconInTheTreeIsWhatTheIconToolWritesFromThePicture) {
  std::ifstream in(DORVANE_WINDOWS_ICON, std::ios::binary);
  ASSERT_TRUE(in) << DORVANE_WINDOWS_ICON << " cannot be read";
  const std::string kept{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  EXPECT_TRUE(kept == WindowsIconFile(ProgramIconPicture()))
      << "ui/win32/dorvane.ico is not the program icon's picture; build/linux/ui/dorvane_icon_tool "
         "ui/win32/dorvane.ico writes it anew";
}

}  // namespace
