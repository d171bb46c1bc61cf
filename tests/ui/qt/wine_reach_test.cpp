// The desktop program with FA in a Wine prefix: hidden folders within reach, the focus frame on
// exactly one control, and names that are cut readable as tooltips.
#include <gtest/gtest.h>

#include <QApplication>
#include <QHelpEvent>
#include <QMenu>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QToolTip>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "tests/support/lib_folders.h"
#include "tests/support/temp_dir.h"
#include "tests/ui/qt/qt_test_support.h"
#include "ui/pictures.h"
#include "ui/project1.h"
#include "ui/qt/button_view.h"
#include "ui/qt/directory_tree_view.h"
#include "ui/qt/list_box_view.h"
#include "ui/qt/row_view.h"

// Readable in a failure's message.
inline void PrintTo(const QString& text, std::ostream* out) {
  *out << '"' << text.toStdString() << '"';
}

namespace {

namespace fs = std::filesystem;
using Names = std::vector<std::string>;

class WineReachTest : public test::TempDirTest {
 protected:
  // The start directory holds the lib folders and a Wine prefix with FA inside.
  void SetUp() override {
    TempDirTest::SetUp();
    fa_ = test::LibFolders(Dir(), test::LibFolders::FaPlace::kInAWinePrefix).Fa();
    test::MakeDirectory(fa_ + "/maps");
    fs::current_path(Dir());
  }

  test::QtRun Run(const test::QtScript& script) {
    const test::QtRun run = test::RunDesktopProgram(PathOf("dorvane"), script);
    EXPECT_TRUE(run.window_became_active);
    return run;
  }

  static TDirectoryTreeView& Tree(TQtMainWindow& window, TControlId id) {
    return static_cast<TDirectoryTreeView&>(window.Widget(id));
  }
  static Names Subdirectories(const TDirectoryTreeView& view) {
    Names names;
    for (const auto& entry : view.Model().Entries())
      if (entry.picture == TFolderPicture::kClosedFolder) names.push_back(entry.name);
    return names;
  }
  static Names Chain(const TDirectoryTreeView& view) {
    Names names;
    for (const auto& entry : view.Model().Entries())
      if (entry.picture != TFolderPicture::kClosedFolder) names.push_back(entry.name);
    return names;
  }
  static bool Has(const Names& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
  }

  std::string fa_;
};

// Opens a tree's (or the list's) context menu by a right click on its first row and, once it
// shows, notes its entries and chooses the one of the caption by the keyboard.
struct MenuSeen {
  QStringList captions;
  QStringList disabled;  // the groups' headings
  int separators = 0;
  bool checkable = false;
  bool checked = false;
  QString shortcut;
  QPoint at;    // where it opened, on the screen
  QSize size;   // how large it was
};
// `open` opens the menu another way; the menu is then looked for until it shows.
MenuSeen ChooseMenuEntry(TRowView& view, const QString& caption, const std::function<void()>& open = {}) {
  MenuSeen seen;
  if (open) {
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
      auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      if (menu == nullptr || !menu->isVisible()) return;
      watch.stop();
      seen.at = menu->geometry().topLeft();
      seen.size = menu->geometry().size();
      for (QAction* action : menu->actions()) {
        if (action->isSeparator()) continue;
        seen.captions << action->text();
        if (action->text() == caption) menu->setActiveAction(action);
      }
      if (menu->activeAction() != nullptr && menu->activeAction()->text() == caption) {
        QTest::keyClick(menu, Qt::Key_Return);
      } else {
        menu->close();
      }
    });
    watch.start(10);
    open();
    return seen;
  }
  QTimer::singleShot(0, [&] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (!menu) return;
    QAction* chosen = nullptr;
    for (QAction* action : menu->actions()) {
      if (action->isSeparator()) {
        ++seen.separators;
        continue;
      }
      seen.captions << action->text();
      if (!action->isEnabled()) seen.disabled << action->text();
      if (action->text() == caption) chosen = action;
    }
    if (chosen == nullptr) {
      menu->close();
      return;
    }
    seen.checkable = chosen->isCheckable();
    seen.checked = chosen->isChecked();
    seen.shortcut = chosen->shortcut().toString();
    menu->setActiveAction(chosen);
    QTest::keyClick(menu, Qt::Key_Return);
    // An entry that cannot be chosen leaves the menu open.
    if (menu->isVisible()) menu->close();
  });
  const QPoint at(30, 8);
  QContextMenuEvent event(QContextMenuEvent::Mouse, at, view.viewport()->mapToGlobal(at));
  QApplication::sendEvent(view.viewport(), &event);
  return seen;
}

