// The desktop program on Qt's offscreen platform: its window, keyboard, trees, list, error boxes
// and lifecycle, each run from its start to its end in a temporary start directory.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <algorithm>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/support/lib_folders.h"
#include "tests/support/temp_dir.h"
#include "tests/ui/qt/qt_test_support.h"
#include "ui/qt/directory_tree_view.h"
#include "ui/qt/list_box_view.h"
#include "ui/qt/pictures.h"
#include "ui/qt/row_view.h"

namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

// Fixture for every test that runs the whole program: each gets its own temporary directory
// holding the fa and libs folders, works from it as the current directory and keeps the two folder
// paths for comparisons; the settings file and the program path are taken from the same directory.
class DesktopProgramTest : public test::TempDirTest {
 protected:
  // The start directory is the temporary directory itself, so that the source tree starts with
  // "fa" and "libs" among its subdirectories.
  void SetUp() override {
    // Must run first, since Dir() and the folders below depend on the temporary directory that the
    // base class sets up.
    TempDirTest::SetUp();
    // The tests below rely on libs holding desert with a.dll and b.txt, and forest with c.dll.
    const test::LibFolders folders(Dir());
    fa_ = folders.Fa();
    libs_ = folders.Libs();
    // The working directory changes last, after the folders exist, so the program started later
    // reads Dir() as its start directory.
    fs::current_path(Dir());
  }

  // Joins the lib folder and an optional file with the separator; Lib("desert", "a.dll") gives
  // libs_, separator, "desert", separator, "a.dll", while an empty file gives the folder path with
  // no trailing separator.
  std::string Lib(const std::string& folder, const std::string& file = {}) const {
    return libs_ + test::Sep() + folder + (file.empty() ? "" : test::Sep() + file);
  }
  std::string Fa(const std::string& name) const { return fa_ + test::Sep() + name; }
  std::string Settings() const { return PathOf("dorvane.ini"); }
  // The remembered fa directory as one CRLF-ended line, the same form that "Exit" writes back (see
  // the Exit test's last check).
  void RememberFa() { test::WriteBytes(Settings(), fa_ + "\r\n"); }

  // Every run is expected to activate the window; EXPECT rather than ASSERT lets the caller go on
  // to check the exit code and how the run ended.
  test::QtRun Run(const test::QtScript& script) {
    const test::QtRun run = test::RunDesktopProgram(PathOf("dorvane"), script);
    EXPECT_TRUE(run.window_became_active);
    return run;
  }

  // An unchecked static_cast: the id must name a directory tree widget, as kDirectoryListBox1 and
  // kDirectoryListBox2 do.
  static TDirectoryTreeView& Tree(TQtMainWindow& window, TControlId id) {
    return static_cast<TDirectoryTreeView&>(window.Widget(id));
  }
  static TDirectoryTreeView& SourceTree(TQtMainWindow& window) {
    return Tree(window, TControlId::kDirectoryListBox1);
  }
  static TDirectoryTreeView& FaTree(TQtMainWindow& window) {
    return Tree(window, TControlId::kDirectoryListBox2);
  }
  static TListBoxView& List(TQtMainWindow& window) {
    return static_cast<TListBoxView&>(window.Widget(TControlId::kListBox1));
  }

  // Takes the lines by value and sorts that copy; it is used where the order of the listed files
  // is not fixed by the test.
  static Lines Sorted(Lines lines) {
    std::sort(lines.begin(), lines.end());
    return lines;
  }
  // Reads the lines from the list's model rather than from the drawn rows, so the result holds the
  // stored bytes, even for names that are not UTF-8.
  static Lines Listed(TQtMainWindow& window) {
    const TListBox& list = List(window).Model();
    Lines lines;
    for (std::size_t i = 0; i < list.Count(); ++i) lines.push_back(list.Line(i));
    return lines;
  }

  // The user opens libs and then the lib folder in the source tree.
  void OpenLib(TQtMainWindow& window, const std::string& folder) {
    // Two openings are needed: opening libs shows its lib folders in the tree, and opening the
    // folder rebuilds the file list.
    test::OpenEntry(SourceTree(window), "libs");
    test::OpenEntry(SourceTree(window), folder);
  }

  // Full paths from LibFolders, compared against tree directories and used to build expected file
  // and manifest paths.
  std::string fa_;
  std::string libs_;
};

// --- The window and its controls ------------------------------------------------------------

