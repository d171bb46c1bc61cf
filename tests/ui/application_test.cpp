// The program's rules without a toolkit: its title, the error box's text, the guard around the
// handlers, the first activation, the ways to end, and the start-up failure.
#include "ui/application.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <new>
#include <regex>
#include <stdexcept>
#include <string>

#include "platform/path_style.h"
#include "platform/system_text.h"
#include "store/io_error.h"
#include "store/lib_store.h"
#include "tests/ui/ui_test_support.h"
#include "ui/error_text.h"
#include "ui/project1.h"

namespace {

namespace fs = std::filesystem;
using platform::LeadByteTable;
using platform::PathStyle;

// An empty table: no byte opens a double-byte character, so every byte is a character of its own.
const LeadByteTable kSingleByte;
// Bytes in these two ranges open a two-byte character; the 0x82 used in the cases below lies in
// the first range, so the byte after it belongs to the same character.
const LeadByteTable kShiftJis = LeadByteTable::FromRanges({{0x81, 0x9F}, {0xE0, 0xFC}});

// Only the file name counts, so the full stop in "My.Tools" is ignored; "MYAPP.EXE" is cut to
// "MYAPP" and then becomes "Myapp", "my.app.exe" is cut to "my", and a name that starts with a
// full stop gives an empty title.
TEST(ProgramTitleTest, FileNameCutAtItsFirstFullStopAndLowerCasedAfterItsFirstCharacter) {
  const struct {
    PathStyle style;
    const LeadByteTable* lead_bytes;
    std::string path;
    std::string title;
  } cases[] = {
      {PathStyle::kWindows, &kSingleByte, "C:\\Work\\MYAPP.EXE", "Myapp"},
      {PathStyle::kWindows, &kSingleByte, "C:\\Work\\my.app.exe", "my"},
      {PathStyle::kWindows, &kSingleByte, "C:\\My.Tools\\Sub\\DorVane.exe", "Dorvane"},
      {PathStyle::kWindows, &kSingleByte, "C:\\Tools\\DORVANE", "Dorvane"},
      {PathStyle::kWindows, &kSingleByte, "C:\\Tools\\.EXE", ""},
      // The first character is double-byte and keeps both its bytes, the second one an "A".
      {PathStyle::kWindows, &kShiftJis,
       "C:\\Tools\\\x82"
       "AB.EXE",
       "\x82"
       "Ab"},
      {PathStyle::kPosix, &kSingleByte, "/usr/local/bin/DORVANE", "Dorvane"},
  };
  for (const auto& c : cases) {
    // The path is streamed into the failure so that a failing case names itself.
    EXPECT_EQ(ProgramTitle(c.path, TPathRules(c.style, *c.lead_bytes)), c.title) << c.path;
  }
}

// Read from the cases: a full stop is added only when the last character's code is above '.'. So
// '5', 't', '?' and ':' get one, while ',', '-', ')', '!', ' ' and '.' itself do not, and an empty
// message stays empty.
TEST(ErrorBoxTextTest, FullStopAppendedAfterACharacterCodedAboveIt) {
  const struct {
    const LeadByteTable* lead_bytes;
    std::string message;
    std::string text;
  } cases[] = {
      {&kSingleByte, "E/A-Fehler 5", "E/A-Fehler 5."},
      {&kSingleByte, "Datei nicht gefunden.", "Datei nicht gefunden."},
      {&kSingleByte, "Warum?", "Warum?."},
      {&kSingleByte, "Fehler:", "Fehler:."},
      {&kSingleByte, "", ""},
      {&kSingleByte, "a,", "a,"},
      {&kSingleByte, "a-", "a-"},
      {&kSingleByte, "(a)", "(a)"},
      {&kSingleByte, "a!", "a!"},
      {&kSingleByte, "a ", "a "},
      {&kSingleByte, "Zeile kann nicht eingefügt werden", "Zeile kann nicht eingefügt werden."},
      // A double-byte last character is judged by its first byte, whatever its second byte.
      {&kShiftJis, "Datei \x82.", "Datei \x82.."},
      {&kSingleByte, "Datei \x82.", "Datei \x82."},
  };
  // The last two cases differ only in the table: as one character "\x82." is judged by 0x82, which
  // is above '.', but as two single-byte characters it ends in '.'.
  for (const auto& c : cases) EXPECT_EQ(ErrorBoxText(c.message, *c.lead_bytes), c.text) << c.message;
}

TEST(StartupFailureTextTest, NamesClassModuleAndAddressThenTheMessageWithAFullStop) {
  // The address is zero-padded hexadecimal as wide as a pointer: 8 digits for 4-byte pointers, 16
  // otherwise.
  const std::string address = sizeof(void*) == 4 ? "0000ABCD" : "000000000000ABCD";
  // A made-up code address, so that the expected text is known exactly.
  const auto* code = reinterpret_cast<const void*>(std::uintptr_t{0xABCD});
  const std::string head = "Exception EInOutError in Modul dorvane.exe bei " + address + ".\n";
  const struct {
    std::string message;
    std::string shown;
  } cases[] = {
      {"Dateizugriff verweigert", "Dateizugriff verweigert."},
      {"Ende.", "Ende."},
      {"", ""},
      {"Warum?", "Warum?."},
  };
  for (const auto& c : cases) {
    // The message part follows the same full-stop rule as the error box: "Warum?" becomes
    // "Warum?." and "" stays "".
    EXPECT_EQ(StartupFailureText("EInOutError", "dorvane.exe", code, c.message, kSingleByte), head + c.shown);
  }
}

TEST(GuardTest, AFailureLeavingAHandlerIsShownAndTheRestOfTheHandlerSkipped) {
  test::FakeHost host;
  TApplication application(host, "Dorvane");
  bool rest_ran = false;
  // The throw ends the handler, so rest_ran can only stay false if Dispatch catches the failure
  // and skips what follows it.
  application.Dispatch([&] {
    throw EInOutError(5);
    rest_ran = true;
  });
  application.Dispatch([] { throw std::runtime_error("kaputt"); });
  // The library's own text for it would be English.
  application.Dispatch([] { throw std::bad_alloc(); });
  bool next_ran = false;
  // A handler after three failures still runs, so the guard leaves the application usable.
  application.Dispatch([&] { next_ran = true; });

  EXPECT_FALSE(rest_ran);
  EXPECT_TRUE(next_ran);
  // Three boxes for the three std::exception throws; the int thrown further down adds none.
  ASSERT_EQ(host.error_boxes.size(), 3u);
  // The caption is the name given to the constructor.
  EXPECT_EQ(host.error_boxes[0].caption, "Dorvane");
  EXPECT_EQ(host.error_boxes[0].text, "Dateizugriff verweigert.");
  EXPECT_EQ(host.error_boxes[1].text, "kaputt.");
  EXPECT_EQ(host.error_boxes[2].text, "Zu wenig Arbeitsspeicher.");

  // What is no std::exception is no failure of the program's and is not swallowed.
  EXPECT_THROW(application.Dispatch([] { throw 42; }), int);
}

// What the user asked for is told with the information icon; every failure with the stop icon.
TEST(GuardTest, ACancelledOperationIsShownAsANoticeAndEveryFailureAsAnError) {
  struct Case {
    const char* name;
    std::function<void()> handler;
    // True when the box is expected to carry the information icon rather than the stop icon.
    bool notice;
  };
  const Case cases[] = {
      {"cancelled", [] { throw ELibOperationCancelled("Abgebrochen: 3 von 10 Dateien wurden gelöscht", {}); },
       true},
      {"cancelled after a failure",
       [] {
         // A cancellation that carries a file failure counts as a failure, not as a notice.
         throw ELibOperationCancelled("Abgebrochen: 3 von 10 Dateien wurden gelöscht",
                                      {{TFileFailure::Kind::kDelete, "C:\\FA\\a.dll", TReason::System(5)}});
       },
       false},
      {"failed",
       [] {
         throw ELibOperationError({{TFileFailure::Kind::kDelete, "C:\\FA\\a.dll", TReason::System(5)}});
       },
       false},
      {"changed files kept",
       [] { throw EChangedFilesKept({TKeptChange{"fa/a.dll", "fa/dorvane.bak/changed/a.dll"}}); }, true},
      {"names differing only in case", [] { TellNamesDifferingOnlyInCase({"Data.txt", "b.txt", "data.TXT"}); },
       true},
      {"file failure", [] { throw EInOutError(5); }, false},
      {"other", [] { throw std::runtime_error("kaputt"); }, false},
  };
  // A fresh host and application for each case, so each case sees exactly one box.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::FakeHost host;
    TApplication application(host, "Dorvane");
    application.Dispatch(c.handler);
    ASSERT_EQ(host.error_boxes.size(), 1u);
    EXPECT_EQ(host.error_boxes[0].notice, c.notice);
    EXPECT_EQ(host.error_boxes[0].caption, "Dorvane");
  }
}

