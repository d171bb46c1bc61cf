// The desktop program started with Qt's own options on its command line, as any Qt program takes
// them: the application of this process is made as the program's main() makes it, from such a
// command line, so that it runs in a process of its own.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QStyle>
#include <memory>

#include "tests/support/temp_dir.h"
#include "tests/ui/qt/qt_test_support.h"

namespace {

class QtOptionsTest : public test::TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    std::filesystem::current_path(Dir());
  }
};

// Qt takes -style and -reverse; what it does not know is left, and the program does not look at
// it: it starts and ends as without.
TEST_F(QtOptionsTest, StyleAndReverseTakeEffectAndWhatQtLeavesIsIgnored) {
  const test::QtRun run = test::RunDesktopProgram(PathOf("dorvane"), [&](TQtHost&, TQtMainWindow& window) {
    EXPECT_EQ(QApplication::style()->name(), QStringLiteral("fusion"));
    EXPECT_EQ(QGuiApplication::layoutDirection(), Qt::RightToLeft);
    EXPECT_EQ(window.layoutDirection(), Qt::RightToLeft);
    EXPECT_EQ(window.Widget(TControlId::kButton2).style()->name(), QStringLiteral("fusion"));
    EXPECT_EQ(QApplication::arguments().mid(1), (QStringList{"--no-such-option", "stray"}));
    static_cast<QPushButton&>(window.Widget(TControlId::kButton3)).click();
  });
  EXPECT_TRUE(run.window_became_active);
  EXPECT_TRUE(run.ended_by_itself);
  EXPECT_EQ(run.exit_code, 0);
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // Listing the tests needs no display.
  if (GTEST_FLAG_GET(list_tests)) return RUN_ALL_TESTS();
  // A user's command line: two of Qt's options, one it does not know and a stray word.
  static char style[] = "-style", fusion[] = "Fusion", reverse[] = "-reverse", unknown[] = "--no-such-option",
              stray[] = "stray";
  static char* qt_argv[] = {argv[0], style, fusion, reverse, unknown, stray, nullptr};
  static int qt_argc = 6;
  int result = 0;
  {
    const auto application = MakeQtApplication(qt_argc, qt_argv);
    result = RUN_ALL_TESTS();
  }
  return result;
}
