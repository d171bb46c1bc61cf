#pragma once

#include <array>
#include <string>
#include <vector>

#include "ui/application.h"
#include "ui/controls.h"
#include "ui/directory_list_box.h"
#include "ui/list_box.h"
#include "ui/program_state.h"
#include "ui/source_list.h"

// The main window without its toolkit: its controls' models and its handlers. It keeps no state
// beyond its controls; each handler reads what it needs from them when it runs and calls one
// operation.
class TForm1 : public TObject {
 public:
  // Both directory trees start on the process's current directory; raises EInOutError when it
  // cannot be read.
  TForm1(TProgramState& state, TApplication& application);
  TForm1(const TForm1&) = delete;
  TForm1& operator=(const TForm1&) = delete;

  const char* Caption() const { return kMainWindow.caption; }

  // In the order of the control table, which is the order the view creates them in.
  std::array<TControl*, kControls.size()> Controls();
  TControl& Control(TControlId id) { return *Controls()[static_cast<std::size_t>(id)]; }

  TLabel Label1;
  TLabel Label2;
  TButton Button2;
  TButton Button3;
  TButton Button4;
  TDirectoryListBox DirectoryListBox1;  // the source directory
  TButton Button5;
  TDirectoryListBox DirectoryListBox2;  // the FA directory
  TListBox ListBox1;                    // the source list
  // The context menu of both trees, and the switches they share.
  TDirectoryTreeMenu TreeMenu;
  // How ListBox1 is filled, and the switch of subfolders, which the source tree's menu and the
  // list's offer.
  TSourceList SourceList;

  // The context menu of ListBox1: "Include Subfolders" and the trees' shared switches.
  std::vector<TMenuEntry> ListMenu();

  // "Exit": saves the FA directory, lets the waiting messages be handled, asks to quit. A failure
  // to save ends it before the other two.
  void Button3Click(TObject* sender);
  // "add lib"
  void Button5Click(TObject* sender);
  // The source tree entered a new directory: the source list is listed afresh.
  void DirectoryListBox1Change(TObject* sender);
  // "Uninstall libs"
  void Button4Click(TObject* sender);
  // "change to new lib"
  void Button2Click(TObject* sender);
  // The first activation: the remembered FA directory goes into the FA tree.
  void FormActivate(TObject* sender);

 private:
  // The lines of ListBox1 as it shows them now: the count once, then each line from the first.
  std::vector<std::string> SourceLines() const;
  TMenuEntry SubfoldersSwitch();

  TProgramState& state_;
  TApplication& application_;
};
