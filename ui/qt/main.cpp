#include <QApplication>

#include "ui/project1.h"
#include "ui/qt/qt_host.h"

int main(int, char** argv) {
  // The program takes no arguments: Qt sees none of them either.
  int qt_argc = 1;
  char* qt_argv[] = {argv[0], nullptr};
  QApplication application(qt_argc, qt_argv);
  TQtHost host;
  return RunProgram(host);
}