// Each later file of a pair a line, with the earlier file it met; a list without pairs says nothing.
TEST(GuardTest, NamesDifferingOnlyInCaseAreToldFileByFile) {
  // Builds "lib" plus the native separator plus the name, so the expected message matches on
  // either system.
  const auto in_lib = [](const char* name) { return "lib" + std::string(1, platform::NativeSeparator()) + name; };
  // No two names are equal when case is ignored, so nothing is thrown.
  EXPECT_NO_THROW(TellNamesDifferingOnlyInCase({in_lib("a.txt"), in_lib("b.txt")}));
  try {
    // Two pairs: "data.TXT" matches the earlier "Data.txt" and "a.DLL" matches "A.dll". Each later
    // name gets its own line, in list order.
    TellNamesDifferingOnlyInCase({in_lib("Data.txt"), in_lib("A.dll"), in_lib("data.TXT"), in_lib("a.DLL")});
    FAIL() << "nothing told";
  } catch (const ENamesDifferOnlyInCase& told) {
    // The fixed words go through SystemTextOf, as in the message; the file names are compared as
    // given.
    const std::string same = platform::SystemTextOf(" derselben Lib nur in Groß- und Kleinschreibung");
    EXPECT_EQ(told.Message(), in_lib("data.TXT") + platform::SystemTextOf(": unterscheidet sich von Data.txt") +
                                  same + "\n" + in_lib("a.DLL") +
                                  platform::SystemTextOf(": unterscheidet sich von A.dll") + same);
  }
}

