/*
 * The Windows side of ChildProcess. Start fills a STARTUPINFOA, opens the child's stream handles
 * through StreamHandles, builds the command line and an environment block when variables are
 * given, and calls CreateProcessA. System keeps the process and thread handles and the writing end
 * of an input pipe. WriteInput and CloseInput work on that end. SystemWait waits on the process
 * handle. A terminal option makes Start fail, and Signal returns false.
 */
#include "tests/support/child_process.h"

#include <windows.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <tuple>
#include <vector>

#include "tests/support/windows_command_line.h"

namespace test {

struct ChildProcess::System {
  PROCESS_INFORMATION process{};
  HANDLE input = nullptr;  // the writing end of a Stream::Pipe() input
};

namespace {

// The exit code given to TerminateProcess, which SystemWait then reports for a killed child.
constexpr UINT kKilledExitCode = 137;

std::string SystemFailure(const std::string& what) {
  return what + ": error " + std::to_string(::GetLastError());
}

// The child's ends of its standard streams, inheritable for the start and closed here after it.
// Only these are made inheritable, so that no child keeps another one's pipe open.
class StreamHandles {
 public:
  StreamHandles() = default;
  StreamHandles(const StreamHandles&) = delete;
  StreamHandles& operator=(const StreamHandles&) = delete;
  // Runs once Start returns, so after a successful start only the child holds these ends. The
  // parent's pipe end is not among them.
  ~StreamHandles() {
    for (const HANDLE handle : opened_) ::CloseHandle(handle);
  }

  // The child's handle for one stream in `child_end`; `pipe_input` takes the writing end of an
  // input pipe. Returns what went wrong, or nothing.
  std::string Open(DWORD which, const Stream& stream, HANDLE* child_end, HANDLE* pipe_input) {
    const bool input = which == STD_INPUT_HANDLE;
    // Handles opened with these attributes are inheritable.
    SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE handle = INVALID_HANDLE_VALUE;
    switch (stream.kind) {
      case Stream::Kind::kInherited: {
        const HANDLE own = ::GetStdHandle(which);
        // With no own handle of that kind, the null or invalid value is passed on and nothing is
        // opened or recorded.
        if (own == nullptr || own == INVALID_HANDLE_VALUE) {
          *child_end = own;
          return {};
        }
        // The own handle may not be inheritable, so an inheritable copy is made. The copy is
        // closed after the start.
        if (!::DuplicateHandle(::GetCurrentProcess(), own, ::GetCurrentProcess(), &handle, 0, TRUE,
                               DUPLICATE_SAME_ACCESS))
          return SystemFailure("cannot hand on a standard handle");
        break;
      }
      case Stream::Kind::kNull:
        // For input, NUL reads as empty; for output, it discards what is written.
        handle = ::CreateFileA("NUL", input ? GENERIC_READ : GENERIC_WRITE,
                               FILE_SHARE_READ | FILE_SHARE_WRITE, &inherited, OPEN_EXISTING, 0, nullptr);
        if (handle == INVALID_HANDLE_VALUE) return SystemFailure("cannot open NUL");
        break;
      case Stream::Kind::kFile:
        // The sharing flags let a test read, replace or delete the output file while the child
        // still has it open. Output replaces any existing file, while input must already exist.
        handle = ::CreateFileA(stream.path.c_str(), input ? GENERIC_READ : GENERIC_WRITE,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, &inherited,
                               input ? OPEN_EXISTING : CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle == INVALID_HANDLE_VALUE) return SystemFailure("cannot open " + stream.path);
        break;
      case Stream::Kind::kCaptured:
        // An output's capture is a file by now.
        return "standard input cannot be captured";
      case Stream::Kind::kPipe: {
        if (!input) return "only standard input is a pipe";
        HANDLE write_end = nullptr;
        // Both ends are created inheritable. The write end's flag is cleared next, because a child
        // holding its own write end would never see its input end.
        if (!::CreatePipe(&handle, &write_end, &inherited, 0)) return SystemFailure("no pipe");
        ::SetHandleInformation(write_end, HANDLE_FLAG_INHERIT, 0);
        *pipe_input = write_end;
        break;
      }
    }
    // Recorded so that the destructor closes it after the start.
    opened_.push_back(handle);
    *child_end = handle;
    return {};
  }

