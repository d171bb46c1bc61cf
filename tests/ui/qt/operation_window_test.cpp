// The Qt program while a long operation runs apart from its window: the window drops the clicks and
// keys made meanwhile (none runs afterwards, not even at "Exit"), shows the busy cursor and keeps
// painting; the progress window opens only past its delay, on a clock the test moves, and its
// Cancel, Escape and close box stop the operation.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "store/io_error.h"
#include "store/lib_store.h"
#include "tests/support/temp_dir.h"
#include "tests/ui/qt/qt_test_support.h"
#include "ui/application.h"

namespace {

namespace fs = std::filesystem;
using Phase = TProgressObserver::Phase;

class OperationWindowTest : public test::TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    fa_ = MakeDir("fa");
    lib_file_ = Write("a.dll", "a");
    // A lib installed before, which "Uninstall libs" and "change to new lib" would remove.
    TLibStore().AddLib(fa_, {lib_file_});
    test::WriteBytes(PathOf("dorvane.ini"), fa_ + "\r\n");
    fs::current_path(Dir());
  }
  bool Installed() const { return test::Exists(fa_ + test::Sep() + "a.dll"); }

  test::QtRun Run(const test::QtScript& script) {
    const test::QtRun run = test::RunDesktopProgram(PathOf("dorvane"), script);
    EXPECT_TRUE(run.window_became_active);
    return run;
  }

  std::string fa_;
  std::string lib_file_;
};

// Runs `step` on the window's thread every few milliseconds until it says it is done.
void Repeat(QObject& context, std::function<bool()> step) {
  auto* timer = new QTimer(&context);
  QObject::connect(timer, &QTimer::timeout, [timer, step = std::move(step)] {
    if (step()) timer->deleteLater();
  });
  timer->start(5);
}

