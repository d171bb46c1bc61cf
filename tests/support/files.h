#pragma once

#include <string>

namespace test {

// Plain file helpers for setting up and checking fixtures, independent of the code under test.
// ReadBytes fails the test when the file cannot be read.
std::string ReadBytes(const std::string& path);
void WriteBytes(const std::string& path, const std::string& bytes);
bool Exists(const std::string& path);
bool IsDirectory(const std::string& path);
void MakeDirectory(const std::string& path);
void SetReadOnly(const std::string& path, bool read_only);

}  // namespace test