// $HOME of a fixture, and no $WINEPREFIX, for as long as the object lives: the menu's places of
// games are then the fixture's alone.
class HomeFolderAs {
 public:
  explicit HomeFolderAs(const std::string& home) {
    if (const char* saved = std::getenv("HOME")) home_ = saved;
    if (const char* saved = std::getenv("WINEPREFIX")) prefix_ = saved;
    ::setenv("HOME", home.c_str(), 1);
    ::unsetenv("WINEPREFIX");
  }
  HomeFolderAs(const HomeFolderAs&) = delete;
  HomeFolderAs& operator=(const HomeFolderAs&) = delete;
  ~HomeFolderAs() {
    Restore("HOME", home_);
    Restore("WINEPREFIX", prefix_);
  }

 private:
  static void Restore(const char* name, const std::optional<std::string>& value) {
    if (value) {
      ::setenv(name, value->c_str(), 1);
    } else {
      ::unsetenv(name);
    }
  }
  std::optional<std::string> home_;
  std::optional<std::string> prefix_;
};

TEST_F(WineReachTest, CtrlHAndTheContextMenuSwitchDotFoldersInBothTreesAndTheChainShowsThemAlways) {
  // A home without games, so that the menu holds the places and the switch alone.
  const HomeFolderAs home(MakeDir("bare-home"));
  test::WriteBytes(PathOf("dorvane.ini"), fa_ + "\r\n");
  Run([&](TQtHost&, TQtMainWindow& window) {
    TDirectoryTreeView& source = Tree(window, TControlId::kDirectoryListBox1);
    TDirectoryTreeView& fa = Tree(window, TControlId::kDirectoryListBox2);
    // The remembered FA directory inside the prefix shows whole; the dot folder is off at start.
    EXPECT_EQ(fa.Model().Directory(), fa_);
    const Names chain = Chain(fa);
    ASSERT_GE(chain.size(), 4u);
    EXPECT_EQ(Names(chain.end() - 4, chain.end()), (Names{".wine", "drive_c", "Games", "FA"}));
    EXPECT_FALSE(Has(Subdirectories(source), ".wine"));
    EXPECT_TRUE(Has(Subdirectories(source), "libs"));

    // Ctrl+H, wherever the focus is.
    ASSERT_EQ(test::FocusName(), "Button2");
    test::PressKey(window, Qt::Key_H, Qt::ControlModifier);
    EXPECT_TRUE(Has(Subdirectories(source), ".wine"));
    EXPECT_TRUE(source.Model().ShowsHiddenFolders());
    EXPECT_TRUE(fa.Model().ShowsHiddenFolders());
    EXPECT_EQ(Chain(fa), chain);

    // The way there: a double-click on the dot folder.
    test::OpenEntry(source, ".wine");
    EXPECT_EQ(source.Model().Directory(), PathOf(".wine"));
    EXPECT_EQ(Subdirectories(source), Names{"drive_c"});

    // The context menu of either tree shows the switch checked; choosing it turns both off.
    const MenuSeen seen = ChooseMenuEntry(fa, "Show Hidden Folders");
    ASSERT_FALSE(seen.captions.isEmpty());
    EXPECT_EQ(seen.captions.back(), "Show Hidden Folders");
    EXPECT_EQ(seen.separators, 1);
    EXPECT_TRUE(seen.checkable);
    EXPECT_TRUE(seen.checked);
    EXPECT_EQ(seen.shortcut, QStringLiteral("Ctrl+H"));
    EXPECT_FALSE(source.Model().ShowsHiddenFolders());
    EXPECT_FALSE(fa.Model().ShowsHiddenFolders());
    // The tree stays in the dot folder, whose chain still shows it.
    EXPECT_EQ(Chain(source).back(), ".wine");
    window.close();
  });
}

