/*
 * Gives the fuzz targets one scratch directory for the process and small file helpers; every
 * failure goes through Require, which aborts. ScratchDirectory creates the directory with mkdtemp
 * on its first call, in /dev/shm when that exists, else in the system temp directory. The static's
 * destructor removes it and everything in it at normal exit. ReferenceLines cuts text at the first
 * 0x1A byte, then splits it on CR or CR LF.
 */
#include "fuzz/fuzz_files.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace fuzz {

namespace {

// In memory where the system offers that: every run writes files, and a safe write flushes them.
std::filesystem::path ScratchParent() {
  std::error_code error;
  if (std::filesystem::is_directory("/dev/shm", error)) return "/dev/shm";
  return std::filesystem::temp_directory_path();
}

// Removed with everything in it when the process ends normally.
struct Scratch {
  Scratch() : path((ScratchParent() / "dorvane-fuzz-XXXXXX").string()) {
    // mkdtemp rewrites the XXXXXX in place, so `path` keeps the created name; if it cannot create
    // one, the run aborts at once.
    if (::mkdtemp(path.data()) == nullptr) std::abort();
  }
  ~Scratch() {
    std::error_code error;
    std::filesystem::remove_all(path, error);
  }
  std::string path;
};

}  // namespace

const std::string& ScratchDirectory() {
  // A function-local static: it is made once, on the first call, and destroyed at exit, which
  // removes the directory.
  static const Scratch scratch;
  return scratch.path;
}

void WriteFile(const std::string& path, std::string_view bytes) {
  std::FILE* out = std::fopen(path.c_str(), "wb");
  Require(out != nullptr, "the scratch file cannot be written");
  Require(std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size(),
          "the scratch file was not written whole");
  std::fclose(out);
}

std::string ReadFile(const std::string& path) {
  std::FILE* in = std::fopen(path.c_str(), "rb");
  Require(in != nullptr, "the scratch file cannot be read");
  std::string bytes;
  char buffer[65536];
  // Reads in 64 KiB pieces until fread gives nothing more, appending each piece whole.
  for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, in)) > 0;) bytes.append(buffer, got);
  std::fclose(in);
  return bytes;
}

std::vector<std::string> ReferenceLines(std::string_view bytes) {
  // With no 0x1A byte, find gives npos and the substr keeps everything.
  bytes = bytes.substr(0, bytes.find('\x1a'));
  std::vector<std::string> lines;
  std::size_t position = 0;
  while (position < bytes.size()) {
    // Only a CR ends a line; a LF right after it is skipped with it, and a lone LF stays inside
    // the line. "a\r\nb\rc" gives a, b, c; a trailing CR adds no empty last line.
    const std::size_t cr = bytes.find('\r', position);
    if (cr == std::string_view::npos) {
      lines.emplace_back(bytes.substr(position));
      break;
    }
    lines.emplace_back(bytes.substr(position, cr - position));
    position = cr + 1;
    if (position < bytes.size() && bytes[position] == '\n') ++position;
  }
  return lines;
}

void Require(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "property broken: %s\n", what);
  // The message goes to standard error before abort ends the process.
  std::abort();
}

}  // namespace fuzz