TEST_F(DesktopProgramTest, TheWindowIsFixedCentredAndCarriesTheCaptionAndCloseBoxOnly) {
  // The script runs inside the program's own event loop; closing the window ends it, and the exit
  // code is checked after Run returns.
  const auto run = Run([&](TQtHost&, TQtMainWindow& window) {
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Zanth's Dorvane beta1"));
    EXPECT_EQ(window.size(), QSize(543, 430));
    // Equal minimum and maximum sizes keep the window from being resized.
    EXPECT_EQ(window.minimumSize(), window.maximumSize());
    // What the window system is asked for: a title and the close box, and no system menu button
    // or icon, which a window manager that reads the hints would show.
    const Qt::WindowFlags flags = window.windowHandle()->flags();
    EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
    EXPECT_TRUE(flags & Qt::WindowTitleHint);
    // A single mask: any one of these hints being set fails the check.
    EXPECT_FALSE(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint |
                          Qt::WindowSystemMenuHint | Qt::WindowContextHelpButtonHint));
    // The window fills its own background in the button colour of the palette.
    EXPECT_EQ(window.backgroundRole(), QPalette::Button);
    EXPECT_TRUE(window.autoFillBackground());
    EXPECT_FALSE(window.isMaximized() || window.isMinimized());
    // Centred with its frame, which the offscreen platform makes 2 pixels wide.
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const QSize outer = window.frameGeometry().size();
    // A frame wider than the client area shows that the frame, and not the client size, goes into
    // the centring.
    ASSERT_GT(outer.width(), 543);
    const TPoint centred = CenteredPosition(screen.width(), screen.height(), outer.width(), outer.height());
    // Offset by the screen's top-left, so the check also holds for a screen that does not start at
    // the origin.
    EXPECT_EQ(window.frameGeometry().topLeft(), screen.topLeft() + QPoint(centred.left, centred.top));
    const QIcon icon = QGuiApplication::windowIcon();
    EXPECT_TRUE(icon.availableSizes().contains(QSize(32, 32)));
    window.close();
  });
  EXPECT_EQ(run.exit_code, 0);
}