// Each tree's menu lists the home folder first, then the user's mounts ("/" among them), then the
// switch; choosing a place sends that tree alone there, the source tree listing it afresh.
TEST_F(WineReachTest, TheMenuOfEachTreeSendsItToTheHomeFolderOrAMountPoint) {
  const std::string home = PathOf("home");
  test::MakeDirectory(home);
  test::WriteBytes(home + "/readme.txt", "x");
  const char* saved = std::getenv("HOME");
  const std::string saved_home = saved != nullptr ? saved : "";
  ::setenv("HOME", home.c_str(), 1);
  Run([&](TQtHost&, TQtMainWindow& window) {
    TDirectoryTreeView& source = Tree(window, TControlId::kDirectoryListBox1);
    TDirectoryTreeView& fa = Tree(window, TControlId::kDirectoryListBox2);
    const auto& list = static_cast<TListBoxView&>(window.Widget(TControlId::kListBox1)).Model();
    const QString home_caption = QString::fromStdString("Home Folder (" + home + ")");

    MenuSeen seen = ChooseMenuEntry(source, home_caption);
    ASSERT_GE(seen.captions.size(), 3);
    EXPECT_EQ(seen.captions.front(), home_caption);
    EXPECT_TRUE(seen.captions.contains("/"));
    EXPECT_EQ(seen.captions.back(), "Show Hidden Folders");
    EXPECT_FALSE(seen.checkable);
    EXPECT_EQ(source.Model().Directory(), home);
    EXPECT_EQ(fs::current_path().string(), home);
    ASSERT_EQ(list.Count(), 1u);
    EXPECT_EQ(list.Line(0), home + "/readme.txt");
    EXPECT_EQ(fa.Model().Directory(), Dir());

    seen = ChooseMenuEntry(fa, "/");
    EXPECT_EQ(fa.Model().Directory(), "/");
    EXPECT_EQ(source.Model().Directory(), home);
    EXPECT_EQ(list.Count(), 1u) << "the FA tree's change leaves the list";
    window.close();
  });
  if (saved != nullptr) {
    ::setenv("HOME", saved_home.c_str(), 1);
  } else {
    ::unsetenv("HOME");
  }
}

// Shift+F10 opens the menu of the tree that has the focus, at its selected entry, as the menu key
// does, and a choice there works as after a right click; F10 alone opens none.
TEST_F(WineReachTest, ShiftF10OpensTheMenuOfTheTreeWithTheFocusAtItsSelectedEntry) {
  Run([&](TQtHost&, TQtMainWindow& window) {
    for (const TControlId id : {TControlId::kDirectoryListBox1, TControlId::kDirectoryListBox2}) {
      TDirectoryTreeView& tree = Tree(window, id);
      SCOPED_TRACE(tree.objectName().toStdString());
      tree.setFocus(Qt::TabFocusReason);
      const bool hidden_shown = tree.Model().ShowsHiddenFolders();
      const MenuSeen seen = ChooseMenuEntry(tree, "Show Hidden Folders",
                                            [&] { test::PressKey(window, Qt::Key_F10, Qt::ShiftModifier); });
      ASSERT_FALSE(seen.captions.isEmpty());
      EXPECT_EQ(seen.captions.back(), "Show Hidden Folders");
      EXPECT_NE(tree.Model().ShowsHiddenFolders(), hidden_shown);
      // Just below the selected entry's row begins, inside the tree.
      const QRect row = tree.RowRect(tree.Model().Selected());
      const QRect on_screen(tree.viewport()->mapToGlobal(row.topLeft()), row.size() + QSize(0, 1));
      // Unless the screen is too small for the window, or for the menu below that row (a machine
      // with many mounts makes it long), and the menu was moved to fit on it.
      const QRect screen = tree.screen()->availableGeometry();
      if (screen.contains(tree.window()->frameGeometry()) && on_screen.top() + seen.size.height() <= screen.bottom()) {
        EXPECT_TRUE(on_screen.contains(seen.at)) << seen.at.x() << "," << seen.at.y();
      }
      // The offscreen platform does not always give the activation back when a menu closes.
      window.activateWindow();
      ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
      tree.setFocus(Qt::TabFocusReason);

      const MenuSeen none =
          ChooseMenuEntry(tree, "Show Hidden Folders", [&] { test::PressKey(window, Qt::Key_F10); });
      EXPECT_TRUE(none.captions.isEmpty());
    }
    window.close();
  });
}

