// The line-file reader against the reference splitter, on any bytes, also where a line end falls on
// the reader's own buffer boundary; and the writer: the lines read back, written anew, must give
// exactly their texts each followed by CR LF.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/fuzz_files.h"
#include "store/line_file.h"

namespace {

// The reader fills its buffer 64 KiB at a time. An input whose first byte is 1 modulo 4 is shifted
// so that its own bytes begin shortly before that boundary, behind a padding that joins its first
// line; the others are read as they are, which is much faster.
constexpr std::size_t kReaderBuffer = 64 * 1024;

std::string FileBytes(const std::uint8_t* data, std::size_t size) {
  if (size < 2 || data[0] % 4 != 1) return std::string(reinterpret_cast<const char*>(data), size);
  std::string bytes(kReaderBuffer - 1 - data[1], '.');
  bytes.append(reinterpret_cast<const char*>(data) + 2, size - 2);
  return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes = FileBytes(data, size);
  const std::string path = fuzz::ScratchDirectory() + "/lines";
  fuzz::WriteFile(path, bytes);

  TLineFile file;
  file.Bind(path);
  file.OpenRead();
  std::vector<std::string> lines;
  while (!file.AtEnd()) lines.push_back(file.ReadLine());
  fuzz::Require(file.ReadLine().empty() && file.AtEnd(),
                "reading past the end gives an empty line and stays at the end");
  file.CloseFile();
  fuzz::Require(lines == fuzz::ReferenceLines(bytes), "the reader splits the bytes as the reading rules say");

  const std::string written = fuzz::ScratchDirectory() + "/written";
  file.Bind(written);
  file.OpenWrite();
  std::string expected;
  for (const auto& line : lines) {
    file.WriteLine(line);
    expected += line + "\r\n";
  }
  file.CloseFile();
  fuzz::Require(fuzz::ReadFile(written) == expected, "each written line is its text and CR LF, nothing else");
  return 0;
}