// Creates start, fa and other under the test directory and makes start current, so the program
// starts there.
class ProgramTest : public test::CurrentDirectoryTest {
 protected:
  void SetUp() override {
    test::CurrentDirectoryTest::SetUp();
    start_ = MakeDir("start");
    fa_ = MakeDir("fa");
    other_ = MakeDir("other");
    ChangeTo(start_);
  }

  // The executable's path points at the parent directory, but the settings file is written in
  // start, the directory current at start-up.
  std::string Ini() const { return start_ + test::Sep() + "dorvane.ini"; }
  std::string Executable() const { return Dir() + test::Sep() + "dorvane.exe"; }
  // Counts the entries of the host's log that equal call exactly.
  int Count(const std::string& call) const {
    return static_cast<int>(std::count(host_.log.begin(), host_.log.end(), call));
  }

  std::string start_;
  std::string fa_;
  std::string other_;
  test::FakeHost host_;
};

TEST_F(ProgramTest, FirstActivationFocusesChangeToNewLibAndLoadsTheSettingsOnce) {
  // The settings line names fa_, so the first activation moves DirectoryListBox2 there and records
  // start_ as the start directory.
  test::WriteBytes(Ini(), fa_ + "\r\n");
  TProgram program(host_, Executable());
  TForm1& form = program.Form1();
  program.MainWindowActivated();
  EXPECT_EQ(host_.log, std::vector<std::string>{"focus Button2"});
  EXPECT_EQ(form.DirectoryListBox2.Directory(), fa_);
  EXPECT_EQ(program.State().settings.StartDirectory(), start_);

  // Switching away and back, or closing an error box, activates the window again.
  test::WriteBytes(Ini(), other_ + "\r\n");
  // Both the settings file and the current directory change before the second activation; since
  // nothing follows them, the settings were loaded once.
  ChangeTo(other_);
  program.MainWindowActivated();
  EXPECT_EQ(host_.log, std::vector<std::string>{"focus Button2"});
  EXPECT_EQ(form.DirectoryListBox2.Directory(), fa_);
  EXPECT_EQ(program.State().settings.StartDirectory(), start_);
}

