/*
 * Tests TLineFile, a line-oriented file: reading splits the bytes at CR LF, also ends a line at a
 * lone CR, keeps a lone LF inside the line and stops the data at a Ctrl-Z byte, while writing ends
 * each line with CR LF. The fixture helpers follow the usual call order of Bind, then OpenRead or
 * OpenWrite, then ReadLine until AtEnd or WriteLine, then CloseFile. Other tests break that order
 * on purpose and check the EInOutError code, message and path it raises. Further tests cover
 * OpenReadOrCreate, the path length limit, a file cut short after opening, held and read-only
 * files, and written content replacing the old only at CloseFile.
 */
#include "store/line_file.h"

#include <filesystem>
#include <string>
#include <vector>

#include "platform/system_text.h"
#include "store/io_error.h"
#include "store/messages.h"
#include "tests/support/held_file.h"
#include "tests/support/temp_dir.h"

namespace {

using Lines = std::vector<std::string>;

class LineFileTest : public test::TempDirTest {
 protected:
  // AtEnd is checked before each ReadLine, so an empty file gives no lines and a final CR LF adds
  // no empty line: "a\r\nb\r\n" gives two lines.
  Lines ReadAllLines(const std::string& path) {
    TLineFile file;
    file.Bind(path);
    file.OpenRead();
    Lines lines;
    while (!file.AtEnd()) lines.push_back(file.ReadLine());
    file.CloseFile();
    return lines;
  }

  // The bytes are read back only after CloseFile, because the file's content is replaced only
  // then.
  std::string WriteAllLines(const Lines& lines) {
    const std::string path = PathOf("out.txt");
    TLineFile file;
    file.Bind(path);
    file.OpenWrite();
    for (const auto& line : lines) file.WriteLine(line);
    file.CloseFile();
    return test::ReadBytes(path);
  }
};

// Returns the caught error by value. If nothing is thrown, it records a nonfatal failure and
// returns code 0, so the caller's own expectations still run and fail against that code.
// Exceptions of other types pass through.
template <class F>
EInOutError Raised(F&& call) {
  try {
    call();
  } catch (const EInOutError& error) {
    return error;
  }
  ADD_FAILURE() << "no EInOutError raised";
  return EInOutError(0);
}

struct ReadCase {
  const char* name;
  std::string bytes;
  Lines lines;
};

// Prints only the case name, so a failure does not dump multi-megabyte byte strings.
void PrintTo(const ReadCase& c, std::ostream* os) {
  *os << c.name;
}

class LineFileReadTest : public LineFileTest, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(LineFileReadTest, SplitsTheBytesIntoLines) {
  const auto& c = GetParam();
  EXPECT_EQ(ReadAllLines(Write("in.txt", c.bytes)), c.lines);
}

// "CrAloneEndsALine" traces as "a\r" ending "a", then "\r\n" ending an empty line, then "b". In
// the buffer case, 65535 x's put the CR at byte 65536 and the LF at byte 65537, so a 64 KiB read
// boundary falls between them. 2 << 20 is 2097152 bytes with no line end, which reads as one line.
const ReadCase kReadCases[] = {
    {"Empty", "", {}},
    {"CrLfAlone", "\r\n", {""}},
    {"CrLfEndsTheLastLine", "a\r\nb\r\n", {"a", "b"}},
    {"LastLineWithoutEnd", "a\r\nb", {"a", "b"}},
    {"CrAloneEndsALine", "a\r\r\nb", {"a", "", "b"}},
    {"LfAloneStaysInTheText", "a\nb\r\n", {"a\nb"}},
    {"LfOnlyFileIsOneLine", "a\nb\nc\n", {"a\nb\nc\n"}},
    {"CtrlZEndsTheData",
     "a\x1a"
     "b\r\n",
     {"a"}},
    {"CtrlZAtTheStart",
     "\x1a"
     "a\r\n",
     {}},
    {"CtrlZAfterALineEnd", "a\r\n\x1a\r\nb", {"a"}},
    {"NulAndControlBytesAreText", std::string("a\0\x01\x7f\xff\r\n", 7), {std::string("a\0\x01\x7f\xff", 5)}},
    {"Line300", std::string(300, 'x') + "\r\n", {std::string(300, 'x')}},
    {"CrLfSplitAcrossTheReadBuffer",
     std::string(64 * 1024 - 1, 'x') + "\r\ny",
     {std::string(64 * 1024 - 1, 'x'), "y"}},
    {"LineOfTwoMegabytes", std::string(2 << 20, 'q'), {std::string(2 << 20, 'q')}},
};

// The case name becomes the test name, so each name must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(Cases, LineFileReadTest, ::testing::ValuesIn(kReadCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct WriteCase {
  const char* name;
  Lines lines;
  std::string bytes;
};