// Walks the kControls table, so every row there, whatever its kind, has its name, place, text and
// font checked against the live widget.
TEST_F(DesktopProgramTest, EveryControlStandsAtItsPlaceWithItsTextAndFont) {
  Run([&](TQtHost&, TQtMainWindow& window) {
    for (const TControlRow& row : kControls) {
      SCOPED_TRACE(row.name);
      QWidget& widget = window.Widget(row.id);
      EXPECT_EQ(widget.objectName(), QString::fromLatin1(row.name));
      EXPECT_TRUE(widget.isVisible());
      const QRect table(row.bounds.left, row.bounds.top, row.bounds.width, row.bounds.height);
      const QFontInfo font(widget.font());
      switch (row.kind) {
        case TControlKind::kLabel: {
          auto* label = qobject_cast<QLabel*>(&widget);
          ASSERT_NE(label, nullptr);
          EXPECT_EQ(label->text(), QString::fromUtf8(row.text));
          // A label's size follows its text, in whichever font stands in for the design font;
          // a wider substitute is made smaller so as not to run into the tree beside it.
          EXPECT_EQ(label->pos(), table.topLeft());
          // The size is the label's own size hint, not the table size; the table only bounds its
          // width.
          EXPECT_EQ(label->size(), label->sizeHint());
          EXPECT_LE(label->width(), table.width());
          EXPECT_LE(font.pixelSize(), 13);
          EXPECT_GE(font.pixelSize(), 11);
          // Labels never take focus, which keeps them out of the tab order tested further down.
          EXPECT_EQ(widget.focusPolicy(), Qt::NoFocus);
          break;
        }
        case TControlKind::kButton: {
          auto* button = qobject_cast<QPushButton*>(&widget);
          ASSERT_NE(button, nullptr);
          EXPECT_EQ(button->text(), QString::fromUtf8(row.text));
          EXPECT_EQ(button->geometry(), table);
          // With no default or auto-default button, Return and Space reach only the focused
          // control and press no other button.
          EXPECT_FALSE(button->isDefault() || button->autoDefault());
          EXPECT_EQ(font.pixelSize(), 11);
          break;
        }
        case TControlKind::kDirectoryTree:
        case TControlKind::kListBox: {
          // Both trees and the list derive from TRowView, so one cast covers both kinds for the
          // shared row and scroll checks.
          auto& rows = static_cast<TRowView&>(widget);
          EXPECT_EQ(rows.geometry(), table);
          EXPECT_EQ(rows.RowHeight(), row.row_height);
          EXPECT_EQ(rows.horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
          EXPECT_EQ(rows.verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
          EXPECT_EQ(font.pixelSize(), 11);
          break;
        }
      }
      const QString face = QString::fromLatin1(FontOf(row.font).face);
      // The face is compared only when it is installed; otherwise any substitute font is accepted,
      // within the pixel sizes checked above.
      if (QFontDatabase::hasFamily(face)) {
        EXPECT_EQ(font.family(), face);
      }
    }
    window.close();
  });
}

// Builds the program and window directly, without Run, so the window can be made for 120 pixels
// per inch instead of the default.
TEST_F(DesktopProgramTest, AtAnotherResolutionFontsAndLayoutScaleTogether) {
  // Built for 120 pixels per inch on the offscreen screen: the fonts grow to 14 and 16 pixels,
  // and every place and size by the text height the window font measures there.
  TQtHost host;
  TProgram program(host, PathOf("dorvane"));
  TQtMainWindow window(program, 120);
  const int text_height = QFontMetrics(window.font()).height();
  // A text height above 13 shows that the fonts really grew, so the scaled layout below is not
  // simply the design layout.
  ASSERT_GT(text_height, 13);
  // The expected places come from the same ScaledLayout the window uses, fed with the text height
  // the window font measures here.
  const TWindowLayout scaled = ScaledLayout(text_height);
  EXPECT_EQ(QFontInfo(window.font()).pixelSize(), 14);
  // The label font at 16, or smaller where a substitute would not fit the scaled label.
  EXPECT_LE(QFontInfo(window.Widget(TControlId::kLabel2).font()).pixelSize(), 16);
  EXPECT_LE(window.Widget(TControlId::kLabel2).width(), scaled.BoundsOf(TControlId::kLabel2).width);
  EXPECT_EQ(window.size(), QSize(scaled.client_width, scaled.client_height));
  const TRect& list = scaled.BoundsOf(TControlId::kListBox1);
  EXPECT_EQ(window.Widget(TControlId::kListBox1).geometry(),
            QRect(list.left, list.top, list.width, list.height));
  // Row heights are stored by control, indexed with the control id cast to a size_t.
  EXPECT_EQ(static_cast<TRowView&>(window.Widget(TControlId::kDirectoryListBox1)).RowHeight(),
            scaled.row_heights[static_cast<std::size_t>(TControlId::kDirectoryListBox1)]);
}

// A plain test with no fixture: the pictures are built without starting the program.
TEST(PicturesTest, FolderPicturesAndIconHaveTheirSizesAndTheIconKeepsToSixteenColours) {
  for (const auto picture :
       {TFolderPicture::kOpenFolder, TFolderPicture::kCurrentFolder, TFolderPicture::kClosedFolder}) {
    EXPECT_EQ(FolderPicture(picture).size(), QSize(16, 15));
  }
  // The open folder must differ from both others; the current and closed folders are not compared
  // with each other.
  EXPECT_NE(FolderPicture(TFolderPicture::kOpenFolder), FolderPicture(TFolderPicture::kCurrentFolder));
  EXPECT_NE(FolderPicture(TFolderPicture::kOpenFolder), FolderPicture(TFolderPicture::kClosedFolder));
  const QImage icon = ProgramIcon();
  EXPECT_EQ(icon.size(), QSize(32, 32));
  // Collects the distinct colours by a linear search; with 32 by 32 pixels that is at most 1024
  // looks per colour.
  std::vector<QRgb> colours;
  for (int y = 0; y < icon.height(); ++y) {
    for (int x = 0; x < icon.width(); ++x) {
      const QRgb pixel = icon.pixel(x, y);
      if (std::find(colours.begin(), colours.end(), pixel) == colours.end()) colours.push_back(pixel);
    }
  }
  // Sixteen palette colours plus the transparent pixel value.
  EXPECT_LE(colours.size(), 16u + 1u);  // and transparency
}

// --- Keyboard -------------------------------------------------------------------------------

TEST_F(DesktopProgramTest, TheFocusStartsOnChangeToNewLibAndTabWalksTheTabOrder) {
  const auto run = Run([&](TQtHost&, TQtMainWindow& window) {
    // "change to new lib" holds the focus as soon as the window is up.
    EXPECT_EQ(test::FocusName(), "Button2");
    // The list ends on Button2 again, which proves that Tab wraps from the last control to the
    // first.
    const QStringList forwards = {"Button3",  "Button4", "DirectoryListBox1", "Button5", "DirectoryListBox2",
                                  "ListBox1", "Button2"};
    for (const QString& next : forwards) {
      test::PressKey(window, Qt::Key_Tab);
      EXPECT_EQ(test::FocusName(), next);
    }
    // Starts one before the end because the focus is already on Button2; Shift+Tab then goes
    // ListBox1, DirectoryListBox2, and so on, back to Button3 at forwards[0].
    for (auto previous = forwards.rbegin() + 1; previous != forwards.rend(); ++previous) {
      test::PressKey(window, Qt::Key_Tab, Qt::ShiftModifier);
      EXPECT_EQ(test::FocusName(), *previous);
    }
    // Escape does nothing: no handler runs, the window stays.
    test::PressKey(window, Qt::Key_Escape);
    EXPECT_TRUE(window.isVisible());
    // Escape left the focus where the backward walk ended, on Button3.
    EXPECT_EQ(test::FocusName(), "Button3");
    window.close();
  });
  EXPECT_TRUE(run.ended_by_itself);
}

TEST_F(DesktopProgramTest, ArrowKeysOnAButtonMoveTheFocusAlongTheTabOrder) {
  // Each case sets the focus on one button by name, presses one arrow and names where the focus
  // must land.
  const struct {
    const char* from;
    Qt::Key key;
    const char* to;
  } cases[] = {
      {"Button2", Qt::Key_Right, "Button3"},          {"Button2", Qt::Key_Down, "Button3"},
      {"Button3", Qt::Key_Left, "Button2"},           {"Button3", Qt::Key_Up, "Button2"},
      {"Button4", Qt::Key_Down, "DirectoryListBox1"}, {"Button5", Qt::Key_Up, "DirectoryListBox1"},
      {"Button2", Qt::Key_Left, "ListBox1"},  // the order wraps round
  };
  Run([&](TQtHost&, TQtMainWindow& window) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.from) + " key " + std::to_string(c.key));
      // The object names come from kControls, which the control test above checks one by one.
      window.findChild<QWidget*>(QString::fromLatin1(c.from))->setFocus(Qt::OtherFocusReason);
      test::PressKey(window, c.key);
      EXPECT_EQ(test::FocusName(), c.to);
    }
    // In a tree the arrows move the selection, not the focus.
    SourceTree(window).setFocus(Qt::OtherFocusReason);
    // The index before the key press; Down must move the selection by exactly one.
    const std::size_t selected = SourceTree(window).Model().Selected();
    test::PressKey(window, Qt::Key_Down);
    EXPECT_EQ(test::FocusName(), "DirectoryListBox1");
    EXPECT_EQ(SourceTree(window).Model().Selected(), selected + 1);
    window.close();
  });
}

