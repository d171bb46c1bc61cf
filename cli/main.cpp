// dorvane-cli: the install, uninstall and change of the window, for scripts and machines without
// a display. Reads and writes no settings file.
#include <iostream>
#include <streambuf>
#include <string>
#include <string_view>
#include <vector>

#include "cli/companion.h"
#include "platform/console.h"
#include "platform/interrupt.h"

namespace {

// Passes what is written on one whole line at a time: to a console in the console's own
// characters, and into a file or a pipe byte for byte (on Windows the messages and paths are in
// the ANSI code page, which is how the system names the files and the console does not read). A
// line is never cut inside a character that way.
class TConsoleLineBuffer : public std::streambuf {
 public:
  TConsoleLineBuffer(std::ostream& target, platform::StandardStream stream) : target_(target), stream_(stream) {}
  TConsoleLineBuffer(const TConsoleLineBuffer&) = delete;
  TConsoleLineBuffer& operator=(const TConsoleLineBuffer&) = delete;
  ~TConsoleLineBuffer() override { sync(); }

 protected:
  int_type overflow(int_type c) override {
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    pending_.push_back(traits_type::to_char_type(c));
    if (c == '\n') PassOn();
    return c;
  }

  int sync() override {
    PassOn();
    target_.flush();
    return target_ ? 0 : -1;
  }

 private:
  void PassOn() {
    if (pending_.empty()) return;
    if (!platform::WriteToConsole(stream_, pending_)) target_ << pending_;
    pending_.clear();
  }

  std::ostream& target_;
  const platform::StandardStream stream_;
  std::string pending_;
};

}  // namespace

int main(int argc, char** argv) {
  // Standard output carries paths alone (and the usage, in ASCII), and the findings of verify, which
  // are messages naming paths; the messages go to standard error.
  TConsoleLineBuffer out_buffer(std::cout, platform::StandardStream::kOutput);
  TConsoleLineBuffer report_buffer(std::cout, platform::StandardStream::kOutput);
  TConsoleLineBuffer err_buffer(std::cerr, platform::StandardStream::kError);
  std::ostream out(&out_buffer);
  std::ostream report(&report_buffer);
  std::ostream err(&err_buffer);
  platform::StopSafelyOnInterrupt();
  TCompanion companion(out, err, report,
                       TProgressLine::TTerminal{platform::StandardErrorIsTerminal(), platform::TerminalWidth,
                                                platform::StopSignal, SteadyClock()});
  companion.NamesToTerminal(platform::StandardOutputIsTerminal());
  const int code = companion.Run(std::vector<std::string>(argv + 1, argv + argc));
  out.flush();
  report.flush();
  err.flush();
  return code;
}
