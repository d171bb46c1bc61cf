/*
 * Builds the main window's models: each control from its row in the control table, with handlers
 * wired to the buttons and the source tree. Each handler reads the FA tree and the source list
 * when it runs, turns lines into items through SourceList, runs one store operation through
 * application_, then may tell of names differing only in case. Members are built in their declared
 * order, so SourceList comes after DirectoryListBox1, whose directory names the switches file, and
 * after ListBox1, which it fills.
 */
#include "ui/unit1.h"

#include "settings/window_switches.h"

TForm1::TForm1(TProgramState& state, TApplication& application)
    : Label1(ControlRow(TControlId::kLabel1)),
      Label2(ControlRow(TControlId::kLabel2)),
      Button2(ControlRow(TControlId::kButton2)),
      Button3(ControlRow(TControlId::kButton3)),
      Button4(ControlRow(TControlId::kButton4)),
      DirectoryListBox1(ControlRow(TControlId::kDirectoryListBox1)),
      Button5(ControlRow(TControlId::kButton5)),
      DirectoryListBox2(ControlRow(TControlId::kDirectoryListBox2)),
      ListBox1(ControlRow(TControlId::kListBox1)),
      TreeMenu({&DirectoryListBox1, &DirectoryListBox2}),
      // Both trees start on the start directory, where the settings file lies too.
      SourceList(ListBox1, WindowSwitchesPath(DirectoryListBox1.Directory())),
      state_(state),
      application_(application) {
  Button2.OnClick = [this](TObject* sender) { Button2Click(sender); };
  Button3.OnClick = [this](TObject* sender) { Button3Click(sender); };
  Button4.OnClick = [this](TObject* sender) { Button4Click(sender); };
  Button5.OnClick = [this](TObject* sender) { Button5Click(sender); };
  DirectoryListBox1.OnChange = [this](TObject* sender) { DirectoryListBox1Change(sender); };
  // Only the source tree gets the subfolders switch; the FA tree's list of entries stays empty.
  TreeMenu.TreeSwitches = [this](const TDirectoryListBox& tree) {
    std::vector<TMenuEntry> entries;
    if (&tree == &DirectoryListBox1) entries.push_back(SubfoldersSwitch());
    return entries;
  };
}

TMenuEntry TForm1::SubfoldersSwitch() {
  // The check mark is read when the entry is built, so each menu shows the switch as it stands at
  // that moment.
  return {kIncludeSubfoldersCaption, "", true, SourceList.IncludesSubfolders(),
          [this] { SourceList.SwitchSubfolders(); }};
}

std::vector<TMenuEntry> TForm1::ListMenu() {
  std::vector<TMenuEntry> entries{SubfoldersSwitch()};
  // The list's menu puts the subfolders switch first, then the switches both trees share.
  for (auto& entry : TreeMenu.Switches()) entries.push_back(std::move(entry));
  return entries;
}

std::array<TControl*, kControls.size()> TForm1::Controls() {
  return {&Label1,  &Label2, &Button2, &Button3, &Button4, &DirectoryListBox1, &Button5, &DirectoryListBox2,
          &ListBox1};
}

std::vector<std::string> TForm1::SourceLines() const {
  const std::size_t count = ListBox1.Count();
  std::vector<std::string> lines;
  lines.reserve(count);
  for (std::size_t i = 0; i < count; ++i) lines.push_back(ListBox1.Line(i));
  return lines;
}

void TForm1::Button3Click(TObject*) {
  state_.settings.SaveSettings(DirectoryListBox2.Directory());
  application_.ProcessPendingMessages();
  application_.RequestQuit();
}

// The operations read the controls here, on the window's thread; the store is the operation's
// alone until it has ended.
void TForm1::Button5Click(TObject*) {
  // The operation's lambda captures these locals by reference, so they must stay alive for as long
  // as the operation uses them.
  const std::string fa_directory = DirectoryListBox2.Directory();
  const std::vector<std::string> lines = SourceLines();
  const std::vector<TSourceItem> source_list = SourceList.Items(lines);
  application_.RunOperation(
      [&](TProgressObserver* progress) { state_.lib_store.AddLib(fa_directory, source_list, progress); });
  // Reached only when RunOperation returns normally, and given the same lines the items were made
  // from.
  SourceList.TellNamesDifferingOnlyInCase(lines);
}

void TForm1::DirectoryListBox1Change(TObject*) {
  // Each change of the source directory lists it afresh in the way the switch says now.
  SourceList.List(DirectoryListBox1.Directory());
}

void TForm1::Button4Click(TObject*) {
  const std::string fa_directory = DirectoryListBox2.Directory();
  application_.RunOperation([&](TProgressObserver* progress) {
    state_.lib_store.UninstallLibs(fa_directory, TChangedFiles::kKeep, progress);
  });
}

void TForm1::Button2Click(TObject*) {
  const std::string fa_directory = DirectoryListBox2.Directory();
  const std::vector<std::string> lines = SourceLines();
  // As in Button5Click, the lines are read once and turned into items before the operation takes
  // the store.
  const std::vector<TSourceItem> source_list = SourceList.Items(lines);
  application_.RunOperation([&](TProgressObserver* progress) {
    state_.lib_store.ChangeToNewLib(fa_directory, source_list, progress);
  });
  SourceList.TellNamesDifferingOnlyInCase(lines);
}

void TForm1::FormActivate(TObject*) {
  // The FA tree moves only through the callback that LoadSettings makes with the remembered
  // directory.
  state_.settings.LoadSettings(
      [this](const std::string& directory) { DirectoryListBox2.SetDirectory(directory); });
}