TEST_F(ProgramTest, FailedActivationIsShownAndNotRetried) {
  // The settings name a directory that does not exist.
  test::WriteBytes(Ini(), Dir() + test::Sep() + "gone\r\n");
  TProgram program(host_, Executable());
  program.MainWindowActivated();
  // The second activation shows no second box, so the failed load is not tried again.
  program.MainWindowActivated();
  ASSERT_EQ(host_.error_boxes.size(), 1u);
  // The title of "dorvane.exe": cut at the full stop, lower-cased after the first character,
  // "dorvane".
  EXPECT_EQ(host_.error_boxes[0].caption, "dorvane");
  // Either text is accepted, because a missing path can be reported with either system code.
  EXPECT_TRUE(host_.error_boxes[0].text == "Datei nicht gefunden." ||
              host_.error_boxes[0].text == platform::SystemTextOf("Ungültiger Dateiname."))
      << host_.error_boxes[0].text;
  // The tree stays on start_ and the current directory is not moved.
  EXPECT_EQ(program.Form1().DirectoryListBox2.Directory(), start_);
  EXPECT_EQ(Current(), start_);
}

TEST_F(ProgramTest, ExitSavesThenHandlesWaitingMessagesThenQuits) {
  TProgram program(host_, Executable());
  TForm1& form = program.Form1();
  program.MainWindowActivated();
  form.DirectoryListBox2.SetDirectory(fa_);
  std::string saved_when_waiting_ran;
  // A message already waiting: it runs when the program processes pending messages, and reads the
  // file then to show that saving came first.
  host_.waiting.push_back([&] {
    saved_when_waiting_ran = test::ReadBytes(Ini());
    host_.log.push_back("waiting click");
  });

  // The click goes through Dispatch, so a failure reaches the guard.
  program.Dispatch([&] { form.Button3.Click(); });

  EXPECT_EQ(test::ReadBytes(Ini()), fa_ + "\r\n");
  EXPECT_EQ(saved_when_waiting_ran, fa_ + "\r\n");
  EXPECT_EQ(host_.log,
            (std::vector<std::string>{"focus Button2", "process pending messages", "waiting click", "quit"}));
}

TEST_F(ProgramTest, ExitThatCannotSaveShowsTheFailureAndDoesNotQuit) {
  TProgram program(host_, Executable());
  program.MainWindowActivated();
  // With the settings file read-only, saving fails before pending messages are processed or a quit
  // is asked for.
  test::SetReadOnly(Ini(), true);
  program.Dispatch([&] { program.Form1().Button3.Click(); });

  ASSERT_EQ(host_.error_boxes.size(), 1u);
  EXPECT_EQ(host_.error_boxes[0].text, "Dateizugriff verweigert.");
  EXPECT_EQ(Count("process pending messages"), 0);
  EXPECT_EQ(host_.quit_requests, 0);
}

