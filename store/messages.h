#pragma once

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>

// The system's own texts for its failures. They are UTF-8 here; the Windows program converts them
// to the ANSI code page where they enter the Win32 side.
namespace messages {

inline constexpr const char* kFileNotFound = "Datei nicht gefunden";                  // 2
inline constexpr const char* kInvalidFileName = "Ungültiger Dateiname";               // 3
inline constexpr const char* kTooManyOpenFiles = "Zu viele geöffnete Dateien";        // 4
inline constexpr const char* kAccessDenied = "Dateizugriff verweigert";               // 5
inline constexpr const char* kReadPastEnd = "Versuch hinter dem Dateiende zu lesen";  // 100
inline constexpr const char* kDiskFull = "Zu wenig Speicherplatz";                    // 101
inline constexpr const char* kInvalidNumber = "Ungültige numerische Eingabe";         // 106
inline constexpr const char* kIoErrorFormat = "E/A-Fehler %d";                        // any other code

// The message of an I/O failure, chosen by its code alone.
std::string IoErrorMessage(int code);

// Reports of an install or uninstall that ran to its end with files it could not handle. A path
// and its own error text follow; the "many" forms begin with the count.
inline constexpr const char* kCopyFailedOne = "1 Datei konnte nicht kopiert werden: %s: %s";
inline constexpr const char* kCopyFailedMany = "%d Dateien konnten nicht kopiert werden, zuerst %s: %s";
inline constexpr const char* kDeleteFailedOne = "1 Datei konnte nicht gelöscht werden: %s: %s";
inline constexpr const char* kDeleteFailedMany = "%d Dateien konnten nicht gelöscht werden, zuerst %s: %s";
// An uninstall that deleted a lib's file but could not put the original from the backup back in
// its place; the path stays recorded and the original stays in the backup.
inline constexpr const char* kRestoreFailedOne =
    "1 Original konnte nicht aus dorvane.bak wiederhergestellt werden: %s: %s";
inline constexpr const char* kRestoreFailedMany =
    "%d Originale konnten nicht aus dorvane.bak wiederhergestellt werden, zuerst %s: %s";
// The error text of a recorded path that does not name a file directly inside the FA directory.
inline constexpr const char* kOutsideFaDirectory = "liegt nicht direkt im FA-Verzeichnis";
// The error text of a target path that holds a CR or Ctrl-Z, which no line of dorvane.dat can hold.
inline constexpr const char* kUnrecordableName =
    "Name enthält ein Zeichen, das dorvane.dat nicht aufnehmen kann";

// Error texts of a file whose original could not be kept in the backup, or put back from it.
inline constexpr const char* kBackupFolderNameReserved = "der Name gehört dem Sicherungsordner dorvane.bak";
inline constexpr const char* kBackupFolderNotAFolder = "dorvane.bak ist kein Ordner";
// Originals are never moved through a link: they would leave the FA directory.
inline constexpr const char* kBackupFolderIsALink = "dorvane.bak ist eine Verknüpfung an einen anderen Ort";
inline constexpr const char* kBackupAlreadyTaken =
    "in dorvane.bak liegt schon ein anderes Original dieses Namens";
inline constexpr const char* kBackupIsAFolder = "in dorvane.bak steht ein Ordner dieses Namens";
// A copy failed after its original had been moved away, and the original could not go back: the
// error text of the copy, then where the original waits.
inline constexpr const char* kOriginalLeftInBackup = "%s; das Original liegt in dorvane.bak";
// The listing of the backup meets something other than a folder at its place.
inline constexpr const char* kNotAFolder = "%s ist kein Ordner";

// Fills the texts above: each %d or %s takes the next argument, in order. An argument longer than
// kLongestArgument bytes (a path from a hostile manifest may run to megabytes) is cut by
// ShortenedForMessage, so that no message outgrows a box; the operations keep the whole path.
std::string Format(const char* format, std::initializer_list<std::string> arguments);

inline constexpr std::size_t kLongestArgument = 260;
// The text whole when it has at most kLongestArgument bytes; otherwise its start and its end with
// "…" between them, kLongestArgument bytes in all, never cutting a UTF-8 sequence apart.
std::string ShortenedForMessage(std::string_view text);

}  // namespace messages
