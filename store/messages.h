#pragma once

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>

// The system's own texts for its failures.
namespace messages {

// A text of the table below, written in UTF-8. It becomes a string in the characters of the
// system's paths (platform::SystemTextOf: the ANSI code page on Windows) where it enters a
// message, so that a message naming paths is in one encoding throughout.
class TMessageText {
 public:
  constexpr TMessageText(const char* utf8) : utf8_(utf8) {}
  operator std::string() const;

 private:
  const char* utf8_;
};

inline constexpr TMessageText kFileNotFound = "Datei nicht gefunden";                  // 2
inline constexpr TMessageText kInvalidFileName = "Ungültiger Dateiname";               // 3
inline constexpr TMessageText kTooManyOpenFiles = "Zu viele geöffnete Dateien";        // 4
inline constexpr TMessageText kAccessDenied = "Dateizugriff verweigert";               // 5
inline constexpr TMessageText kReadPastEnd = "Versuch hinter dem Dateiende zu lesen";  // 100
inline constexpr TMessageText kDiskFull = "Zu wenig Speicherplatz";                    // 101
inline constexpr TMessageText kInvalidNumber = "Ungültige numerische Eingabe";         // 106
inline constexpr TMessageText kIoErrorFormat = "E/A-Fehler %d";                        // any other code

// The memory the program asked for was not to be had.
inline constexpr TMessageText kOutOfMemory = "Zu wenig Arbeitsspeicher";

// The message of an I/O failure, chosen by its code alone. The last row shows the number the
// system itself gave (platform::SystemNumberOf).
std::string IoErrorMessage(int code);
// Whether the table has a row of its own for the code.
bool HasIoMessageRow(int code);

// Words for the common causes of a failed copy, deletion or restore, where the message table has
// none; in a report they stand before the code, as kReasonWithCode puts them.
inline constexpr TMessageText kReasonWithCode = "%s (E/A-Fehler %d)";
inline constexpr TMessageText kReasonDiskFull = "Datenträger voll";
inline constexpr TMessageText kReasonQuotaExceeded = "Speicherkontingent erschöpft";
inline constexpr TMessageText kReasonOpenElsewhere = "von einem anderen Programm geöffnet";
inline constexpr TMessageText kReasonLockedElsewhere = "von einem anderen Programm gesperrt";
inline constexpr TMessageText kReasonBusy = "wird von einem anderen Programm benutzt";
inline constexpr TMessageText kReasonExists = "Datei existiert bereits";
// The systems give one code for a name and a whole path that are too long.
inline constexpr TMessageText kReasonNameTooLong = "Name oder Pfad zu lang";
inline constexpr TMessageText kReasonReadOnlyVolume = "Datenträger ist schreibgeschützt";
inline constexpr TMessageText kReasonDeviceError = "Lese- oder Schreibfehler des Datenträgers";
inline constexpr TMessageText kReasonOtherVolume = "liegt auf einem anderen Laufwerk";
inline constexpr TMessageText kReasonInterrupted = "Systemaufruf unterbrochen";
inline constexpr TMessageText kReasonFileTooLarge = "Datei zu groß";
// A file's failure in a report: the path, then why.
inline constexpr TMessageText kFileFailure = "%s: %s";

// Reports of an install or uninstall that ran to its end with files it could not handle. A path
// and its own error text follow; the "many" forms begin with the count.
inline constexpr TMessageText kCopyFailedOne = "1 Datei konnte nicht kopiert werden: %s: %s";
inline constexpr TMessageText kCopyFailedMany = "%d Dateien konnten nicht kopiert werden, zuerst %s: %s";
inline constexpr TMessageText kDeleteFailedOne = "1 Datei konnte nicht gelöscht werden: %s: %s";
inline constexpr TMessageText kDeleteFailedMany = "%d Dateien konnten nicht gelöscht werden, zuerst %s: %s";
// A copy that arrived, but whose fingerprint could not be taken: an uninstall deletes it as it
// always did, without looking whether it changed.
inline constexpr TMessageText kFingerprintFailedOne =
    "1 Datei wurde kopiert, aber ohne Fingerabdruck in dorvane.sum: %s: %s";
inline constexpr TMessageText kFingerprintFailedMany =
    "%d Dateien wurden kopiert, aber ohne Fingerabdruck in dorvane.sum, zuerst %s: %s";
// The disk reported that what an uninstall changed in the FA directory may not have reached it.
inline constexpr TMessageText kFlushFailed =
    "Die Änderungen konnten nicht sicher auf den Datenträger geschrieben werden: %s: %s";
// An uninstall that deleted a lib's file but could not put the original from the backup back in
// its place; the path stays recorded and the original stays in the backup.
inline constexpr TMessageText kRestoreFailedOne =
    "1 Original konnte nicht aus dorvane.bak wiederhergestellt werden: %s: %s";
inline constexpr TMessageText kRestoreFailedMany =
    "%d Originale konnten nicht aus dorvane.bak wiederhergestellt werden, zuerst %s: %s";
// The error text of a recorded path that does not name a file directly inside the FA directory:
// after the FA directory moved, relocate rewrites the record.
inline constexpr TMessageText kOutsideFaDirectoryRelocate =
    "liegt nicht direkt im FA-Verzeichnis (wurde es verschoben: dorvane-cli relocate)";

// The error text of a place below the FA directory that lies behind a link, a junction or a file
// where a folder should be: nothing is written or deleted through it.
inline constexpr TMessageText kThroughLink =
    "ein Ordner auf dem Weg dorthin ist eine Verknüpfung oder kein Ordner";
// The command line's add, change and list of a lib folder with subfolders, without --tree: how many
// folders were left out, and the folder.
inline constexpr TMessageText kSubfoldersLeftOut =
    "%s Unterordner von %s ausgelassen; --tree installiert sie mit";

// A relocation refused before it rewrites anything: the recorded paths outside the FA directory
// lie in more than one directory (two of them follow), one names no file in a directory, or the
// earlier FA directory still holds a recorded file (or cannot be looked at).
inline constexpr TMessageText kRelocateSeveralDirectories =
    "dorvane.dat verzeichnet Dateien außerhalb des FA-Verzeichnisses in mehr als einem Verzeichnis (%s, %s); "
    "nichts wurde umgeschrieben";
inline constexpr TMessageText kRelocateOldPlaceAmbiguous =
    "Die Pfade in dorvane.dat passen zu %s ebenso wie zu %s als bisherigem FA-Verzeichnis; "
    "nichts wurde umgeschrieben";
inline constexpr TMessageText kRelocateOldPlaceUnknown =
    "Keine der Dateien, die dorvane.dat außerhalb des FA-Verzeichnisses verzeichnet, steht in %s; "
    "das bisherige FA-Verzeichnis ist nicht zu erkennen, nichts wurde umgeschrieben";
inline constexpr TMessageText kRelocateNoFileInDirectory =
    "dorvane.dat verzeichnet %s, das keine Datei in einem Verzeichnis nennt; nichts wurde umgeschrieben";
inline constexpr TMessageText kRelocateWithinFaDirectory =
    "dorvane.dat verzeichnet %s in einem Ordner des FA-Verzeichnisses; nichts wurde umgeschrieben";
inline constexpr TMessageText kRelocateStillThere =
    "Das bisherige FA-Verzeichnis %s enthält noch %s; nichts wurde umgeschrieben";
inline constexpr TMessageText kRelocateCannotLook = "%s: %s; nichts wurde umgeschrieben";
// The error text of a target path that holds a CR or Ctrl-Z, which no line of dorvane.dat can hold.
inline constexpr TMessageText kUnrecordableName =
    "Name enthält ein Zeichen, das dorvane.dat nicht aufnehmen kann";

// Error texts of a file whose original could not be kept in the backup, or put back from it.
inline constexpr TMessageText kBackupFolderNameReserved = "der Name gehört dem Sicherungsordner dorvane.bak";
inline constexpr TMessageText kBackupFolderNotAFolder = "dorvane.bak ist kein Ordner";
// Originals are never moved through a link: they would leave the FA directory.
inline constexpr TMessageText kBackupFolderIsALink = "dorvane.bak ist eine Verknüpfung an einen anderen Ort";
inline constexpr TMessageText kBackupAlreadyTaken =
    "in dorvane.bak liegt schon ein anderes Original dieses Namens";
inline constexpr TMessageText kBackupIsAFolder = "in dorvane.bak steht ein Ordner dieses Namens";
// A copy failed after its original had been moved away, and the original could not go back: the
// error text of the copy, then where the original waits.
inline constexpr TMessageText kOriginalLeftInBackup = "%s; das Original liegt in dorvane.bak";
// Where letter case counts in the FA directory, a lib file whose name differs from an earlier file
// of the same lib only in case would be the same file to FA; the earlier file's name follows.
inline constexpr TMessageText kSameNameInOtherCase =
    "unterscheidet sich von %s derselben Lib nur in Groß- und Kleinschreibung";
// The listing of the backup meets something other than a folder at its place.
inline constexpr TMessageText kNotAFolder = "%s ist kein Ordner";

// The command line's add and change of a lib folder that gives no file to install (the window
// shows the empty list instead): the folder, and why it could not be read.
inline constexpr TMessageText kLibUnreadable = "Der Lib-Ordner %s kann nicht gelesen werden: %s";
inline constexpr TMessageText kLibEmpty =
    "Der Lib-Ordner %s enthält keine Datei, die installiert werden kann";
// A directory of the command line that cannot serve: missing, no folder, or not to be opened
// (the reason follows).
inline constexpr TMessageText kFaDirectoryMissing = "Das FA-Verzeichnis %s gibt es nicht";
inline constexpr TMessageText kFaDirectoryNotAFolder = "Das FA-Verzeichnis %s ist kein Ordner";
inline constexpr TMessageText kFaDirectoryUnusable = "Das FA-Verzeichnis %s kann nicht geöffnet werden: %s";
inline constexpr TMessageText kLibFolderMissing = "Den Lib-Ordner %s gibt es nicht";
inline constexpr TMessageText kLibFolderNotAFolder = "Der Lib-Ordner %s ist kein Ordner";
inline constexpr TMessageText kLibFolderUnusable = "Der Lib-Ordner %s kann nicht geöffnet werden: %s";
// The command line's uninstall where nothing is recorded: no record at all (nothing is written),
// or one that an earlier uninstall emptied.
inline constexpr TMessageText kNothingInstalledNoRecord =
    "Im FA-Verzeichnis %s ist nichts installiert (es enthält keine dorvane.dat); es wurde nichts geändert";
inline constexpr TMessageText kNothingInstalled = "Im FA-Verzeichnis %s ist nichts installiert";

// Below a refused access in an FA directory that only an administrator may change (under
// C:\Program Files, or a folder of root): what it means and what to do.
inline constexpr TMessageText kAdministratorFolder =
    "Nur ein Administrator darf im Verzeichnis %s etwas ändern. Starten Sie das Programm als Administrator, "
    "oder legen Sie FA in ein Verzeichnis, in dem Sie schreiben dürfen";
// Another install, uninstall or change, of this program or another, works in the FA directory;
// the operation is refused before it reads or changes anything.
inline constexpr TMessageText kDirectoryBusy = "Ein anderer Vorgang arbeitet gerade im FA-Verzeichnis %s";
// The error text of a copy to a place that the install found free, where another program has
// written a file since: that file is kept, and the copy is not made.
inline constexpr TMessageText kWrittenMeanwhile = "ein anderes Programm hat die Datei inzwischen geschrieben";
// Originals that an uninstall leaves in the backup because another file stands at their place; the
// paths follow, one a line.
inline constexpr TMessageText kWaitingOne =
    "1 Original bleibt in dorvane.bak, da an seinem Platz eine andere Datei steht:\n%s";
inline constexpr TMessageText kWaitingMany =
    "%d Originale bleiben in dorvane.bak, da an ihrem Platz andere Dateien stehen:\n%s";
// The error text of each of them.
inline constexpr TMessageText kPlaceTaken = "an seinem Platz steht eine andere Datei";
// A file that changed after its install and was kept instead of deleted or overwritten: where it
// stood, then where it lies now.
inline constexpr TMessageText kKeptChanged =
    "%s wurde nach der Installation verändert; diese Fassung liegt in %s";
// The changed versions wait in dorvane.bak\changed; an original of a file named "changed" may
// stand there instead.
inline constexpr TMessageText kChangedFolderTaken =
    "in dorvane.bak steht ein Eintrag namens changed, der kein Ordner ist";
inline constexpr TMessageText kFingerprintFileNameReserved = "der Name gehört der Prüfdatei dorvane.sum";
inline constexpr TMessageText kManifestFileNameReserved =
    "der Name gehört der Liste der installierten Dateien dorvane.dat";
// What changed at a place since its install.
inline constexpr TMessageText kSizeChanged = "Größe %s statt %s Bytes";
inline constexpr TMessageText kTimeChanged = "andere Änderungszeit";
inline constexpr TMessageText kNowAFolder = "jetzt ein Ordner";
inline constexpr TMessageText kNowALink = "jetzt eine Verknüpfung";
inline constexpr TMessageText kNowSomethingElse = "jetzt keine gewöhnliche Datei";

// The findings of a check of an FA directory, one a line, each beginning with the path it is about.
inline constexpr TMessageText kFindingMissing = "%s: fehlt";
inline constexpr TMessageText kFindingChanged = "%s: nach der Installation verändert (%s)";
inline constexpr TMessageText kFindingNoFingerprint =
    "%s: ohne Fingerabdruck in dorvane.sum, eine Veränderung ist nicht erkennbar";
inline constexpr TMessageText kFindingUnreadable = "%s: %s";
inline constexpr TMessageText kFindingOriginalWaiting =
    "%s: das Original liegt in %s und kommt bei der Deinstallation zurück";
inline constexpr TMessageText kFindingOriginalUnclaimed =
    "%s: das Original liegt in %s, aber dorvane.dat verzeichnet den Platz nicht (Abbruch einer Installation "
    "oder Deinstallation)";
inline constexpr TMessageText kFindingOriginalRecordedElsewhere =
    "%s: das Original liegt in %s, aber dorvane.dat verzeichnet den Platz in einem anderen Verzeichnis "
    "(wurde das FA-Verzeichnis verschoben: dorvane-cli relocate)";
inline constexpr TMessageText kFindingKeptVersion =
    "%s: nach der Installation veränderte Fassung, aufbewahrt";
inline constexpr TMessageText kFindingFolderKept =
    "%s: von der Installation angelegter Ordner, der noch andere Dateien enthält";
inline constexpr TMessageText kFindingLeftover = "%s: übrig gebliebene temporäre Datei";

// An install or uninstall stopped at the user's request: how many files of how many it handled.
inline constexpr TMessageText kInstallCancelled = "Abgebrochen: %d von %d Dateien wurden installiert";
inline constexpr TMessageText kUninstallCancelled = "Abgebrochen: %d von %d Dateien wurden gelöscht";

// An install refused before its first change, as it is known to fail: the FA directory, the bytes
// its copies need and those free on its volume; or the file that a running program holds open.
inline constexpr TMessageText kNoRoomForInstall =
    "Zu wenig Speicherplatz für die Installation in %s: %s Bytes werden gebraucht, %s Bytes sind "
    "frei. Es wurde nichts geändert.";
// A file the install would move or replace, which cannot be looked at: the path, then why.
inline constexpr TMessageText kCannotLookNothingChanged = "%s: %s. Es wurde nichts geändert.";
inline constexpr TMessageText kTargetInUse =
    "%s wird von einem anderen Programm benutzt (läuft FA noch?). Es wurde nichts geändert.";

// Fills the texts above: each %d or %s takes the next argument, in order. An argument longer than
// kLongestArgument bytes (a path from a hostile manifest may run to megabytes) is cut by
// ShortenedForMessage, so that no message outgrows a box; the operations keep the whole path.
std::string Format(TMessageText format, std::initializer_list<std::string> arguments);

inline constexpr std::size_t kLongestArgument = 260;
// The text whole when it has at most kLongestArgument bytes; otherwise its start and its end with
// "…" between them, kLongestArgument bytes in all, never cutting a UTF-8 sequence apart.
std::string ShortenedForMessage(std::string_view text);

}  // namespace messages
