// The version information and application manifest of both programs, read as Explorer and the
// loader read them, and held to what `dorvane-cli --version` says.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/cli/run_cli.h"
#include "tests/support/support_program.h"
#include "tests/support/temp_dir.h"

namespace {

struct TProgramFile {
  const char* name;
  const char* description;
  bool has_window;
};

const TProgramFile kPrograms[] = {
    {"dorvane", "Dorvane: installs and removes add-on file sets in an FA directory", true},
    {"dorvane-cli", "Dorvane command-line companion", false},
};

class ResourcesTest : public test::TempDirTest, public ::testing::WithParamInterface<TProgramFile> {
 protected:
  std::string Path() const { return test::SupportProgram(GetParam().name); }

  // The version the companion reports, "0.1.0" from "dorvane-cli 0.1.0".
  std::string ReportedVersion() {
    const test::Outcome outcome = test::RunCli({"--version"}, PathOf("err.txt"));
    EXPECT_EQ(outcome.exit_code, 0);
    const std::string prefix = "dorvane-cli ";
    EXPECT_EQ(outcome.out.rfind(prefix, 0), 0u) << outcome.out;
    std::string version = outcome.out.substr(std::min(prefix.size(), outcome.out.size()));
    while (!version.empty() && (version.back() == '\n' || version.back() == '\r')) version.pop_back();
    return version;
  }
};

void PrintTo(const TProgramFile& program, std::ostream* os) {
  *os << program.name;
}

std::string StringValue(const std::vector<char>& info, const char* name) {
  char* value = nullptr;
  UINT length = 0;
  const std::string query = std::string("\\StringFileInfo\\040904B0\\") + name;
  if (!::VerQueryValueA(info.data(), query.c_str(), reinterpret_cast<void**>(&value), &length) ||
      length == 0) {
    return "(none)";
  }
  return std::string(value);
}

TEST_P(ResourcesTest, VersionInformationNamesTheProgramAndTheVersionThatItReports) {
  const std::string version = ReportedVersion();
  ASSERT_FALSE(version.empty());

  DWORD ignored = 0;
  const DWORD size = ::GetFileVersionInfoSizeA(Path().c_str(), &ignored);
  ASSERT_GT(size, 0u) << "no version information in " << Path();
  std::vector<char> info(size);
  ASSERT_TRUE(::GetFileVersionInfoA(Path().c_str(), 0, size, info.data()));

  EXPECT_EQ(StringValue(info, "FileVersion"), version);
  EXPECT_EQ(StringValue(info, "ProductVersion"), version);
  EXPECT_EQ(StringValue(info, "ProductName"), "Dorvane");
  EXPECT_EQ(StringValue(info, "FileDescription"), GetParam().description);
  EXPECT_EQ(StringValue(info, "OriginalFilename"), std::string(GetParam().name) + ".exe");
  EXPECT_EQ(StringValue(info, "InternalName"), GetParam().name);
  EXPECT_EQ(StringValue(info, "LegalCopyright").rfind("Copyright (C) ", 0), 0u);

  // The numbers Explorer shows beside the strings: the same version, a fourth number of 0.
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  ASSERT_TRUE(::VerQueryValueA(info.data(), "\\", reinterpret_cast<void**>(&fixed), &length));
  ASSERT_EQ(fixed->dwSignature, 0xFEEF04BDu);
  unsigned major = 0, minor = 0, patch = 0;
  ASSERT_EQ(std::sscanf(version.c_str(), "%u.%u.%u", &major, &minor, &patch), 3) << version;
  EXPECT_EQ(fixed->dwFileVersionMS, MAKELONG(minor, major));
  EXPECT_EQ(fixed->dwFileVersionLS, MAKELONG(0, patch));
  EXPECT_EQ(fixed->dwProductVersionMS, fixed->dwFileVersionMS);
  EXPECT_EQ(fixed->dwProductVersionLS, fixed->dwFileVersionLS);
  EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP));
  EXPECT_EQ(fixed->dwFileFlags & VS_FF_DEBUG, 0u);

  // English (United States) in UTF-16, where the strings above were found.
  WORD* translation = nullptr;
  ASSERT_TRUE(::VerQueryValueA(info.data(), "\\VarFileInfo\\Translation",
                               reinterpret_cast<void**>(&translation), &length));
  ASSERT_GE(length, 4u);
  EXPECT_EQ(translation[0], 0x0409);
  EXPECT_EQ(translation[1], 1200);
}

std::string ManifestOf(const std::string& path) {
  const HMODULE module = ::LoadLibraryExA(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  if (module == nullptr) return {};
  std::string text;
  if (const HRSRC found = ::FindResourceA(module, MAKEINTRESOURCEA(1), MAKEINTRESOURCEA(24))) {
    const HGLOBAL loaded = ::LoadResource(module, found);
    const auto* bytes = static_cast<const char*>(::LockResource(loaded));
    if (bytes != nullptr) text.assign(bytes, ::SizeofResource(module, found));
  }
  ::FreeLibrary(module);
  return text;
}

// The loader's manifest (resource 1 of type RT_MANIFEST): run as the user who starts it, the
// Windows versions it was made for, the window's own scaling declared, and no dependency on
// the common controls of version 6, which would change the controls' look.
TEST_P(ResourcesTest, ManifestAsksToRunAsInvokerAndDeclaresItsWindowsAndItsScaling) {
  const std::string manifest = ManifestOf(Path());
  ASSERT_FALSE(manifest.empty()) << "no manifest in " << Path();
  const std::string version = ReportedVersion();
  const char* expected[] = {
      "<requestedExecutionLevel level=\"asInvoker\" uiAccess=\"false\"/>",
      "<supportedOS Id=\"{e2011457-1546-43c5-a5fe-008deee3d3f0}\"/>",  // Vista
      "<supportedOS Id=\"{35138b9a-5d96-4fbd-8e2d-a2440225f93a}\"/>",  // 7
      "<supportedOS Id=\"{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}\"/>",  // 8
      "<supportedOS Id=\"{1f676c76-80e1-4239-95bb-83d0f6d0da78}\"/>",  // 8.1
      "<supportedOS Id=\"{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}\"/>",  // 10 and 11
      // Aware of the system's resolution, which the window takes once; not of each monitor's.
      ">true</dpiAware>",
      ">system</dpiAwareness>",
  };
  for (const char* text : expected) EXPECT_NE(manifest.find(text), std::string::npos) << text;
  EXPECT_NE(manifest.find("version=\"" + version + ".0\""), std::string::npos) << manifest;
  EXPECT_EQ(manifest.find("Common-Controls"), std::string::npos);
  EXPECT_EQ(manifest.find("requireAdministrator"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Programs, ResourcesTest, ::testing::ValuesIn(kPrograms), [](const auto& info) {
  std::string name = info.param.name;
  for (char& c : name) c = c == '-' ? '_' : c;
  return name;
});

}  // namespace