struct PressCase {
  const char* name;
  Qt::Key key;
};
// Lets googletest print a case by its name in failure messages.
void PrintTo(const PressCase& c, std::ostream* os) {
  *os << c.name;
}

class PressAtStartTest : public DesktopProgramTest, public ::testing::WithParamInterface<PressCase> {};

TEST_P(PressAtStartTest, RunsTheChangeToTheNewLibAtOnce) {
  // Installed before: old.dll, recorded in the manifest. The source list is empty right after
  // the start, so the change uninstalls and then installs nothing.
  RememberFa();
  test::WriteBytes(Fa("old.dll"), "old");
  // The manifest lists each installed file by its full path, one CRLF-ended line each.
  test::WriteBytes(Fa("dorvane.dat"), Fa("old.dll") + "\r\n");
  Run([&](TQtHost&, TQtMainWindow& window) {
    // The key goes to the focused Button2, the control that holds the focus at start.
    test::PressKey(window, GetParam().key);
    EXPECT_FALSE(test::Exists(Fa("old.dll")));
    // The manifest is rewritten empty, since the change installed no files.
    EXPECT_EQ(test::ReadBytes(Fa("dorvane.dat")), "");
    window.close();
  });
}

// The name generator makes the test names end in /Enter and /Space.
INSTANTIATE_TEST_SUITE_P(Keys, PressAtStartTest,
                         ::testing::Values(PressCase{"Enter", Qt::Key_Return},
                                           PressCase{"Space", Qt::Key_Space}),
                         [](const auto& info) { return std::string(info.param.name); });

// --- Directory trees and the list -------------------------------------------------------------