// A home with Steam, a game of it under Proton whose FA directory lies in the prefix, and Wine's
// own prefix: the menu shows them under "Steam" and "Wine" by names a player knows, and choosing
// the game's prefix opens its drive_c in the tree, with the FA directory within reach.
TEST_F(WineReachTest, TheMenuOffersTheSteamLibrariesAndTheWinePrefixesByTheirGames) {
  const std::string home = PathOf("home");
  const std::string steam = home + "/.local/share/Steam";
  const std::string drive_c = steam + "/steamapps/compatdata/70/pfx/drive_c";
  for (const std::string& folder : {steam + "/steamapps/common/Half Moon", drive_c + "/Games/FA", home + "/.wine/drive_c"})
    fs::create_directories(folder);
  test::WriteBytes(steam + "/steamapps/appmanifest_70.acf", "\"AppState\"\n{\n\t\"name\"\t\t\"Half Moon\"\n}\n");
  const HomeFolderAs home_folder(home);
  Run([&](TQtHost&, TQtMainWindow& window) {
    TDirectoryTreeView& fa = Tree(window, TControlId::kDirectoryListBox2);
    const QString library = QString::fromStdString("Steam Library (" + steam + ")");
    const QString wine = QString::fromStdString("Wine (" + home + "/.wine)");

    MenuSeen seen = ChooseMenuEntry(fa, "Half Moon (Proton)");
    const qsizetype steam_at = seen.captions.indexOf("Steam");
    ASSERT_GE(steam_at, 1) << seen.captions.join(", ").toStdString();
    EXPECT_EQ(seen.captions.mid(steam_at, 5), (QStringList{"Steam", library, "Wine", "Half Moon (Proton)", wine}));
    EXPECT_EQ(seen.disabled, (QStringList{"Steam", "Wine"}));
    EXPECT_EQ(seen.separators, 3);
    EXPECT_EQ(fa.Model().Directory(), drive_c);
    EXPECT_EQ(Subdirectories(fa), Names{"Games"});

    seen = ChooseMenuEntry(fa, library);
    EXPECT_EQ(fa.Model().Directory(), steam + "/steamapps/common");
    EXPECT_EQ(Subdirectories(fa), Names{"Half Moon"});
    // A heading chosen by the keyboard does nothing.
    seen = ChooseMenuEntry(fa, "Wine");
    EXPECT_EQ(fa.Model().Directory(), steam + "/steamapps/common");
    window.close();
  });
}

// --- The focus frame -------------------------------------------------------------------------

// The controls whose last paint drew the focus frame, once every waiting paint is done.
QStringList ShowingFocus(TQtMainWindow& window) {
  QApplication::processEvents();
  QApplication::processEvents();
  QStringList names;
  for (const auto* view : window.findChildren<TRowView*>())
    if (view->FocusFrameShown()) names << view->objectName();
  for (const auto* button : window.findChildren<TButtonView*>())
    if (button->FocusFrameShown()) names << button->objectName();
  return names;
}

