#include "store/reason.h"

#include <string>

#include "platform/system_text.h"
#include "tests/support/temp_dir.h"

namespace {

// Each reason reads in a report as it always has, made from its code alone.
TEST(ReasonTest, EveryReasonHasItsText) {
  using R = TStoreReason;
  struct Case {
    const char* name;
    TReason reason;
    const char* text;
  };
  const Case cases[] = {
      {"a code of the message table", TReason::System(5), "Dateizugriff verweigert"},
      {"a code without words", TReason::System(1118), "E/A-Fehler 1118"},
      {"a code with words", TReason::System(32), "von einem anderen Programm geöffnet (E/A-Fehler 32)"},
      {"outside", TReason::Store(R::kOutsideFaDirectory),
       "liegt nicht direkt im FA-Verzeichnis (wurde es verschoben: dorvane-cli relocate)"},
      {"unrecordable", TReason::Store(R::kUnrecordableName),
       "Name enthält ein Zeichen, das dorvane.dat nicht aufnehmen kann"},
      {"backup name", TReason::Store(R::kBackupFolderNameReserved),
       "der Name gehört dem Sicherungsordner dorvane.bak"},
      {"fingerprints name", TReason::Store(R::kFingerprintFileNameReserved),
       "der Name gehört der Prüfdatei dorvane.sum"},
      {"same name", TReason::SameNameInOtherCase("Data.pak"),
       "unterscheidet sich von Data.pak derselben Lib nur in Groß- und Kleinschreibung"},
      {"backup no folder", TReason::Store(R::kBackupFolderNotAFolder), "dorvane.bak ist kein Ordner"},
      {"backup a link", TReason::Store(R::kBackupFolderIsALink),
       "dorvane.bak ist eine Verknüpfung an einen anderen Ort"},
      {"backup taken", TReason::Store(R::kBackupAlreadyTaken),
       "in dorvane.bak liegt schon ein anderes Original dieses Namens"},
      {"folder in backup", TReason::Store(R::kBackupIsAFolder),
       "in dorvane.bak steht ein Ordner dieses Namens"},
      {"changed taken", TReason::Store(R::kChangedFolderTaken),
       "in dorvane.bak steht ein Eintrag namens changed, der kein Ordner ist"},
      {"written meanwhile", TReason::Store(R::kWrittenMeanwhile),
       "ein anderes Programm hat die Datei inzwischen geschrieben"},
      {"place taken", TReason::Store(R::kPlaceTaken), "an seinem Platz steht eine andere Datei"},
      {"original left", TReason::System(32).OriginalLeftInBackup(),
       "von einem anderen Programm geöffnet (E/A-Fehler 32); das Original liegt in dorvane.bak"},
      // An original in another spelling and the copy's own one, both left.
      {"two left", TReason::Store(R::kBackupAlreadyTaken).OriginalLeftInBackup().OriginalLeftInBackup(),
       "in dorvane.bak liegt schon ein anderes Original dieses Namens; das Original liegt in dorvane.bak; "
       "das Original liegt in dorvane.bak"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.reason.Text(), platform::SystemTextOf(c.text)) << c.name;
}

// A system code reads as the common cause behind it, in each system's numbering, followed by the
// code; the message table's own rows and every other code read as the table has them.
TEST(ReasonTest, SystemCodesNameTheirCommonCauseOnBothSystems) {
  constexpr auto kPosix = TSystemNumbers::kPosix;
  constexpr auto kWindows = TSystemNumbers::kWindows;
  struct Case {
    int code;
    TSystemNumbers numbers;
    const char* text;
  };
  const Case cases[] = {
      {28, kPosix, "Datenträger voll (E/A-Fehler 28)"},
      {112, kWindows, "Datenträger voll (E/A-Fehler 112)"},
      {39, kWindows, "Datenträger voll (E/A-Fehler 39)"},
      {122, kPosix, "Speicherkontingent erschöpft (E/A-Fehler 122)"},
      {1295, kWindows, "Speicherkontingent erschöpft (E/A-Fehler 1295)"},
      // A code numbered as Windows numbers it shows Linux's own number there: an existing entry
      // is EEXIST, a failing device EIO, another volume EXDEV.
      {32, kPosix, "von einem anderen Programm geöffnet (E/A-Fehler 32)"},
      {32, kWindows, "von einem anderen Programm geöffnet (E/A-Fehler 32)"},
      {33, kWindows, "von einem anderen Programm gesperrt (E/A-Fehler 33)"},
      {26, kPosix, "wird von einem anderen Programm benutzt (E/A-Fehler 26)"},
      {183, kPosix, "Datei existiert bereits (E/A-Fehler 17)"},
      {1117, kPosix, "Lese- oder Schreibfehler des Datenträgers (E/A-Fehler 5)"},
      {1117, kWindows, "Lese- oder Schreibfehler des Datenträgers (E/A-Fehler 1117)"},
      {17, kPosix, "liegt auf einem anderen Laufwerk (E/A-Fehler 18)"},
      {95, kPosix, "Systemaufruf unterbrochen (E/A-Fehler 4)"},
      {12, kPosix, "Zu wenig Arbeitsspeicher (E/A-Fehler 12)"},
      {8, kWindows, "Zu wenig Arbeitsspeicher (E/A-Fehler 8)"},
      {12, kWindows, "E/A-Fehler 12"},
      {183, kWindows, "Datei existiert bereits (E/A-Fehler 183)"},
      {80, kWindows, "Datei existiert bereits (E/A-Fehler 80)"},
      {36, kPosix, "Name oder Pfad zu lang (E/A-Fehler 36)"},
      {206, kWindows, "Name oder Pfad zu lang (E/A-Fehler 206)"},
      {30, kPosix, "Datenträger ist schreibgeschützt (E/A-Fehler 30)"},
      {19, kWindows, "Datenträger ist schreibgeschützt (E/A-Fehler 19)"},
      // The same number means something else on the other system, and gets no words there.
      {28, kWindows, "E/A-Fehler 28"},
      {112, kPosix, "E/A-Fehler 112"},
      {36, kWindows, "E/A-Fehler 36"},
      {206, kPosix, "E/A-Fehler 206"},
      {30, kWindows, "E/A-Fehler 30"},
      // The table's rows keep their words, and so does its last row.
      {2, kPosix, "Datei nicht gefunden"},
      {5, kWindows, "Dateizugriff verweigert"},
      {101, kWindows, "Zu wenig Speicherplatz"},
      {-7, kWindows, "E/A-Fehler -7"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SystemReasonText(c.code, c.numbers), platform::SystemTextOf(c.text))
        << c.code << (c.numbers == kPosix ? " (POSIX)" : " (Windows)");
  }
  EXPECT_EQ(TReason::System(28).Text(), SystemReasonText(28, NativeSystemNumbers()));
}

}  // namespace