void PrintTo(const WriteCase& c, std::ostream* os) {
  *os << c.name;
}

class LineFileWriteTest : public LineFileTest, public ::testing::WithParamInterface<WriteCase> {};

TEST_P(LineFileWriteTest, EndsEveryLineWithCrLfAndNothingElse) {
  const auto& c = GetParam();
  EXPECT_EQ(WriteAllLines(c.lines), c.bytes);
}

// "ManyLinesPastTheBuffer" is 100 lines of 12 bytes, 1200 bytes in all. Each line of
// "LinesAcrossSeveralBlocks" is 18 characters plus CR LF, 400000 bytes in all.
// "LineEndFillsTheBlock" uses kOutputBufferSize - 2 characters, so the CR LF is the last two bytes
// of the first block.
const WriteCase kWriteCases[] = {
    {"Nothing", {}, ""},
    {"OneCharacterThenEmpty", {"a", ""}, "a\r\n\r\n"},
    {"TextUnchanged", {std::string("\0\n\x1a\xe4", 4)}, std::string("\0\n\x1a\xe4\r\n", 6)},
    {"Line300", {std::string(300, 'x')}, std::string(300, 'x') + "\r\n"},
    {"ManyLinesPastTheBuffer", Lines(100, "0123456789"),
     [] {
       std::string bytes;
       for (int i = 0; i < 100; ++i) bytes += "0123456789\r\n";
       return bytes;
     }()},
    // The output goes out in blocks of the buffer's size: lines across several blocks, a line
    // longer than a block between short ones, and a line end that fills a block exactly.
    {"LinesAcrossSeveralBlocks", Lines(20000, "path\\of\\a\\file.dds"),
     [] {
       std::string bytes;
       for (int i = 0; i < 20000; ++i) bytes += "path\\of\\a\\file.dds\r\n";
       return bytes;
     }()},
    {"LineLongerThanABlock", {"a", std::string(TLineFile::kOutputBufferSize * 2 + 7, 'l'), "b"},
     "a\r\n" + std::string(TLineFile::kOutputBufferSize * 2 + 7, 'l') + "\r\nb\r\n"},
    {"LineEndFillsTheBlock", {std::string(TLineFile::kOutputBufferSize - 2, 'f'), "next"},
     std::string(TLineFile::kOutputBufferSize - 2, 'f') + "\r\nnext\r\n"},
};

