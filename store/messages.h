#pragma once

#include <initializer_list>
#include <string>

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

// The message of an I/O failure, chosen by its code alone.
std::string IoErrorMessage(int code);

// Reports of an install or uninstall that ran to its end with files it could not handle. A path
// and its own error text follow; the "many" forms begin with the count.
inline constexpr TMessageText kCopyFailedOne = "1 Datei konnte nicht kopiert werden: %s: %s";
inline constexpr TMessageText kCopyFailedMany = "%d Dateien konnten nicht kopiert werden, zuerst %s: %s";
inline constexpr TMessageText kDeleteFailedOne = "1 Datei konnte nicht gelöscht werden: %s: %s";
inline constexpr TMessageText kDeleteFailedMany = "%d Dateien konnten nicht gelöscht werden, zuerst %s: %s";
inline constexpr TMessageText kUnrecordedOne =
    "1 Datei wurde kopiert, aber nicht in dorvane.dat eingetragen, da alle 1000 Plätze belegt sind: %s";
inline constexpr TMessageText kUnrecordedMany =
    "%d Dateien wurden kopiert, aber nicht in dorvane.dat eingetragen, da alle 1000 Plätze belegt sind, "
    "zuerst %s";
// An uninstall that deleted a lib's file but could not put the original from the backup back in
// its place; the path stays recorded and the original stays in the backup.
inline constexpr TMessageText kRestoreFailedOne =
    "1 Original konnte nicht aus dorvane.bak wiederhergestellt werden: %s: %s";
inline constexpr TMessageText kRestoreFailedMany =
    "%d Originale konnten nicht aus dorvane.bak wiederhergestellt werden, zuerst %s: %s";
// The error text of a recorded path that does not name a file directly inside the FA directory.
inline constexpr TMessageText kOutsideFaDirectory = "liegt nicht direkt im FA-Verzeichnis";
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
// With every slot of the manifest taken, an original would wait in the backup with nothing to
// record that it waits: it is not replaced.
inline constexpr TMessageText kNoSlotForOriginal =
    "alle 1000 Plätze in dorvane.dat sind belegt, das Original bleibt an seinem Platz";
// A copy failed after its original had been moved away, and the original could not go back: the
// error text of the copy, then where the original waits.
inline constexpr TMessageText kOriginalLeftInBackup = "%s; das Original liegt in dorvane.bak";
// The listing of the backup meets something other than a folder at its place.
inline constexpr TMessageText kNotAFolder = "%s ist kein Ordner";

// Fills the texts above: each %d or %s takes the next argument, in order. The arguments (paths,
// numbers, texts already made) go in as they are.
std::string Format(TMessageText format, std::initializer_list<std::string> arguments);

}  // namespace messages
