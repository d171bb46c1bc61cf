// Holds a file open through the platform layer, or a directory's lock, until its standard input
// ends, so that tests can meet a handle of a second process. Usage: hold_file read|write|lock PATH MARKER
// MARKER is written once the file is open, MARKER.failed when it cannot be opened; it lies outside
// the directory under test, which must see no file of the holder's own.
#include <cstdio>
#include <fstream>
#include <optional>
#include <string>

#include "platform/directory_lock.h"
#include "platform/file.h"

int main(int argc, char** argv) {
  if (argc != 4) return 2;
  const std::string mode = argv[1];
  const std::string path = argv[2];
  const std::string marker = argv[3];
  std::optional<platform::FileReader> reader;
  std::optional<platform::FileWriter> writer;
  std::optional<platform::DirectoryLock> lock;
  if (mode == "lock") {
    auto taken = platform::DirectoryLock::Take(path);
    if (taken) lock.emplace(std::move(*taken));
  } else if (mode == "read") {
    auto opened = platform::FileReader::Open(path);
    if (opened) reader.emplace(std::move(*opened));
  } else {
    auto opened = platform::FileWriter::Open(path);
    if (opened) writer.emplace(std::move(*opened));
  }
  const bool holding = reader.has_value() || writer.has_value() || lock.has_value();
  std::ofstream(marker + (holding ? "" : ".failed")) << "1";
  while (std::getchar() != EOF) {
  }
  return holding ? 0 : 1;
}