INSTANTIATE_TEST_SUITE_P(Cases, LineFileWriteTest, ::testing::ValuesIn(kWriteCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The data stops at the Ctrl-Z, so "b" is never read. ReadLine past the end returns empty text
// rather than raising.
TEST_F(LineFileTest, ReadLineAtTheEndGivesEmptyTextAndStaysThere) {
  TLineFile file;
  file.Bind(Write("in.txt",
                  "a\x1a"
                  "b"));
  file.OpenRead();
  EXPECT_EQ(file.ReadLine(), "a");
  EXPECT_TRUE(file.AtEnd());
  EXPECT_EQ(file.ReadLine(), "");
  EXPECT_EQ(file.ReadLine(), "");
  EXPECT_TRUE(file.AtEnd());
}

// Each call made in a state it does not fit, with the code it raises.
TEST_F(LineFileTest, CallsInTheWrongStateRaiseTheirCodes) {
  const std::string path = Write("in.txt", "a\r\n");
  // prepare puts a new file into one state and call makes the one call that does not fit that
  // state.
  struct Case {
    const char* name;
    void (*prepare)(TLineFile& file, const std::string& path);
    void (*call)(TLineFile& file);
    int code;
  };
  auto unbound = [](TLineFile&, const std::string&) {};
  auto closed = [](TLineFile& f, const std::string& p) { f.Bind(p); };
  auto reading = [](TLineFile& f, const std::string& p) {
    f.Bind(p);
    f.OpenRead();
  };
  // Binds a separate ".w" file so OpenWrite never touches in.txt.
  auto writing = [](TLineFile& f, const std::string& p) {
    f.Bind(p + ".w");
    f.OpenWrite();
  };
  const Case cases[] = {
      {"OpenReadUnbound", unbound, [](TLineFile& f) { f.OpenRead(); }, kNotBound},
      {"OpenWriteUnbound", unbound, [](TLineFile& f) { f.OpenWrite(); }, kNotBound},
      {"CloseUnbound", unbound, [](TLineFile& f) { f.CloseFile(); }, kNotOpen},
      {"CloseClosed", closed, [](TLineFile& f) { f.CloseFile(); }, kNotOpen},
      {"AtEndClosed", closed, [](TLineFile& f) { (void)f.AtEnd(); }, kNotOpenForReading},
      {"ReadLineWriting", writing, [](TLineFile& f) { (void)f.ReadLine(); }, kNotOpenForReading},
      {"AtEndWriting", writing, [](TLineFile& f) { (void)f.AtEnd(); }, kNotOpenForReading},
      {"WriteLineReading", reading, [](TLineFile& f) { f.WriteLine("x"); }, kNotOpenForWriting},
      {"WriteLineClosed", closed, [](TLineFile& f) { f.WriteLine("x"); }, kNotOpenForWriting},
  };
  // A new TLineFile for each case, so no state carries over from one case to the next.
  for (const auto& c : cases) {
    TLineFile file;
    c.prepare(file, path);
    const auto error = Raised([&] { c.call(file); });
    EXPECT_EQ(error.IoCode, c.code) << c.name;
    EXPECT_EQ(error.Message(), messages::Format(messages::kIoErrorFormat, {std::to_string(c.code)}))
        << c.name;
  }
}

TEST_F(LineFileTest, MessageTable) {
  // Listed codes map to fixed texts. Any other code, including 0 and negative ones, gives the
  // generic text with its number.
  const std::pair<int, const char*> rows[] = {
      {2, "Datei nicht gefunden"},
      {3, "Ungültiger Dateiname"},
      {4, "Zu viele geöffnete Dateien"},
      {5, "Dateizugriff verweigert"},
      {100, "Versuch hinter dem Dateiende zu lesen"},
      {101, "Zu wenig Speicherplatz"},
      {106, "Ungültige numerische Eingabe"},
      {32, "E/A-Fehler 32"},
      {112, "E/A-Fehler 112"},
      {0, "E/A-Fehler 0"},
      {-7, "E/A-Fehler -7"},
  };
  for (const auto& [code, text] : rows) {
    EXPECT_EQ(EInOutError(code).Message(), platform::SystemTextOf(text)) << code;
    EXPECT_EQ(EInOutError(code).IoCode, code);
  }
}

// A missing file is created with zero bytes and left open in kReading, already at its end.
TEST_F(LineFileTest, OpenReadOrCreateCreatesAnEmptyFileAndOpensIt) {
  const std::string path = PathOf("new.dat");
  TLineFile file;
  file.Bind(path);
  OpenReadOrCreate(file);
  EXPECT_EQ(file.GetState(), TLineFile::State::kReading);
  EXPECT_TRUE(file.AtEnd());
  file.CloseFile();
  EXPECT_EQ(test::ReadBytes(path), "");
}

TEST_F(LineFileTest, OpenReadOrCreateOpensAnExistingFileAtItsStart) {
  TLineFile file;
  file.Bind(Write("old.dat", "first\r\nsecond\r\n"));
  OpenReadOrCreate(file);
  EXPECT_EQ(file.ReadLine(), "first");
}

TEST_F(LineFileTest, OpenReadOrCreateFailures) {
  struct Case {
    const char* name;
    std::string path;
    int code;
    const char* message;
  };
  // A missing directory and an over-long name both give 3, and a directory where the file should
  // be gives 5. The file stays kClosed after each failure.
  const Case cases[] = {
      {"MissingDirectory", PathOf("gone") + test::Sep() + "dorvane.dat", 3, "Ungültiger Dateiname"},
      {"DirectoryInTheWay", MakeDir("dorvane.dat"), 5, "Dateizugriff verweigert"},
      {"PathLongerThan259", PathOf(std::string(260, 'n')), 3, "Ungültiger Dateiname"},
  };
  for (const auto& c : cases) {
    TLineFile file;
    file.Bind(c.path);
    const auto error = Raised([&] { OpenReadOrCreate(file); });
    EXPECT_EQ(error.IoCode, c.code) << c.name;
    EXPECT_EQ(error.Message(), platform::SystemTextOf(c.message)) << c.name;
    EXPECT_EQ(file.GetState(), TLineFile::State::kClosed) << c.name;
  }
}

// A failure names the file it is about, so that a report can say which one.
TEST_F(LineFileTest, AFailureNamesItsFile) {
  const std::string path = PathOf("gone") + test::Sep() + "dorvane.dat";
  TLineFile file;
  file.Bind(path);
  // OpenReadOrCreate, OpenRead and OpenWrite each put the bound path into the error.
  EXPECT_EQ(Raised([&] { OpenReadOrCreate(file); }).Path, path);
  EXPECT_EQ(Raised([&] { file.OpenRead(); }).Path, path);
  EXPECT_EQ(Raised([&] { file.OpenWrite(); }).Path, path);
}

#ifndef _WIN32
// Data that ends before the size the file had when it was opened is not the whole file: a reader
// that took it for that would have the record rewritten without its missing lines.
TEST_F(LineFileTest, DataCutShortAfterTheOpenFailsTheRead) {
  std::string lines;
  // 20000 lines make the file far longer than the 100 bytes it is cut to, so the read runs past
  // the new end.
  for (int i = 0; i < 20000; ++i) lines += "C:\\FA\\file" + std::to_string(i) + ".dll\r\n";
  const std::string path = Write("dorvane.dat", lines);
  TLineFile file;
  file.Bind(path);
  file.OpenRead();
  // The file is shrunk after OpenRead, so the reader still expects the size it had at the open.
  std::filesystem::resize_file(path, 100);
  const auto error = Raised([&] {
    while (!file.AtEnd()) file.ReadLine();
  });
  EXPECT_EQ(error.IoCode, 100);
  EXPECT_EQ(error.Message(), platform::SystemTextOf("Versuch hinter dem Dateiende zu lesen"));
  EXPECT_EQ(error.Path, path);
}
#endif

// The longest path a line file takes is written and read back like any other, also on Windows,
// whose ANSI calls take no longer path: the temporary file beside it must fit as well.
TEST_F(LineFileTest, APathOfExactly259CharactersIsWrittenAndReadBack) {
  const std::string name = "dorvane.dat";
  // The folder name is sized so that Dir, two separators, the folder and the name come to exactly
  // kMaxPathLength. For example, Dir of 40 characters, a separator of 1 and the 11-character name
  // leave 259 - 40 - 2 - 11 = 206. An unsigned underflow from a long Dir would give a huge value,
  // which the 255 check stops.
  const std::size_t rest = TLineFile::kMaxPathLength - Dir().size() - 2 * test::Sep().size() - name.size();
  ASSERT_GT(rest, 0u);
  ASSERT_LE(rest, 255u) << "the temporary directory's path is too short for one folder to fill";
  const std::string folder = MakeDir(std::string(rest, 'd'));
  const std::string path = folder + test::Sep() + name;
  ASSERT_EQ(path.size(), TLineFile::kMaxPathLength);
  // The second round writes over an existing file rather than a newly created one.
  for (const char* line : {"first", "second"}) {
    TLineFile file;
    file.Bind(path);
    OpenReadOrCreate(file);
    file.CloseFile();
    file.OpenWrite();
    file.WriteLine(line);
    file.CloseFile();
    EXPECT_EQ(ReadAllLines(path), Lines{line});
  }
  // After both rounds the folder must hold only the file itself, with nothing left from the
  // writes.
  std::size_t entries = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    ++entries;
    EXPECT_EQ(entry.path().filename().string(), name) << "left behind";
  }
  EXPECT_EQ(entries, 1u);
}

TEST_F(LineFileTest, OpenReadOfAFileHeldForWritingByAnotherProgramIsCode32) {
  const std::string path = Write("held.dat", "x\r\n");
  // The file is held open for writing elsewhere before OpenRead tries it. That open must fail with
  // code 32.
  test::HeldFile held(test::HeldFile::Mode::kWrite, path);
  ASSERT_TRUE(held.Holding());
  TLineFile file;
  file.Bind(path);
  const auto error = Raised([&] { file.OpenRead(); });
  EXPECT_EQ(error.IoCode, 32);
  EXPECT_EQ(error.Message(), "E/A-Fehler 32");
}

TEST_F(LineFileTest, ContentIsReplacedOnlyWhenTheFileIsClosed) {
  const std::string path = Write("data.dat", "old\r\n");
  TLineFile file;
  file.Bind(path);
  file.OpenWrite();
  file.WriteLine(std::string(1000, 'n'));
  // 1000 bytes have been written, yet the file on disk still shows the earlier content.
  EXPECT_EQ(test::ReadBytes(path), "old\r\n") << "the earlier content stays until CloseFile";
  file.CloseFile();
  EXPECT_EQ(test::ReadBytes(path), std::string(1000, 'n') + "\r\n");
}

TEST_F(LineFileTest, AWriteThatNeverClosesLeavesTheEarlierContentWhole) {
  const std::string path = Write("data.dat", "old\r\n");
  {
    TLineFile file;
    file.Bind(path);
    file.OpenWrite();
    file.WriteLine("half");
  }  // an operation that stopped on a failure: the handle is let go, nothing is committed
  EXPECT_EQ(test::ReadBytes(path), "old\r\n");
  TLineFile again;
  again.Bind(path);
  again.OpenRead();
  EXPECT_EQ(again.ReadLine(), "old");
}

TEST_F(LineFileTest, OpenReadAfterOpenWriteWritesOutAndReopens) {
  const std::string path = PathOf("data.dat");
  TLineFile file;
  file.Bind(path);
  file.OpenWrite();
  file.WriteLine("kept");
  // OpenRead straight after OpenWrite, with no CloseFile, first commits "kept" and then reads it
  // back.
  file.OpenRead();
  EXPECT_EQ(file.ReadLine(), "kept");
  EXPECT_TRUE(file.AtEnd());
}

TEST_F(LineFileTest, ReadOnlyFileCanBeReadButNotWritten) {
  const std::string path = Write("ro.dat", "line\r\n");
  test::SetReadOnly(path, true);
  EXPECT_EQ(ReadAllLines(path), Lines{"line"});
  TLineFile file;
  file.Bind(path);
  // The failed OpenWrite leaves the read-only file's bytes unchanged.
  EXPECT_EQ(Raised([&] { file.OpenWrite(); }).IoCode, 5);
  EXPECT_EQ(test::ReadBytes(path), "line\r\n");
}

TEST_F(LineFileTest, AHandleLeftOpenByAFailureDoesNotBlockTheNextOpen) {
  const std::string path = Write("data.dat", "a\r\n");
  TLineFile file;
  file.Bind(path);
  file.OpenRead();
  {
    // Leaving the scope closes the file, so a later OpenWrite on the same path can replace its
    // content.
    TLineFileScope scope(file);  // an operation that ends by an exception while the file is open
  }
  EXPECT_EQ(file.GetState(), TLineFile::State::kClosed);
  TLineFile other;
  other.Bind(path);
  other.OpenWrite();
  other.WriteLine("b");
  other.CloseFile();
  EXPECT_EQ(test::ReadBytes(path), "b\r\n");
}

TEST_F(LineFileTest, BindKeepsTheExactPath) {
  TLineFile file;
  const std::string doubled = Dir() + test::Sep() + test::Sep() + "x.dat";
  file.Bind(doubled);
  // Path() returns the string exactly as bound, though opening resolves the doubled separator to
  // the single-separator file.
  EXPECT_EQ(file.Path(), doubled);
  OpenReadOrCreate(file);
  file.CloseFile();
  EXPECT_TRUE(test::Exists(PathOf("x.dat"))) << "a doubled separator is taken like one";
}

}  // namespace
