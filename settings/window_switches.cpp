/*
 * Reads and writes the window switches file, a small key=value text in the start directory.
 * ReadWindowSwitches loads the whole file and hands it to ParseWindowSwitches. A failure to open
 * or read, or a file over kLongestFile, yields default switches rather than an error.
 * WriteWindowSwitches formats the single line and throws EInOutError when opening, writing or
 * committing fails.
 */
#include "settings/window_switches.h"

#include <array>
#include <cctype>
#include <optional>

#include "platform/file.h"
#include "platform/path_style.h"
#include "store/io_error.h"

namespace {

constexpr std::string_view kIncludeSubfolders = "IncludeSubfolders";
// Far more than the file ever holds: a longer file is not one of ours.
constexpr std::size_t kLongestFile = 64 * 1024;

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
  return text;
}

// Compares byte by byte through std::tolower, so only letter case is ignored.
bool SameWord(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  }
  return true;
}

// Accepts 1, 0, and true or false in any case. Anything else, such as "yes", gives no value.
std::optional<bool> SwitchValue(std::string_view value) {
  if (value == "1" || SameWord(value, "true")) return true;
  if (value == "0" || SameWord(value, "false")) return false;
  return std::nullopt;
}

}  // namespace

std::string WindowSwitchesPath(const std::string& start_directory) {
  return start_directory + platform::NativeSeparator() + "dorvane-window.ini";
}

// Lines without '=', with an unreadable value or with another key are skipped. When the key
// appears twice, the last readable line wins. Trimming drops a trailing "\r", so CRLF text parses
// like LF text.
TWindowSwitches ParseWindowSwitches(std::string_view text) {
  TWindowSwitches switches;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    const std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos) continue;
    const auto value = SwitchValue(Trimmed(line.substr(equals + 1)));
    if (!value) continue;
    if (SameWord(Trimmed(line.substr(0, equals)), kIncludeSubfolders)) switches.include_subfolders = *value;
  }
  return switches;
}

std::string FormatWindowSwitches(const TWindowSwitches& switches) {
  return std::string(kIncludeSubfolders) + "=" + (switches.include_subfolders ? "1" : "0") + "\r\n";
}

TWindowSwitches ReadWindowSwitches(const std::string& path) {
  auto reader = platform::FileReader::Open(path);
  if (!reader) return {};
  std::string text;
  std::array<char, 4096> buffer;
  for (;;) {
    const auto read = reader->Read(buffer.data(), buffer.size());
    if (!read) return {};
    if (*read == 0) break;
    text.append(buffer.data(), *read);
    // Checked after each chunk, so up to 4096 bytes past the limit are held before giving up.
    if (text.size() > kLongestFile) return {};
  }
  (void)reader->Close();
  return ParseWindowSwitches(text);
}

void WriteWindowSwitches(const std::string& path, const TWindowSwitches& switches) {
  auto writer = platform::FileWriter::Open(path);
  if (!writer) throw EInOutError(writer.code());
  const std::string text = FormatWindowSwitches(switches);
  if (const auto written = writer->Write(text.data(), text.size()); !written)
    throw EInOutError(written.code());
  // A failed commit also throws, so the write counts as done only after Commit succeeds.
  if (const auto committed = writer->Commit(); !committed) throw EInOutError(committed.code());
}