TEST_F(OperationWindowTest, AClickAndAKeyDuringAnOperationHaveNoEffectAfterwards) {
  const auto run = Run([&](TQtHost& host, TQtMainWindow& window) {
    QWidget& uninstall = window.Widget(TControlId::kButton4);
    QWidget& change = window.Widget(TControlId::kButton2);
    change.setFocus();
    std::atomic<bool> release{false};
    bool busy_cursor = false;
    int paints = 0;
    QObject context;
    // Inside the operation: a click on "Uninstall libs" as the window system delivers it, the same
    // click and a space bar on the focused "change to new lib" waiting in the queue, and a repaint.
    QTimer::singleShot(0, &context, [&] {
      busy_cursor = window.cursor().shape() == Qt::WaitCursor;
      test::ClickAt(uninstall);
      const QPointF centre = uninstall.rect().center();
      for (const auto type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        const Qt::MouseButtons held = type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton;
        QCoreApplication::postEvent(&uninstall, new QMouseEvent(type, centre, uninstall.mapToGlobal(centre),
                                                                Qt::LeftButton, held, Qt::NoModifier));
      }
      for (const auto type : {QEvent::KeyPress, QEvent::KeyRelease})
        QCoreApplication::postEvent(&change, new QKeyEvent(type, Qt::Key_Space, Qt::NoModifier, " "));
      test::PressKey(window, Qt::Key_Space);
      window.update();
    });
    struct PaintCounter : QObject {
      int* count;
      explicit PaintCounter(int* c) : count(c) {}
      bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++*count;
        return false;
      }
    } counter(&paints);
    window.installEventFilter(&counter);
    int looks = 0;
    Repeat(context, [&] {
      // At most about two seconds, so that a window that never paints fails rather than hangs.
      if (paints == 0 && ++looks < 400) return false;
      release = true;
      return true;
    });
    host.RunOperation([&](TProgressObserver*) {
      while (!release.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    window.removeEventFilter(&counter);
    EXPECT_TRUE(busy_cursor);
    EXPECT_NE(window.cursor().shape(), Qt::WaitCursor);
    EXPECT_GT(paints, 0) << "the window did not paint during the operation";
    QCoreApplication::processEvents();
    EXPECT_TRUE(Installed()) << "a click made during the operation ran afterwards";
    // "Exit" handles the messages waiting in the queue: none of the operation's time is among them.
    static_cast<QPushButton&>(window.Widget(TControlId::kButton3)).click();
  });
  EXPECT_TRUE(run.ended_by_itself);
  EXPECT_TRUE(Installed()) << "a click made during the operation ran at \"Exit\"";
}

// Hands the store's reports on to the window's progress and takes its time after each file, as the
// store does where reading the manifest's next line takes longer than a deletion.
class SlowBetweenFiles final : public TProgressObserver {
 public:
  explicit SlowBetweenFiles(TProgressObserver& to) : to_(to) {}
  void Planned(Phase phase, std::size_t files, std::uint64_t bytes) override {
    to_.Planned(phase, files, bytes);
  }
  void FileBegun(const std::string& path, std::uint64_t bytes) override { to_.FileBegun(path, bytes); }
  void FileProgress(std::uint64_t copied) override { to_.FileProgress(copied); }
  void FileDone() override {
    to_.FileDone();
    std::this_thread::sleep_for(std::chrono::milliseconds(3));
  }
  bool CancelRequested() override { return to_.CancelRequested(); }

 private:
  TProgressObserver& to_;
};

// The file line of the progress window names a file the uninstall deletes at every look, not only
// at the rare look that falls within a deletion.
TEST_F(OperationWindowTest, TheFileLineNamesTheFilesTheUninstallDeletes) {
  std::vector<std::string> sources;
  for (int i = 0; i < 150; ++i) sources.push_back(Write("f" + std::to_string(i) + ".dll", "x"));
  TLibStore().AddLib(fa_, sources);
  Run([&](TQtHost& host, TQtMainWindow& window) {
    // The delay has passed at the window's first look.
    auto calls = std::make_shared<int>(0);
    host.SetClock([calls] {
      return std::chrono::steady_clock::time_point(std::chrono::seconds((*calls)++ == 0 ? 0 : 2));
    });
    QStringList names;
    QObject context;
    Repeat(context, [&] {
      TQtOperationView* operation = host.Operation();
      TProgressWindow* progress = operation != nullptr ? operation->Window() : nullptr;
      if (progress == nullptr || !progress->isVisible()) return false;
      // Once the first file was taken on: "Uninstalling 2 of 151 files" and on.
      static const QRegularExpression counted(QStringLiteral("^Uninstalling ([0-9]+) of "));
      const QRegularExpressionMatch at = counted.match(progress->Status().text());
      if (at.hasMatch() && at.captured(1).toInt() >= 2) names << progress->Name().text();
      return false;
    });
    host.RunOperation([&](TProgressObserver* observer) {
      SlowBetweenFiles slow(*observer);
      TLibStore().UninstallLibs(fa_, TChangedFiles::kKeep, &slow);
    });
    EXPECT_FALSE(Installed());
    ASSERT_GE(names.size(), 3) << "the progress window was seen too seldom";
    const QRegularExpression deleted(QStringLiteral("^(f[0-9]+|a)\\.dll$"));
    for (const QString& name : names) EXPECT_TRUE(deleted.match(name).hasMatch()) << name.toStdString();
    window.close();
  });
}

// The notice of a stop the user asked for shows the information icon; a failure the stop icon,
// each in the error box of the window's guard.
TEST_F(OperationWindowTest, ACancelIsToldWithTheInformationIconAndAFailureWithTheStopIcon) {
  Run([&](TQtHost& host, TQtMainWindow& window) {
    test::BoxAnswerer answerer;
    TApplication application(host, "dorvane");
    application.Dispatch([&] {
      host.RunOperation([](TProgressObserver*) {
        throw ELibOperationCancelled("Abgebrochen: 0 von 1 Dateien wurden gelöscht", {});
      });
    });
    application.Dispatch([] { throw EInOutError(5); });
    ASSERT_EQ(answerer.boxes.size(), 2u);
    EXPECT_EQ(answerer.boxes[0].icon, QMessageBox::Information);
    EXPECT_EQ(answerer.boxes[0].text, QStringLiteral("Abgebrochen: 0 von 1 Dateien wurden gelöscht."));
    EXPECT_EQ(answerer.boxes[0].caption, QStringLiteral("dorvane"));
    EXPECT_TRUE(answerer.boxes[0].has_owner);
    EXPECT_EQ(answerer.boxes[1].icon, QMessageBox::Critical);
    window.close();
  });
}

// The three ways out of the progress window.
struct CancelWay {
  const char* name;
  void (*press)(TProgressWindow& window);
};

void PrintTo(const CancelWay& way, std::ostream* os) {
  *os << way.name;
}

class ProgressWindowTest : public OperationWindowTest, public ::testing::WithParamInterface<CancelWay> {};

TEST_P(ProgressWindowTest, OpensOnlyPastTheDelayAndStopsTheOperation) {
  Run([&](TQtHost& host, TQtMainWindow& window) {
    std::atomic<long> now_ms{0};
    host.SetClock(
        [&] { return std::chrono::steady_clock::time_point(std::chrono::milliseconds(now_ms.load())); });
    std::atomic<bool> told{false};
    bool open_before_the_delay = false;
    bool opened = false;
    QString caption, status, name;
    int bar = -1;
    QObject context;
    int polls_at_499 = 0;
    Repeat(context, [&] {
      if (!told) return false;
      TQtOperationView* operation = host.Operation();
      if (operation == nullptr) return false;
      TProgressWindow* progress = operation->Window();
      if (now_ms < 499) {
        now_ms = 499;
        return false;
      }
      // Ten looks at 499 ms, each after the window's own wait: nothing opens.
      if (now_ms == 499 && polls_at_499++ < 10) {
        if (progress != nullptr) open_before_the_delay = true;
        return false;
      }
      now_ms = 500;
      if (progress == nullptr || !progress->isVisible()) return false;
      opened = true;
      caption = progress->windowTitle();
      status = progress->Status().text();
      name = progress->Name().text();
      bar = progress->Bar().value();
      GetParam().press(*progress);
      return true;
    });
    bool stopped = false;
    try {
      host.RunOperation([&](TProgressObserver* progress) {
        progress->Planned(Phase::kInstall, 10, 1000);
        for (int i = 0; i < 3; ++i) {
          progress->FileBegun(fa_ + "/f" + std::to_string(i), 100);
          progress->FileDone();
        }
        progress->FileBegun(fa_ + "/texture.dds", 100);
        progress->FileProgress(50);
        told = true;
        // Ten seconds at most, so that a window that never opens fails the test rather than hangs it.
        for (int i = 0; i < 10000 && !progress->CancelRequested(); ++i)
          std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (!progress->CancelRequested()) return;
        throw ELibOperationCancelled("Abgebrochen: 3 von 10 Dateien wurden installiert", {});
      });
    } catch (const ELibOperationCancelled&) {
      stopped = true;
    }
    EXPECT_FALSE(open_before_the_delay);
    EXPECT_TRUE(opened);
    EXPECT_TRUE(stopped) << "the operation was not stopped";
    EXPECT_EQ(caption, QStringLiteral("dorvane"));
    EXPECT_EQ(status, QStringLiteral("Installing 4 of 10 files"));
    EXPECT_EQ(name, QStringLiteral("texture.dds"));
    EXPECT_EQ(bar, 350);
    // Closed by itself at the end.
    EXPECT_EQ(host.Operation(), nullptr);
    EXPECT_TRUE(window.findChildren<TProgressWindow*>().isEmpty());
    window.close();
  });
}

INSTANTIATE_TEST_SUITE_P(
    Ways, ProgressWindowTest,
    ::testing::Values(CancelWay{"CancelButton", [](TProgressWindow& w) { test::ClickAt(w.CancelButton()); }},
                      CancelWay{"Escape", [](TProgressWindow& w) { test::PressKey(w, Qt::Key_Escape); }},
                      CancelWay{"CloseBox", [](TProgressWindow& w) { w.close(); }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