 private:
  std::vector<HANDLE> opened_;
};

// For "PATH=x" this gives "PATH". Searching from index 1 skips a leading '='.
std::string NameOf(const std::string& variable) {
  // The names of the drives' current directories begin with their '=': "=C:=C:\dir".
  return variable.substr(0, variable.find('=', 1));
}

// Windows matches variable names without regard to case, so names are compared folded.
std::string Folded(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// This process's environment with the variables given set over it, as CreateProcess takes it:
// "NAME=value" strings each ended by a zero, sorted by name whatever its case, and one zero more.
std::string EnvironmentBlock(const std::vector<std::string>& set) {
  // The given variables come first, then each inherited one whose folded name none of them shares.
  std::vector<std::string> environment = set;
  char* const own = ::GetEnvironmentStringsA();
  for (const char* variable = own; *variable != '\0'; variable += std::strlen(variable) + 1) {
    const std::string name = Folded(NameOf(variable));
    const bool replaced = std::any_of(
        set.begin(), set.end(), [&](const std::string& given) { return Folded(NameOf(given)) == name; });
    if (!replaced) environment.emplace_back(variable);
  }
  ::FreeEnvironmentStringsA(own);
  // Sorting is by folded name only. stable_sort keeps variables with equal folded names in their
  // earlier order.
  std::stable_sort(environment.begin(), environment.end(), [](const std::string& a, const std::string& b) {
    return Folded(NameOf(a)) < Folded(NameOf(b));
  });
  std::string block;
  for (const auto& variable : environment) block += variable + '\0';
  // The extra zero ends the block.
  return block + '\0';
}

}  // namespace

ChildProcess::System* ChildProcess::NewSystem() {
  return new System;
}

void ChildProcess::SystemDeleter::operator()(System* system) const {
  // hProcess is null when the start never succeeded, and then there is nothing to close.
  if (system->process.hProcess != nullptr) {
    ::CloseHandle(system->process.hThread);
    ::CloseHandle(system->process.hProcess);
  }
  delete system;
}

void ChildProcess::Start(const std::vector<std::string>& arguments, const ChildOptions& options) {
  if (arguments.empty()) {
    failure_ = "no program to start";
    return;
  }
  // This is checked before any handle is opened, so nothing has to be closed.
  if (!options.terminal.empty()) {
    failure_ = "Windows has no pseudo-terminals to start a program on";
    return;
  }
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  // Only when show_window is set does the child's window get that show state.
  if (options.show_window) {
    startup.dwFlags |= STARTF_USESHOWWINDOW;
    startup.wShowWindow = *options.show_window;
  }
  StreamHandles streams;
  // Handles are inherited only when a stream is redirected, so an unredirected child inherits no
  // handle at all.
  const bool redirected = options.in.kind != Stream::Kind::kInherited ||
                          options.out.kind != Stream::Kind::kInherited ||
                          options.err.kind != Stream::Kind::kInherited;
  if (redirected) {
    startup.dwFlags |= STARTF_USESTDHANDLES;
    for (const auto& [which, stream, child_end] :
         {std::tuple{STD_INPUT_HANDLE, &options.in, &startup.hStdInput},
          std::tuple{STD_OUTPUT_HANDLE, &options.out, &startup.hStdOutput},
          std::tuple{STD_ERROR_HANDLE, &options.err, &startup.hStdError}}) {
      // Each Open writes the child's handle into startup. On a failure the pipe's write end is
      // closed here, and streams closes the child ends already opened.
      failure_ = streams.Open(which, *stream, child_end, &system_->input);
      if (!failure_.empty()) {
        CloseInput();
        return;
      }
    }
  }
  // CreateProcessA may change the command line, so a writable copy is passed.
  std::string command_line = WindowsCommandLine(arguments);
  std::string environment;
  // Without given variables the block stays empty, nullptr is passed, and the child gets this
  // process's environment.
  if (!options.environment.empty()) environment = EnvironmentBlock(options.environment);
  started_ =
      ::CreateProcessA(arguments[0].c_str(), command_line.data(), nullptr, nullptr, redirected ? TRUE : FALSE,
                       0, environment.empty() ? nullptr : environment.data(),
                       options.directory.empty() ? nullptr : options.directory.c_str(), &startup,
                       &system_->process) != FALSE;
  // On failure the write end is closed, so no pipe is left open.
  if (!started_) {
    failure_ = SystemFailure("cannot start " + arguments[0]);
    CloseInput();
  }
}

long ChildProcess::Id() const {
  // The id of the process CreateProcessA started.
  return static_cast<long>(system_->process.dwProcessId);
}

bool ChildProcess::WriteInput(const std::string& bytes) {
  // Without a Stream::Pipe() input, or once CloseInput has run, there is nothing to write to.
  if (system_->input == nullptr) return false;
  std::size_t written = 0;
  while (written < bytes.size()) {
    DWORD wrote = 0;
    // WriteFile may write less than asked, so the loop repeats with the rest. A failure, such as a
    // child that has closed its end, returns false.
    if (!::WriteFile(system_->input, bytes.data() + written, static_cast<DWORD>(bytes.size() - written),
                     &wrote, nullptr))
      return false;
    written += wrote;
  }
  return true;
}

void ChildProcess::CloseInput() {
  if (system_->input == nullptr) return;
  ::CloseHandle(system_->input);
  system_->input = nullptr;
}

std::optional<ExitStatus> ChildProcess::SystemWait(
    std::optional<std::chrono::steady_clock::duration> timeout) {
  // INFINITE waits for as long as the child runs.
  DWORD milliseconds = INFINITE;
  if (timeout) {
    // Rounding up means a 1.5 ms timeout waits 2 ms rather than 1. The clamp keeps a negative
    // timeout at 0 and keeps a very long one below INFINITE, which would mean no limit.
    const auto rounded_up = std::chrono::ceil<std::chrono::milliseconds>(*timeout).count();
    milliseconds = static_cast<DWORD>(std::clamp<long long>(rounded_up, 0, INFINITE - 1));
  }
  const DWORD waited = ::WaitForSingleObject(system_->process.hProcess, milliseconds);
  // A timeout means the child is still running.
  if (waited == WAIT_TIMEOUT) return std::nullopt;
  ExitStatus ended;
  DWORD code = 0;
  // Any other result, such as WAIT_FAILED, or an unreadable exit code gives an ExitStatus with no
  // code.
  if (waited == WAIT_OBJECT_0 && ::GetExitCodeProcess(system_->process.hProcess, &code))
    ended.code = static_cast<int>(code);
  return ended;
}

void ChildProcess::Kill() {
  // A child that never started or has already ended is left alone.
  if (started_ && !ended_) ::TerminateProcess(system_->process.hProcess, kKilledExitCode);
}

// Windows has no signals to send here, so this always returns false.
bool ChildProcess::Signal(int) {
  return false;
}

}  // namespace test