TEST_F(DesktopProgramTest, EnterInATreeOpensTheSelectedEntryAndPressesNoButton) {
  RememberFa();
  Run([&](TQtHost&, TQtMainWindow& window) {
    TDirectoryTreeView& tree = SourceTree(window);
    ASSERT_EQ(test::FocusName(), "Button2");
    // Three Tabs from Button2 pass Button3 and Button4 to reach the source tree, following the tab
    // order tested above.
    test::PressKey(window, Qt::Key_Tab);
    test::PressKey(window, Qt::Key_Tab);
    test::PressKey(window, Qt::Key_Tab);
    ASSERT_EQ(test::FocusName(), "DirectoryListBox1");
    // Below the current entry: fa, then libs.
    test::PressKey(window, Qt::Key_Down);
    test::PressKey(window, Qt::Key_Down);
    // An ASSERT, so that an unexpected entry order stops the test before Return opens the wrong
    // folder.
    ASSERT_EQ(tree.Model().Entries()[tree.Model().Selected()].name, "libs");
    test::PressKey(window, Qt::Key_Return);
    EXPECT_EQ(tree.Model().Directory(), libs_);
    // Opening a folder in the source tree also changes the program's working directory.
    EXPECT_EQ(fs::current_path().string(), libs_);
    EXPECT_EQ(test::FocusName(), "DirectoryListBox1");
    // "change to new lib" would have made the manifest.
    EXPECT_FALSE(test::Exists(Fa("dorvane.dat")));
    window.close();
  });
}

TEST_F(DesktopProgramTest, AClickSelectsAndADoubleClickOpensAndRebuildsTheList) {
  Run([&](TQtHost&, TQtMainWindow& window) {
    TDirectoryTreeView& tree = SourceTree(window);
    // The ASSERT stops the test before the click if libs is not among the entries.
    const std::size_t libs = test::EntryIndex(tree.Model(), "libs");
    ASSERT_LT(libs, tree.Model().Entries().size());
    test::ClickAt(*tree.viewport(), test::EntryPoint(tree, libs));
    EXPECT_EQ(tree.Model().Selected(), libs);
    // A single click only selects; the tree still shows the start directory.
    EXPECT_EQ(tree.Model().Directory(), Dir());
    EXPECT_EQ(test::FocusName(), "DirectoryListBox1");

    OpenLib(window, "desert");
    EXPECT_EQ(tree.Model().Directory(), Lib("desert"));
    EXPECT_EQ(Sorted(Listed(window)), (Lines{Lib("desert", "a.dll"), Lib("desert", "b.txt")}));
    ASSERT_EQ(List(window).Model().Count(), 2u);
    // For a plain ASCII name, the drawn row text equals the model's line byte for byte.
    EXPECT_EQ(List(window).RowText(0).toStdString(), List(window).Model().Line(0));

    // The other lib replaces the list; a click on a line only selects it.
    test::OpenEntry(tree, "libs");
    test::OpenEntry(tree, "forest");
    EXPECT_EQ(Listed(window), Lines{Lib("forest", "c.dll")});
    // A point near the top of the viewport, within the first and only row.
    test::ClickAt(*List(window).viewport(), QPoint(20, 6));
    EXPECT_EQ(List(window).Model().Selected(), std::optional<std::size_t>(0));
    EXPECT_EQ(Listed(window), Lines{Lib("forest", "c.dll")});
    window.close();
  });
}

TEST_F(DesktopProgramTest, TheSelectedEntryIsDrawnInTheHighlightColours) {
  Run([&](TQtHost&, TQtMainWindow& window) {
    TDirectoryTreeView& tree = SourceTree(window);
    const std::size_t selected = tree.Model().Selected();
    // Renders the viewport into an image, so pixel colours can be read back.
    const QImage drawn = tree.viewport()->grab().toImage();
    // Left of the indented picture, where no name reaches.
    const int left = 1;
    const int y_selected = test::EntryPoint(tree, selected).y();
    const int y_below = test::EntryPoint(tree, selected + 1).y();
    // The selected row is filled with the highlight colour and the next row with the base colour,
    // both checked at the same column.
    EXPECT_EQ(drawn.pixelColor(left, y_selected), tree.palette().color(QPalette::Highlight));
    EXPECT_EQ(drawn.pixelColor(left, y_below), tree.palette().color(QPalette::Base));
    window.close();
  });
}

