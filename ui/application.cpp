/*
 * Builds the texts of the program's failure boxes and guards window events. ProgramTitle gives the
 * caption, and StartupFailureText formats failures raised outside any event.
 * TApplication::Dispatch turns a std::exception escaping a handler into a box shown through the
 * host.
 */
#include "ui/application.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <typeinfo>

#if __has_include(<cxxabi.h>)
#include <cxxabi.h>
#endif

#include "platform/collation.h"
#include "store/exception.h"
#include "ui/error_text.h"

// For example, "DORVANE.EXE" is cut to "DORVANE" and becomes "Dorvane"; a name with no full stop
// is kept whole. The first character's length comes from the rules, so a multi-byte first
// character is kept intact.
std::string ProgramTitle(const std::string& executable_path, const TPathRules& rules) {
  std::string name = rules.FileNameOf(executable_path);
  name = name.substr(0, name.find('.'));
  const std::size_t first = rules.FirstCharacterLength(name);
  return name.substr(0, first) + platform::LowerCaseText(std::string_view(name).substr(first));
}

std::string ProgramTitle(const std::string& executable_path) {
  return ProgramTitle(executable_path, TPathRules::Native());
}

std::string FailureClassName(const std::exception& failure) {
  // The program's own exceptions report ClassName(); other types are demangled where the C++ ABI
  // header exists, and the raw typeid name is the fallback.
  if (const auto* own = dynamic_cast<const Exception*>(&failure)) return own->ClassName();
  const char* name = typeid(failure).name();
#if __has_include(<cxxabi.h>)
  int status = 0;
  const std::unique_ptr<char, void (*)(void*)> readable(abi::__cxa_demangle(name, nullptr, nullptr, &status),
                                                        std::free);
  if (status == 0 && readable) return readable.get();
#endif
  return name;
}

std::string StartupFailureText(const std::string& class_name, const std::string& module_name,
                               const void* address, const std::string& message,
                               const platform::LeadByteTable& lead_bytes) {
  // Holds two hexadecimal digits per pointer byte plus the terminator; with 8-byte pointers,
  // address 0x401000 is written as "0000000000401000".
  char written[2 * sizeof(void*) + 1];
  std::snprintf(written, sizeof written, "%0*llX", static_cast<int>(2 * sizeof(void*)),
                static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(address)));
  std::string text =
      "Exception " + class_name + " in Modul " + module_name + " bei " + written + ".\n" + message;
  // The check goes through the lead-byte table, so the trailing byte of a double-byte character is
  // never taken for a full stop.
  if (!message.empty() && !lead_bytes.EndsWithCharacter(message, '.')) text += '.';
  return text;
}

void TApplication::Dispatch(const std::function<void()>& handler) {
  try {
    handler();
  } catch (const std::exception& failure) {
    ShowFailure(failure);
  }
}

void TApplication::ShowFailure(const std::exception& failure) {
  const std::string text = ErrorBoxText(FailureMessage(failure));
  // Failures classed as information go to the notice box; every other failure goes to the error
  // box.
  if (FailureBoxIcon(failure) == TBoxIcon::kInformation) {
    host_.ShowNoticeBox(title_, text);
    return;
  }
  host_.ShowErrorBox(title_, text);
}
