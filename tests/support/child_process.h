#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// A second process, started from a vector of arguments and never through a shell, so that no
// argument needs quoting for one. CMake picks the system's part (posix/ or win32/).
namespace test {

// Where one of the child's standard streams goes, or comes from.
struct Stream {
  enum class Kind {
    kInherited,  // this process's own
    kNull,       // the null device
    kFile,       // a file: made anew for output, read for input
    kCaptured,   // output only: kept, and given back as a string once the child has ended
    kPipe,       // input only: what WriteInput() writes, until CloseInput()
  };
  Kind kind = Kind::kInherited;
  std::string path;  // of kFile

  static Stream Inherited() { return {}; }
  static Stream Null() { return {Kind::kNull, {}}; }
  static Stream File(std::string path) { return {Kind::kFile, std::move(path)}; }
  static Stream Captured() { return {Kind::kCaptured, {}}; }
  static Stream Pipe() { return {Kind::kPipe, {}}; }
};

struct ChildOptions {
  Stream in;
  Stream out;
  Stream err;
  // "NAME=value", set in the child's environment over this process's.
  std::vector<std::string> environment;
  // Where the child starts; empty: this process's current directory.
  std::string directory;
  // POSIX: the slave side of a pseudo-terminal (its path), which becomes the child's controlling
  // terminal in a session of its own and all three of its standard streams, in place of the
  // streams above. Windows has no such terminals and refuses to start the child.
  std::string terminal;
  // Windows: the show request a launcher passes (STARTUPINFO's wShowWindow, SW_...). Other
  // systems have none, and start the child as they always do.
  std::optional<unsigned short> show_window;
};

// How a child ended.
struct ExitStatus {
  int code = -1;   // its exit code; -1 when a signal ended it, or it could not be waited for
  int signal = 0;  // POSIX: the signal that ended it; 0 when it exited
};

class ChildProcess {
 public:
  // Starts arguments[0], the path of a program (not looked for along PATH), with the other
  // arguments as its own.
  explicit ChildProcess(const std::vector<std::string>& arguments, const ChildOptions& options = {});
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;
  // A child still running then is killed and waited for.
  ~ChildProcess();

  bool Started() const { return started_; }
  // Why it did not start.
  const std::string& Failure() const { return failure_; }
  // The system's number of the process, for looking at it from outside (its windows, /proc).
  long Id() const;

  // Feed the standard input of a child started with Stream::Pipe(); false when it is not read
  // any more. Closing it ends the input, as the end of a file does.
  bool WriteInput(const std::string& bytes);
  void CloseInput();

  // Waits for the end.
  ExitStatus Wait();
  // Waits for the end at most this long; nothing while the child is still running.
  std::optional<ExitStatus> WaitFor(std::chrono::steady_clock::duration timeout);

  // Ends the child at once, without a chance to clean up (SIGKILL; TerminateProcess with the exit
  // code 137, the code a shell reports for a SIGKILL).
  void Kill();
  // POSIX: sends the signal. Windows has no signals: false, and nothing is sent.
  bool Signal(int number);

  // What a Stream::Captured() output held, once the child has ended.
  const std::string& Out() const { return out_; }
  const std::string& Err() const { return err_; }

 private:
  // The process as the system knows it, made and ended by posix/ or win32/.
  struct System;
  struct SystemDeleter {
    void operator()(System* system) const;
  };
  static System* NewSystem();

  // The options with every captured output turned into a temporary file of its own.
  ChildOptions WithCaptureFiles(const ChildOptions& options);
  void Start(const std::vector<std::string>& arguments, const ChildOptions& options);
  // Waits as long as it is given, or for the end.
  std::optional<ExitStatus> SystemWait(std::optional<std::chrono::steady_clock::duration> timeout);
  void Ended(const ExitStatus& status);
  void EndIfRunning();

  std::unique_ptr<System, SystemDeleter> system_;
  bool started_ = false;
  std::string failure_;
  std::optional<ExitStatus> ended_;
  // Where captured output waits until the end: temporary files, so that a child that writes a lot
  // never waits for a reader.
  std::string out_file_;
  std::string err_file_;
  std::string out_;
  std::string err_;
};

// A child run to its end.
struct Ran {
  bool started = false;
  std::string failure;  // why it did not start
  ExitStatus status;
  std::string out;  // what Stream::Captured() outputs held
  std::string err;
};
Ran Run(const std::vector<std::string>& arguments, const ChildOptions& options = {});

}  // namespace test
