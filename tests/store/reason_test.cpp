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
      {"any other code", TReason::System(32), "E/A-Fehler 32"},
      {"outside", TReason::Store(R::kOutsideFaDirectory), "liegt nicht direkt im FA-Verzeichnis"},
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
       "E/A-Fehler 32; das Original liegt in dorvane.bak"},
      // An original in another spelling and the copy's own one, both left.
      {"two left", TReason::Store(R::kBackupAlreadyTaken).OriginalLeftInBackup().OriginalLeftInBackup(),
       "in dorvane.bak liegt schon ein anderes Original dieses Namens; das Original liegt in dorvane.bak; "
       "das Original liegt in dorvane.bak"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.reason.Text(), platform::SystemTextOf(c.text)) << c.name;
}

}  // namespace
