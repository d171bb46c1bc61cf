/*
 * Creates the Qt application, then runs the program on a Qt host.
 */
#include "ui/project1.h"
#include "ui/qt/qt_host.h"

int main(int argc, char** argv) {
  const auto application = MakeQtApplication(argc, argv);
  TQtHost host;
  return RunProgram(host);
}