TEST_F(DesktopProgramTest, ManyLongLinesScrollUpAndDownButNeverSideways) {
  // Forty files with long names that differ only by their number, all empty.
  test::MakeDirectory(Lib("big"));
  for (int i = 0; i < 40; ++i)
    test::WriteBytes(Lib("big", "a-name-far-too-long-for-the-list-box-to-show-whole-" + std::to_string(i)),
                     "");
  Run([&](TQtHost&, TQtMainWindow& window) {
    OpenLib(window, "big");
    TListBoxView& list = List(window);
    ASSERT_EQ(list.Model().Count(), 40u);
    // Forty rows are more than the list shows at once, so the vertical bar appears; the horizontal
    // one stays hidden because its policy is always off.
    EXPECT_TRUE(list.verticalScrollBar()->isVisible());
    EXPECT_FALSE(list.horizontalScrollBar()->isVisible());
    // The last line comes into view whole.
    list.setFocus(Qt::OtherFocusReason);
    // End selects the last line, index 39.
    test::PressKey(window, Qt::Key_End);
    EXPECT_EQ(list.Model().Selected(), std::optional<std::size_t>(39));
    // QRect::bottom() is inclusive, hence the comparison with height minus one.
    EXPECT_LE(list.RowRect(39).bottom(), list.viewport()->height() - 1);
    window.close();
  });
}

// --- The operations ---------------------------------------------------------------------------

TEST_F(DesktopProgramTest, AddLibCopiesTheListedFilesAndWritesTheManifest) {
  RememberFa();
  Run([&](TQtHost&, TQtMainWindow& window) {
    // The fa tree opens on the remembered directory.
    EXPECT_EQ(FaTree(window).Model().Directory(), fa_);
    OpenLib(window, "desert");
    // Button5 is "add lib".
    test::ClickAt(window.Widget(TControlId::kButton5));
    EXPECT_EQ(test::ReadBytes(Fa("a.dll")), "a");
    EXPECT_EQ(test::ReadBytes(Fa("b.txt")), "b");
    Lines recorded;
    // The expected manifest lists each listed file under fa_, each line ended by CRLF, in the
    // order the list shows.
    for (const auto& line : Listed(window))
      recorded.push_back(Fa(fs::path(line).filename().string()) + "\r\n");
    std::string manifest;
    for (const auto& line : recorded) manifest += line;
    EXPECT_EQ(test::ReadBytes(Fa("dorvane.dat")), manifest);
    window.close();
  });
}

TEST_F(DesktopProgramTest, ANameThatIsNotUtf8ShowsReadablyAndIsInstalledByItsBytes) {
  RememberFa();
  test::MakeDirectory(Lib("odd"));
  const std::string name = "caf\xE9.dll";  // Latin-1, not UTF-8
  test::WriteBytes(Lib("odd", name), "odd");
  Run([&](TQtHost&, TQtMainWindow& window) {
    OpenLib(window, "odd");
    // The model keeps the raw Latin-1 bytes of the name.
    ASSERT_EQ(Listed(window), Lines{Lib("odd", name)});
    const QString shown = List(window).RowText(0);
    // For display, the byte that is not valid UTF-8 becomes the replacement character U+FFFD.
    EXPECT_TRUE(shown.endsWith(QStringLiteral("caf\uFFFD.dll"))) << shown.toStdString();
    test::ClickAt(window.Widget(TControlId::kButton5));
    // The copy goes by the original bytes, so the installed file has the same name as the source.
    EXPECT_EQ(test::ReadBytes(Fa(name)), "odd");
    window.close();
  });
}

// --- Failures ---------------------------------------------------------------------------------