TEST_F(WineReachTest, ExactlyOneControlShowsTheFocusWhateverMovesIt) {
  Run([&](TQtHost&, TQtMainWindow& window) {
    const auto expect_only_focus = [&](const char* step) {
      SCOPED_TRACE(step);
      EXPECT_EQ(ShowingFocus(window), QStringList{test::FocusName()});
    };
    expect_only_focus("start");
    for (int i = 0; i < 7; ++i) {
      test::PressKey(window, Qt::Key_Tab);
      expect_only_focus("tab");
    }
    test::PressKey(window, Qt::Key_Tab, Qt::ShiftModifier);
    expect_only_focus("back tab");

    // A click into each tree and the list, arrows there, a click on a button, and out again.
    for (const TControlId id :
         {TControlId::kDirectoryListBox1, TControlId::kDirectoryListBox2, TControlId::kListBox1}) {
      auto& view = static_cast<TRowView&>(window.Widget(id));
      test::ClickAt(*view.viewport(), QPoint(30, 8));
      ASSERT_EQ(test::FocusName(), view.objectName());
      expect_only_focus("click");
      test::PressKey(window, Qt::Key_Down);
      test::PressKey(window, Qt::Key_Up);
      expect_only_focus("arrows");
      test::ClickAt(window.Widget(TControlId::kButton4));
      expect_only_focus("click on a button");
      test::ClickAt(*view.viewport(), QPoint(30, 8));
      test::PressKey(window, Qt::Key_Tab);
      expect_only_focus("tab out");
    }
    window.close();
  });
}

// A tree that gets the focus draws the frame on its selected row at once, before any key, and
// erases it when the focus leaves.
TEST_F(WineReachTest, ATreeDrawsTheFocusFrameOnItsSelectedRowAsSoonAsItGetsTheFocus) {
  Run([&](TQtHost&, TQtMainWindow& window) {
    auto& tree = Tree(window, TControlId::kDirectoryListBox1);
    const QRect row = tree.RowRect(tree.Model().Selected());
    const QImage before = tree.viewport()->grab().toImage().copy(row);
    tree.setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    EXPECT_TRUE(tree.FocusFrameShown());
    const QImage focused = tree.viewport()->grab().toImage().copy(row);
    EXPECT_NE(focused, before);
    window.Widget(TControlId::kButton2).setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    EXPECT_FALSE(tree.FocusFrameShown());
    EXPECT_NE(tree.viewport()->grab().toImage().copy(row), focused);
    window.close();
  });
}

// How many pixels of a row of the screen's pixels, between two columns, have a colour.
int PixelsOfColour(const QImage& image, int y, int left, int right, const QColor& colour) {
  int count = 0;
  for (int x = left; x < right; ++x) count += image.pixelColor(x, y) == colour ? 1 : 0;
  return count;
}

