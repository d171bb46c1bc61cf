#include "ui/unit1.h"

#include "source/source_listing.h"
#include "ui/error_text.h"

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
      state_(state),
      application_(application) {
  Button2.OnClick = [this](TObject* sender) { Button2Click(sender); };
  Button3.OnClick = [this](TObject* sender) { Button3Click(sender); };
  Button4.OnClick = [this](TObject* sender) { Button4Click(sender); };
  Button5.OnClick = [this](TObject* sender) { Button5Click(sender); };
  DirectoryListBox1.OnChange = [this](TObject* sender) { DirectoryListBox1Change(sender); };
}

std::array<TControl*, kControls.size()> TForm1::Controls() {
  return {&Label1,  &Label2, &Button2, &Button3, &Button4, &DirectoryListBox1, &Button5, &DirectoryListBox2,
          &ListBox1};
}

std::vector<std::string> TForm1::SourceList() const {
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
  const std::string fa_directory = DirectoryListBox2.Directory();
  const std::vector<std::string> source_list = SourceList();
  application_.RunOperation(
      [&](TProgressObserver* progress) { state_.lib_store.AddLib(fa_directory, source_list, progress); });
  TellNamesDifferingOnlyInCase(source_list);
}

void TForm1::DirectoryListBox1Change(TObject*) {
  ListSourceFiles(DirectoryListBox1.Directory(), ListBox1);
}

void TForm1::Button4Click(TObject*) {
  const std::string fa_directory = DirectoryListBox2.Directory();
  application_.RunOperation([&](TProgressObserver* progress) {
    state_.lib_store.UninstallLibs(fa_directory, TChangedFiles::kKeep, progress);
  });
}

void TForm1::Button2Click(TObject*) {
  const std::string fa_directory = DirectoryListBox2.Directory();
  const std::vector<std::string> source_list = SourceList();
  application_.RunOperation([&](TProgressObserver* progress) {
    state_.lib_store.ChangeToNewLib(fa_directory, source_list, progress);
  });
  TellNamesDifferingOnlyInCase(source_list);
}

void TForm1::FormActivate(TObject*) {
  state_.settings.LoadSettings(
      [this](const std::string& directory) { DirectoryListBox2.SetDirectory(directory); });
}