TEST_F(ProgramTest, ClosingTheWindowQuitsWithoutSaving) {
  test::WriteBytes(Ini(), fa_ + "\r\n");
  TProgram program(host_, Executable());
  program.MainWindowActivated();
  // The tree moves, but closing must not write that move to the file.
  program.Form1().DirectoryListBox2.SetDirectory(other_);
  program.MainWindowClosed();
  EXPECT_EQ(host_.quit_requests, 1);
  EXPECT_EQ(Count("process pending messages"), 0);
  EXPECT_EQ(test::ReadBytes(Ini()), fa_ + "\r\n");
}

TEST_F(ProgramTest, NormalRunEndsWithCodeZeroAndTheWindowGoesBeforeTheModels) {
  // The hooks let the fake host drive the program from inside RunProgram: activation when the
  // window is shown, Exit in the loop.
  host_.on_show = [](TProgram& program) { program.MainWindowActivated(); };
  host_.on_loop = [](TProgram& program) { program.Dispatch([&] { program.Form1().Button3.Click(); }); };
  EXPECT_EQ(RunProgram(host_, Executable()), 0);
  EXPECT_EQ(host_.log,
            (std::vector<std::string>{"create window", "show window", "focus Button2", "message loop",
                                      "process pending messages", "quit", "destroy window"}));
  // No directory was chosen, so the tree stayed on start_, and that is what was saved.
  EXPECT_EQ(test::ReadBytes(Ini()), start_ + "\r\n");
}

TEST_F(ProgramTest, StartupFailureIsShownInItsOwnBoxAndEndsWithCodeOne) {
  const struct {
    const char* name;
    std::function<void(test::FakeHost&)> arrange;
    std::string text;  // after the address
    // Whether a window existed to be destroyed; a failure while creating it leaves none.
    bool window_destroyed;
  } cases[] = {
      {"creating the window",
       [](test::FakeHost& host) { host.on_create = [](TProgram&) { throw EInOutError(5); }; }, "EInOutError",
       false},
      {"outside the handlers while running",
       [](test::FakeHost& host) { host.on_loop = [](TProgram&) { throw std::runtime_error("kaputt"); }; },
       "std::runtime_error", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test::FakeHost host;
    // Installs the failing hook on the fresh host.
    c.arrange(host);
    EXPECT_EQ(RunProgram(host, Executable()), 1);
    ASSERT_EQ(host.startup_failure_boxes.size(), 1u);
    EXPECT_EQ(host.startup_failure_boxes[0].caption, "Anwendungsfehler");
    // Class name, module, 8 to 16 hex digits, then a non-empty message ending in a full stop.
    const std::regex shape("Exception " + c.text + " in Modul dorvane\\.exe bei [0-9A-F]{8,16}\\.\n.+\\.");
    EXPECT_TRUE(std::regex_match(host.startup_failure_boxes[0].text, shape))
        << host.startup_failure_boxes[0].text;
    EXPECT_EQ(std::count(host.log.begin(), host.log.end(), "destroy window"), c.window_destroyed ? 1 : 0);
    // A start-up failure never goes through the handlers' error box.
    EXPECT_TRUE(host.error_boxes.empty());
  }
}

#ifndef _WIN32
// Only POSIX systems let the current directory be removed; the trees then cannot start.
TEST_F(ProgramTest, UnreadableCurrentDirectoryAtStartIsAStartupFailure) {
  const std::string doomed = MakeDir("doomed");
  ChangeTo(doomed);
  // The current directory is removed while it is still current.
  fs::remove(doomed);
  EXPECT_EQ(RunProgram(host_, Executable()), 1);
  ASSERT_EQ(host_.startup_failure_boxes.size(), 1u);
  EXPECT_NE(host_.startup_failure_boxes[0].text.find("Exception EInOutError in Modul dorvane.exe bei "),
            std::string::npos);
  // Only the start-up failure box is logged: no window was created.
  EXPECT_EQ(host_.log, std::vector<std::string>{"startup failure box"});
}
#endif

}  // namespace
