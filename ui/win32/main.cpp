// dorvane.exe: the window of the tool, for Windows.
#include <windows.h>

#include "ui/project1.h"
#include "ui/win32/win32_host.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  TWin32Host host(instance);
  return RunProgram(host);
}