// Reached by Tab, a tree frames its selected entry at once, before any other key. At every scale
// factor the dotted frame lies on the selection's own edge as the window shows it, in the
// screen's pixels: its top and bottom lines on the first and last of the highlight's rows of
// pixels, none lost between two.
TEST_F(WineReachTest, ATreeReachedByTabFramesTheEdgeOfItsSelectedEntryAtOnce) {
  Run([&](TQtHost&, TQtMainWindow& window) {
    auto& tree = Tree(window, TControlId::kDirectoryListBox1);
    ASSERT_EQ(test::FocusName(), "Button2");
    // "Exit", "Uninstall libs", then the source tree.
    for (int i = 0; i < 3; ++i) test::PressKey(window, Qt::Key_Tab);
    ASSERT_EQ(test::FocusName(), "DirectoryListBox1");
    QApplication::processEvents();
    EXPECT_TRUE(tree.FocusFrameShown());

    // The whole window, where the tree stands at a place that need not fall on the screen's
    // pixels; the columns of the tree's viewport right of the picture.
    const QImage drawn = window.grab().toImage();
    const qreal ratio = drawn.devicePixelRatio();
    const QRect viewport(tree.viewport()->mapTo(&window, QPoint(0, 0)), tree.viewport()->size());
    const int left = static_cast<int>(std::ceil((viewport.left() + 24) * ratio));
    const int right = static_cast<int>(std::floor((viewport.left() + viewport.width()) * ratio)) - 1;
    const QColor highlight = tree.palette().color(QPalette::Highlight);
    const QColor frame = tree.palette().color(QPalette::HighlightedText);
    const int first = static_cast<int>(std::ceil(viewport.top() * ratio));
    const int last = static_cast<int>(std::floor((viewport.top() + viewport.height()) * ratio)) - 1;
    std::vector<int> highlighted;
    for (int y = first; y <= last; ++y)
      if (PixelsOfColour(drawn, y, left, right, highlight) > (right - left) / 5) highlighted.push_back(y);
    ASSERT_FALSE(highlighted.empty());
    const int top = highlighted.front(), bottom = highlighted.back();
    // Only the selection is highlighted in the tree, and a row high.
    EXPECT_EQ(bottom - top + 1, static_cast<int>(highlighted.size()));
    EXPECT_NEAR(bottom - top + 1, tree.RowHeight() * ratio, 1);
    for (const int y : {top, bottom}) {
      SCOPED_TRACE(y);
      // One dot in three.
      EXPECT_GT(PixelsOfColour(drawn, y, left, right, frame), (right - left) / 5);
    }
    window.close();
  });
}

// The focused button shows the style's frame, however the focus came to it.
TEST_F(WineReachTest, TheFocusedButtonShowsTheStylesFrame) {
  Run([&](TQtHost&, TQtMainWindow& window) {
    auto& change = window.Widget(TControlId::kButton2);
    auto& exit = window.Widget(TControlId::kButton3);
    const QImage focused = change.grab().toImage();
    exit.setFocus(Qt::MouseFocusReason);
    QApplication::processEvents();
    EXPECT_NE(change.grab().toImage(), focused);
    change.setFocus(Qt::MouseFocusReason);
    QApplication::processEvents();
    EXPECT_EQ(change.grab().toImage(), focused);
    window.close();
  });
}