TEST_F(DesktopProgramTest, AFailureShowsTheErrorBoxModallyAndTheWindowGoesOn) {
  // Remembered with a trailing separator, which "Exit" would write back without it.
  const std::string remembered = fa_ + test::Sep() + "\r\n";
  // Written with the trailing separator, so any change to the file shows that "Exit" ran.
  test::WriteBytes(Settings(), remembered);
  bool exit_reached_the_window = false;
  const auto run = Run([&](TQtHost& host, TQtMainWindow& window) {
    ASSERT_EQ(FaTree(window).Model().Directory(), fa_);
    // With the fa directory removed, "add lib" fails and opens the error box.
    fs::remove(fa_);
    // The window takes no input while the box is open: a click on "Exit" goes nowhere.
    test::BoxAnswerer blocked_click([&](QMessageBox&) {
      test::ClickAt(window.Widget(TControlId::kButton3));
      exit_reached_the_window = test::ReadBytes(Settings()) != remembered;
    });
    test::ClickAt(window.Widget(TControlId::kButton5));
    ASSERT_EQ(blocked_click.boxes.size(), 1u);
    const test::ShownBox& box = blocked_click.boxes[0];
    EXPECT_EQ(box.caption, QStringLiteral("dorvane"));
    // The error text is compared exactly, German umlaut included.
    EXPECT_EQ(box.text, QStringLiteral("Ungültiger Dateiname."));
    EXPECT_EQ(box.icon, QMessageBox::Critical);
    EXPECT_EQ(box.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    EXPECT_EQ(box.modality, Qt::ApplicationModal);
    EXPECT_TRUE(box.has_owner);
    // Afterwards the focus is back where it was and the window works.
    EXPECT_EQ(test::FocusName(), "Button5");
    // The host still holds this window as its main window after the failure.
    EXPECT_EQ(host.MainWindow(), &window);
    EXPECT_TRUE(window.isVisible());
    window.close();
  });
  EXPECT_FALSE(exit_reached_the_window);
  // The script's close still ended the program in the normal way.
  EXPECT_TRUE(run.ended_by_itself);
}

TEST_F(DesktopProgramTest, AFailureAtStartUpShowsTheApplicationErrorBoxAndEndsWithOne) {
  // The start directory is gone before the program can read it.
  const std::string gone = MakeDir("gone");
  fs::current_path(gone);
  fs::remove(gone);
  // Made before the run, so it answers the box shown during start-up.
  test::BoxAnswerer answerer;
  // An empty script: the window never becomes active, and the failure ends the program.
  const test::QtRun run = test::RunDesktopProgram(PathOf("dorvane"), [](TQtHost&, TQtMainWindow&) {});
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_FALSE(run.window_became_active);
  ASSERT_EQ(answerer.boxes.size(), 1u);
  const test::ShownBox& box = answerer.boxes[0];
  EXPECT_EQ(box.caption, QStringLiteral("Anwendungsfehler"));
  // A fixed prefix, a hexadecimal address ending with a period, a newline, then a message that
  // also ends with a period.
  EXPECT_TRUE(
      QRegularExpression(QStringLiteral("^Exception EInOutError in Modul dorvane bei [0-9A-F]+\\.\n.+\\.$"))
          .match(box.text)
          .hasMatch())
      << box.text.toStdString();
  EXPECT_EQ(box.icon, QMessageBox::Critical);
  // Shown without an owner, since no main window exists at that point.
  EXPECT_FALSE(box.has_owner);
}

// A row view whose drawing fails once, as it would when memory runs out.
class FailingRows final : public TRowView {
 public:
  using TRowView::TRowView;
  // Set only for the duration of a paint, so the answerer can tell whether the box opened during
  // one.
  bool painting = false;

 protected:
  // One row, so that each paint calls DrawRow.
  std::size_t RowCount() const override { return 1; }
  std::optional<std::size_t> SelectedRow() const override { return std::nullopt; }
  // Throws only the first time; later paints draw nothing, so a repaint after the box cannot fail
  // again.
  void DrawRow(QPainter&, std::size_t, const QRect&, const QColor&) const override {
    if (failed_) return;
    failed_ = true;
    throw std::runtime_error("Zeichnen fehlgeschlagen");
  }
  void SelectRow(std::size_t) override {}
  void paintEvent(QPaintEvent* event) override {
    painting = true;
    TRowView::paintEvent(event);
    painting = false;
  }

 private:
  // Mutable because DrawRow is const.
  mutable bool failed_ = false;
};

TEST_F(DesktopProgramTest, AFailureWhilePaintingIsShownOnceThePaintIsOver) {
  TQtHost host;
  TProgram program(host, PathOf("dorvane"));
  FailingRows rows(program, 16, nullptr);
  rows.resize(100, 50);
  rows.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&rows));
  // Starts true, so the test also fails if the callback never runs.
  bool shown_while_painting = true;
  test::BoxAnswerer answerer([&](QMessageBox&) { shown_while_painting = rows.painting; });
  // repaint() paints at once, inside this call, which is where the exception is thrown.
  rows.viewport()->repaint();
  // Waits, processing events, until the queued error box has been shown.
  QTRY_COMPARE(answerer.boxes.size(), 1u);
  // The shown text is the exception's message with a period added.
  EXPECT_EQ(answerer.boxes[0].text, QStringLiteral("Zeichnen fehlgeschlagen."));
  EXPECT_EQ(answerer.boxes[0].caption, QStringLiteral("dorvane"));
  // Shown from the queue after the failed paint had ended, not from inside it.
  EXPECT_FALSE(shown_while_painting);
}

