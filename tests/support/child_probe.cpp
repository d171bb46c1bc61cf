// A child for the tests of ChildProcess: it reports what it was given. Usage:
//   child_probe args FILE ARGUMENT...  writes each argument to FILE, each ended by a zero byte
//   child_probe print OUT ERR CODE     writes OUT to standard output, ERR to standard error, exits with CODE
//   child_probe env NAME               writes the variable's value; exits with 3 when it is not set
//   child_probe cwd                    writes the current directory
//   child_probe copy                   copies standard input to standard output until it ends
//   child_probe sleep                  waits a minute, for a test to end it before
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  const std::string mode = argv[1];
  if (mode == "args" && argc >= 3) {
    std::ofstream file(argv[2], std::ios::binary);
    for (int i = 3; i < argc; ++i) file << argv[i] << '\0';
    return file.good() ? 0 : 1;
  }
  if (mode == "print" && argc == 5) {
    std::fputs(argv[2], stdout);
    std::fputs(argv[3], stderr);
    return std::atoi(argv[4]);
  }
  if (mode == "env" && argc == 3) {
    const char* value = std::getenv(argv[2]);
    if (value == nullptr) return 3;
    std::fputs(value, stdout);
    return 0;
  }
  if (mode == "cwd") {
    std::fputs(std::filesystem::current_path().string().c_str(), stdout);
    return 0;
  }
  if (mode == "copy") {
    for (int c; (c = std::getchar()) != EOF;) std::putchar(c);
    return 0;
  }
  if (mode == "sleep") {
    std::this_thread::sleep_for(std::chrono::minutes(1));
    return 0;
  }
  return 2;
}
