#include "tests/support/child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>
#include <utility>

extern char** environ;

namespace test {

struct ChildProcess::System {
  pid_t pid = -1;
  int input = -1;  // the writing end of a Stream::Pipe() input
};

namespace {

std::vector<char*> Pointers(std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  for (auto& string : strings) pointers.push_back(string.data());
  pointers.push_back(nullptr);
  return pointers;
}

std::string NameOf(const std::string& variable) {
  return variable.substr(0, variable.find('='));
}

// This process's environment, with the variables given set over it.
std::vector<std::string> Environment(const std::vector<std::string>& set) {
  std::vector<std::string> environment;
  for (char** variable = environ; *variable != nullptr; ++variable) {
    const std::string name = NameOf(*variable);
    bool replaced = false;
    for (const auto& given : set) replaced = replaced || NameOf(given) == name;
    if (!replaced) environment.emplace_back(*variable);
  }
  environment.insert(environment.end(), set.begin(), set.end());
  return environment;
}

ExitStatus StatusOf(int status) {
  ExitStatus ended;
  if (WIFEXITED(status)) ended.code = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) ended.signal = WTERMSIG(status);
  return ended;
}

// The spawn's own objects, released however the start goes.
class SpawnActions {
 public:
  SpawnActions() {
    posix_spawn_file_actions_init(&actions_);
    posix_spawnattr_init(&attributes_);
  }
  SpawnActions(const SpawnActions&) = delete;
  SpawnActions& operator=(const SpawnActions&) = delete;
  ~SpawnActions() {
    posix_spawnattr_destroy(&attributes_);
    posix_spawn_file_actions_destroy(&actions_);
    for (const int fd : close_after_start_) ::close(fd);
  }

  // The child's descriptor `fd` is the stream; `pipe_input` takes the writing end of an input
  // pipe. Returns what went wrong, or nothing.
  std::string Redirect(int fd, const Stream& stream, int* pipe_input) {
    const bool input = fd == STDIN_FILENO;
    switch (stream.kind) {
      case Stream::Kind::kInherited:
        return {};
      case Stream::Kind::kNull:
        posix_spawn_file_actions_addopen(&actions_, fd, "/dev/null", input ? O_RDONLY : O_WRONLY, 0);
        return {};
      case Stream::Kind::kFile:
        posix_spawn_file_actions_addopen(&actions_, fd, stream.path.c_str(),
                                         input ? O_RDONLY : O_WRONLY | O_CREAT | O_TRUNC, 0644);
        return {};
      case Stream::Kind::kCaptured:
        // An output's capture is a file by now.
        return "standard input cannot be captured";
      case Stream::Kind::kPipe: {
        if (!input) return "only standard input is a pipe";
        int ends[2];
        if (::pipe2(ends, O_CLOEXEC) != 0) return std::string("no pipe: ") + std::strerror(errno);
        // dup2 leaves the child's copy open across its exec; the originals close with it.
        posix_spawn_file_actions_adddup2(&actions_, ends[0], fd);
        close_after_start_.push_back(ends[0]);
        *pipe_input = ends[1];
        return {};
      }
    }
    return {};
  }

  // A session of its own, whose controlling terminal is the first terminal it opens: this one.
  void OnTerminal(const std::string& terminal) {
    posix_spawnattr_setflags(&attributes_, POSIX_SPAWN_SETSID);
    posix_spawn_file_actions_addopen(&actions_, STDIN_FILENO, terminal.c_str(), O_RDWR, 0);
    posix_spawn_file_actions_adddup2(&actions_, STDIN_FILENO, STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions_, STDIN_FILENO, STDERR_FILENO);
  }

  void StartIn(const std::string& directory) {
    posix_spawn_file_actions_addchdir_np(&actions_, directory.c_str());
  }

  const posix_spawn_file_actions_t* Actions() const { return &actions_; }
  const posix_spawnattr_t* Attributes() const { return &attributes_; }

 private:
  posix_spawn_file_actions_t actions_;
  posix_spawnattr_t attributes_;
  std::vector<int> close_after_start_;
};

}  // namespace

ChildProcess::System* ChildProcess::NewSystem() {
  return new System;
}

void ChildProcess::SystemDeleter::operator()(System* system) const {
  delete system;
}

void ChildProcess::Start(const std::vector<std::string>& arguments, const ChildOptions& options) {
  if (arguments.empty()) {
    failure_ = "no program to start";
    return;
  }
  SpawnActions spawn;
  if (!options.terminal.empty()) {
    spawn.OnTerminal(options.terminal);
  } else {
    for (const auto& [fd, stream] :
         {std::pair{STDIN_FILENO, &options.in}, std::pair{STDOUT_FILENO, &options.out},
          std::pair{STDERR_FILENO, &options.err}}) {
      failure_ = spawn.Redirect(fd, *stream, &system_->input);
      if (!failure_.empty()) {
        CloseInput();
        return;
      }
    }
  }
  if (!options.directory.empty()) spawn.StartIn(options.directory);

  std::vector<std::string> argument_strings = arguments;
  std::vector<std::string> environment = Environment(options.environment);
  const auto argv = Pointers(argument_strings);
  const auto envp = Pointers(environment);
  const int error = posix_spawn(&system_->pid, arguments[0].c_str(), spawn.Actions(), spawn.Attributes(),
                                argv.data(), envp.data());
  if (error != 0) {
    failure_ = "cannot start " + arguments[0] + ": " + std::strerror(error);
    system_->pid = -1;
    CloseInput();
    return;
  }
  started_ = true;
}

long ChildProcess::Id() const {
  return system_->pid;
}

bool ChildProcess::WriteInput(const std::string& bytes) {
  if (system_->input < 0) return false;
  // A child that stopped reading would end this process with SIGPIPE: the signal is held back
  // for the write and taken away again, so that the write fails instead.
  sigset_t pipe_signal;
  sigset_t before;
  sigemptyset(&pipe_signal);
  sigaddset(&pipe_signal, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipe_signal, &before);
  std::size_t written = 0;
  bool broken = false;
  while (written < bytes.size() && !broken) {
    const ssize_t got = ::write(system_->input, bytes.data() + written, bytes.size() - written);
    if (got > 0) written += static_cast<std::size_t>(got);
    broken = got < 0 && errno != EINTR;
  }
  if (broken && errno == EPIPE) {
    const timespec now{};
    sigtimedwait(&pipe_signal, nullptr, &now);
  }
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
  return !broken;
}

void ChildProcess::CloseInput() {
  if (system_->input < 0) return;
  ::close(system_->input);
  system_->input = -1;
}

std::optional<ExitStatus> ChildProcess::SystemWait(
    std::optional<std::chrono::steady_clock::duration> timeout) {
  int status = 0;
  if (!timeout) {
    pid_t reaped;
    do {
      reaped = ::waitpid(system_->pid, &status, 0);
    } while (reaped < 0 && errno == EINTR);
    return reaped == system_->pid ? StatusOf(status) : ExitStatus{};
  }
  // Looked at often, so that a test that kills the child after a delay kills it close to then.
  const auto deadline = std::chrono::steady_clock::now() + *timeout;
  for (;;) {
    const pid_t reaped = ::waitpid(system_->pid, &status, WNOHANG);
    if (reaped == system_->pid) return StatusOf(status);
    if (reaped < 0 && errno != EINTR) return ExitStatus{};
    if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
}

void ChildProcess::Kill() {
  Signal(SIGKILL);
}

bool ChildProcess::Signal(int number) {
  if (!started_ || ended_) return false;
  return ::kill(system_->pid, number) == 0;
}

}  // namespace test