// --- Lifecycle --------------------------------------------------------------------------------

TEST_F(DesktopProgramTest, ExitWritesTheSettingsAndEndsWithZero) {
  const auto run = Run([&](TQtHost&, TQtMainWindow& window) {
    // No settings file before: the first activation made an empty one.
    EXPECT_EQ(test::ReadBytes(Settings()), "");
    // Opening "fa" in the fa tree makes fa_ the directory that "Exit" will save.
    test::OpenEntry(FaTree(window), "fa");
    ASSERT_EQ(FaTree(window).Model().Directory(), fa_);
    // Button3 is "Exit"; the script does not close the window, since "Exit" ends the program
    // itself.
    test::ClickAt(window.Widget(TControlId::kButton3));
  });
  EXPECT_TRUE(run.ended_by_itself);
  EXPECT_EQ(run.exit_code, 0);
  // The saved fa directory, as one CRLF-ended line.
  EXPECT_EQ(test::ReadBytes(Settings()), fa_ + "\r\n");
}

TEST_F(DesktopProgramTest, ExitHandlesAClickWaitingInTheQueueBeforeTheProgramEnds) {
  RememberFa();
  const auto run = Run([&](TQtHost&, TQtMainWindow& window) {
    OpenLib(window, "desert");
    // A click on "add lib" waits in the queue while "Exit" runs.
    QWidget& add = window.Widget(TControlId::kButton5);
    // The press and release are posted, not sent, so they wait in the queue; the release carries
    // no held buttons.
    const QPointF centre = add.rect().center();
    for (const auto type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
      const Qt::MouseButtons held = type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton;
      QCoreApplication::postEvent(
          &add, new QMouseEvent(type, centre, add.mapToGlobal(centre), Qt::LeftButton, held, Qt::NoModifier));
    }
    // click() runs "Exit" at once; "Exit" handles the queue first, so "add lib" has copied a.dll
    // by the time click() returns.
    static_cast<QPushButton&>(window.Widget(TControlId::kButton3)).click();
    EXPECT_EQ(test::ReadBytes(Fa("a.dll")), "a");
  });
  EXPECT_TRUE(run.ended_by_itself);
  EXPECT_EQ(run.exit_code, 0);
  // The manifest shows that the queued "add lib" ran to its end.
  EXPECT_TRUE(test::Exists(Fa("dorvane.dat")));
}

TEST_F(DesktopProgramTest, TheCloseBoxEndsWithZeroWithoutSaving) {
  RememberFa();
  const auto run = Run([&](TQtHost&, TQtMainWindow& window) {
    ASSERT_EQ(FaTree(window).Model().Directory(), fa_);
    FaTree(window).setFocus(Qt::OtherFocusReason);
    // Up then Return opens the entry above fa, the temporary directory itself.
    test::PressKey(window, Qt::Key_Up);
    test::PressKey(window, Qt::Key_Return);
    ASSERT_EQ(FaTree(window).Model().Directory(), Dir());
    window.close();
  });
  EXPECT_TRUE(run.ended_by_itself);
  EXPECT_EQ(run.exit_code, 0);
  // The settings still hold fa_, though the fa tree moved away: the close box did not save.
  EXPECT_EQ(test::ReadBytes(Settings()), fa_ + "\r\n");
}

TEST_F(DesktopProgramTest, TheFirstActivationsWorkComesBeforeTheFirstInputEvenWithoutActivation) {
  // A window manager may show the window without activating it; the user's first key still
  // comes after the focus went to "change to new lib" and the settings were read.
  RememberFa();
  test::WriteBytes(Fa("old.dll"), "old");
  test::WriteBytes(Fa("dorvane.dat"), Fa("old.dll") + "\r\n");
  TQtHost host;
  TProgram program(host, PathOf("dorvane"));
  // Creates the window without running the event loop, so no activation happens before the key.
  host.CreateMainWindow(program);
  TQtMainWindow& window = *host.MainWindow();
  QWidget& change = window.Widget(TControlId::kButton2);
  // The very first input, sent straight to "change to new lib".
  QTest::keyClick(&change, Qt::Key_Space);
  // The remembered directory was already read when the key arrived.
  EXPECT_EQ(program.Form1().DirectoryListBox2.Directory(), fa_);
  // The change ran and uninstalled old.dll, which the manifest recorded.
  EXPECT_FALSE(test::Exists(Fa("old.dll")));
  // Destroyed explicitly, since no event loop ran that would have ended the program.
  host.DestroyMainWindow();
}

}  // namespace