// Without a window manager the window is shown but nobody activates it; the user's first input
// makes the first activation, and the focus frame shows on "change to new lib" from then on.
// Qt's offscreen platform activates every window it shows, so there this is skipped; on a bare X
// server (QT_QPA_PLATFORM=xcb xvfb-run) it runs.
TEST_F(WineReachTest, WithoutAWindowManagerTheFirstInputActivatesTheWindowAndTheFocusShows) {
  TQtHost host;
  TProgram program(host, PathOf("dorvane"));
  host.CreateMainWindow(program);
  TQtMainWindow& window = *host.MainWindow();
  host.ShowMainWindow();
  if (QTest::qWaitForWindowActive(&window, 1000)) GTEST_SKIP() << "the window was activated when shown";
  EXPECT_EQ(ShowingFocus(window), QStringList{});
  QTest::mouseClick(window.windowHandle(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
  EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
  EXPECT_EQ(test::FocusName(), "Button2");
  EXPECT_EQ(ShowingFocus(window), QStringList{"Button2"});
  host.DestroyMainWindow();
}

// The folder pictures' outline is the palette's text colour: the grid's black in a light palette,
// light in a dark one, where black would vanish into the background.
TEST_F(WineReachTest, TheFolderPicturesOutlineTakesThePalettesTextColour) {
  Run([&](TQtHost&, TQtMainWindow& window) {
    auto& tree = Tree(window, TControlId::kDirectoryListBox1);
    const auto& entries = tree.Model().Entries();
    const std::size_t row = entries.size() - 1;  // a subdirectory, not selected
    ASSERT_EQ(entries[row].picture, TFolderPicture::kClosedFolder);
    ASSERT_NE(row, tree.Model().Selected());
    const TPicture& grid = FolderPictureOf(TFolderPicture::kClosedFolder);
    std::vector<QPoint> outline;
    for (int y = 0; y < grid.Height(); ++y)
      for (int x = 0; x < grid.Width(); ++x)
        if (!grid.TransparentAt(x, y) && grid.IndexAt(x, y) == 0) outline.emplace_back(x, y);
    ASSERT_FALSE(outline.empty());
    const QPoint origin(tree.PictureLeft(row), tree.RowRect(row).top());
    const auto outline_colours = [&] {
      QApplication::processEvents();
      const QImage drawn = tree.viewport()->grab().toImage();
      std::set<QRgb> colours;
      for (const QPoint& at : outline) colours.insert(drawn.pixel(origin + at));
      return colours;
    };
    if (tree.viewport()->devicePixelRatioF() != 1) GTEST_SKIP() << "counted in the grid's pixels";
    EXPECT_EQ(outline_colours(), (std::set<QRgb>{qRgb(0, 0, 0)}));

    QPalette dark = tree.palette();
    dark.setColor(QPalette::Base, QColor(0x20, 0x20, 0x20));
    dark.setColor(QPalette::Text, QColor(0xE0, 0xE0, 0xE0));
    tree.setPalette(dark);
    EXPECT_EQ(outline_colours(), (std::set<QRgb>{qRgb(0xE0, 0xE0, 0xE0)}));
    window.close();
  });
}

// --- Names that are cut ---------------------------------------------------------------------

// The tooltip a row shows, as a user sees it after resting the mouse on it; empty for none.
QString ToolTipAt(TRowView& view, std::size_t row) {
  QToolTip::hideText();
  const QPoint at = view.RowRect(row).center();
  QHelpEvent event(QEvent::ToolTip, at, view.viewport()->mapToGlobal(at));
  QApplication::sendEvent(view.viewport(), &event);
  return QToolTip::isVisible() ? QToolTip::text() : QString();
}

TEST_F(WineReachTest, ARowWhoseNameIsCutShowsItWholeAsATooltipAndDeepEntriesStayInSight) {
  // A deep FA directory: 40 levels below the start directory, the last with a long name.
  std::string deep = fa_;
  for (int level = 0; level < 40; ++level) {
    deep += "/d" + std::to_string(level);
    test::MakeDirectory(deep);
  }
  const std::string long_name = "a folder with a name far too long for the tree";
  test::MakeDirectory(deep + "/" + long_name);
  test::WriteBytes(PathOf("dorvane.ini"), deep + "\r\n");
  const std::string long_file = "a_lib_file_whose_name_is_far_too_long_for_the_list_box.dll";
  test::WriteBytes(PathOf("libs/desert/" + long_file), "x");
  Run([&](TQtHost&, TQtMainWindow& window) {
    auto& fa = Tree(window, TControlId::kDirectoryListBox2);
    const auto& entries = fa.Model().Entries();
    const QRect layout_before = fa.geometry();
    const std::size_t long_row = entries.size() - 1;
    ASSERT_EQ(entries[long_row].name, long_name);

    // Every entry's picture and a part of its name stay inside the tree.
    for (std::size_t row = 0; row < entries.size(); ++row) {
      EXPECT_LE(fa.NameRect(row).left() + TDirectoryTreeView::kMinimumNameWidth, fa.viewport()->width())
          << row;
      EXPECT_GE(fa.PictureLeft(row), 0);
    }
    // The indentation grows while there is room.
    EXPECT_LT(fa.PictureLeft(1), fa.PictureLeft(2));

    // A cut name shows its full path, as the user sees it over the row; a name that shows whole
    // has no tooltip.
    fa.verticalScrollBar()->setValue(static_cast<int>(long_row));
    EXPECT_EQ(ToolTipAt(fa, long_row), QString::fromStdString(entries[long_row].path));
    EXPECT_EQ(fa.RowToolTip(0), QString());
    // The cut name ends in "…" and fits; a name that shows whole is drawn as it is.
    const QString shown = fa.ShownName(long_row);
    EXPECT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
    EXPECT_TRUE(fa.RowText(long_row).startsWith(shown.chopped(1)));
    EXPECT_LE(fa.fontMetrics().horizontalAdvance(shown), fa.NameRect(long_row).width());
    EXPECT_EQ(fa.ShownName(0), fa.RowText(0));

    auto& source = Tree(window, TControlId::kDirectoryListBox1);
    test::OpenEntry(source, "libs");
    test::OpenEntry(source, "desert");
    auto& list = static_cast<TListBoxView&>(window.Widget(TControlId::kListBox1));
    std::size_t cut = list.Model().Count(), whole = list.Model().Count();
    for (std::size_t i = 0; i < list.Model().Count(); ++i) {
      if (list.Model().Line(i).find(long_file) != std::string::npos) cut = i;
      if (list.Model().Line(i).find("a.dll") != std::string::npos) whole = i;
    }
    ASSERT_LT(cut, list.Model().Count());
    EXPECT_EQ(ToolTipAt(list, cut), QString::fromStdString(list.Model().Line(cut)));
    // A line that fits has none.
    const bool fits =
        QFontMetrics(list.font()).horizontalAdvance(list.RowText(whole)) < list.viewport()->width() - 4;
    EXPECT_EQ(list.RowToolTip(whole).isEmpty(), fits);
    EXPECT_EQ(fa.geometry(), layout_before);
    window.close();
  });
}

// --- Libs with subfolders -------------------------------------------------------------------

// The tooltip of the list's empty space below its lines.
QString ToolTipBelowTheLines(TRowView& view) {
  QToolTip::hideText();
  const QPoint at(view.viewport()->width() / 2, view.viewport()->height() - 4);
  QHelpEvent event(QEvent::ToolTip, at, view.viewport()->mapToGlobal(at));
  QApplication::sendEvent(view.viewport(), &event);
  return QToolTip::isVisible() ? QToolTip::text() : QString();
}

TEST_F(WineReachTest, IncludeSubfoldersInTheMenusListsTheWholeLibAndOffTheListSaysWhatItLeftOut) {
  test::MakeDirectory(PathOf("libs/desert/maps"));
  test::WriteBytes(PathOf("libs/desert/maps/m1.map"), "m");
  Run([&](TQtHost&, TQtMainWindow& window) {
    TDirectoryTreeView& source = Tree(window, TControlId::kDirectoryListBox1);
    auto& list = static_cast<TListBoxView&>(window.Widget(TControlId::kListBox1));
    test::OpenEntry(source, "libs");
    test::OpenEntry(source, "desert");
    ASSERT_EQ(list.Model().Count(), 2u);
    EXPECT_EQ(ToolTipBelowTheLines(list),
              QStringLiteral("1 subfolder left out; switch on Include Subfolders to install them"));

    MenuSeen seen = ChooseMenuEntry(list, "Include Subfolders");
    ASSERT_FALSE(seen.captions.isEmpty());
    EXPECT_EQ(seen.captions.front(), "Include Subfolders");
    EXPECT_TRUE(seen.checkable);
    EXPECT_FALSE(seen.checked);
    ASSERT_EQ(list.Model().Count(), 3u);
    EXPECT_EQ(list.RowText(2), QStringLiteral("maps/m1.map"));
    EXPECT_EQ(ToolTipBelowTheLines(list), QString());
    EXPECT_EQ(test::ReadBytes(PathOf("dorvane-window.ini")), "IncludeSubfolders=1\r\n");

    // The source tree's menu has it too, checked, just above "Show Hidden Folders".
    seen = ChooseMenuEntry(source, "Include Subfolders");
    ASSERT_GE(seen.captions.size(), 2);
    EXPECT_EQ(seen.captions.back(), "Show Hidden Folders");
    EXPECT_EQ(seen.captions[seen.captions.size() - 2], "Include Subfolders");
    EXPECT_TRUE(seen.checked);
    EXPECT_EQ(list.Model().Count(), 2u);
    EXPECT_EQ(test::ReadBytes(PathOf("dorvane-window.ini")), "IncludeSubfolders=0\r\n");
    window.close();
  });
}

}  // namespace
