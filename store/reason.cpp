/*
 * Turns a failure reason into the words of a report. A system code takes the message table's row
 * when there is one; otherwise the cause tables give words for a common cause followed by the
 * code. The tables shared by both systems are searched before the table of the numbering in use. A
 * store reason takes its text from a switch with the reason's argument filled in, and is wrapped
 * once for each original left in the backup.
 */
#include "store/reason.h"

#include "platform/path_style.h"
#include "platform/result.h"
#include "platform/system_error.h"
#include "store/messages.h"

namespace {

// A row of the cause tables: a failure code and the words shown for it.
struct TCauseWords {
  int code;
  messages::TMessageText words;
};

// The codes both systems give alike (platform/result.h), and each system's own.
constexpr TCauseWords kSharedCauses[] = {
    {platform::kSharingViolation, messages::kReasonOpenElsewhere},
    {platform::kFileExists, messages::kReasonExists},
    {platform::kAlreadyExists, messages::kReasonExists},
    {platform::kIoDeviceError, messages::kReasonDeviceError},
    {platform::kNotSameDevice, messages::kReasonOtherVolume},
    {platform::kInterrupted, messages::kReasonInterrupted},
};
// Searched only when the numbering is kWindows.
constexpr TCauseWords kWindowsCauses[] = {
    {112, messages::kReasonDiskFull},        // ERROR_DISK_FULL
    {39, messages::kReasonDiskFull},         // ERROR_HANDLE_DISK_FULL
    {1295, messages::kReasonQuotaExceeded},  // ERROR_DISK_QUOTA_EXCEEDED
    {33, messages::kReasonLockedElsewhere},  // ERROR_LOCK_VIOLATION
    {206, messages::kReasonNameTooLong},     // ERROR_FILENAME_EXCED_RANGE
    {111, messages::kReasonNameTooLong},     // ERROR_BUFFER_OVERFLOW: a file name too long
    {19, messages::kReasonReadOnlyVolume},   // ERROR_WRITE_PROTECT
    {8, messages::kOutOfMemory},             // ERROR_NOT_ENOUGH_MEMORY
    {14, messages::kOutOfMemory},            // ERROR_OUTOFMEMORY
    {1450, messages::kOutOfMemory},          // ERROR_NO_SYSTEM_RESOURCES
    {23, messages::kReasonDeviceError},      // ERROR_CRC
};
// Searched only when the numbering is kPosix, so a number such as 28 means a full disk here and
// something else in the Windows table.
constexpr TCauseWords kPosixCauses[] = {
    {28, messages::kReasonDiskFull},        // ENOSPC
    {122, messages::kReasonQuotaExceeded},  // EDQUOT
    {26, messages::kReasonBusy},            // ETXTBSY: a program running from the file
    {16, messages::kReasonBusy},            // EBUSY
    {36, messages::kReasonNameTooLong},     // ENAMETOOLONG
    {30, messages::kReasonReadOnlyVolume},  // EROFS
    {12, messages::kOutOfMemory},           // ENOMEM
    {27, messages::kReasonFileTooLarge},    // EFBIG
    {75, messages::kReasonFileTooLarge},    // EOVERFLOW
};

// A linear scan that returns the first row with the code, or nullptr when no row has it.
template <std::size_t N>
const TCauseWords* Find(const TCauseWords (&table)[N], int code) {
  for (const auto& row : table) {
    if (row.code == code) return &row;
  }
  return nullptr;
}

// The text of each of the store's own reasons; a "%s" in it takes the reason's argument. A switch,
// so that the compiler names a reason left without its text.
messages::TMessageText TextOf(TStoreReason reason) {
  using R = TStoreReason;
  switch (reason) {
    case R::kOutsideFaDirectory:
      return messages::kOutsideFaDirectoryRelocate;
    case R::kUnrecordableName:
      return messages::kUnrecordableName;
    case R::kBackupFolderNameReserved:
      return messages::kBackupFolderNameReserved;
    case R::kFingerprintFileNameReserved:
      return messages::kFingerprintFileNameReserved;
    case R::kManifestFileNameReserved:
      return messages::kManifestFileNameReserved;
    case R::kSameNameInOtherCase:
      return messages::kSameNameInOtherCase;
    case R::kBackupFolderNotAFolder:
      return messages::kBackupFolderNotAFolder;
    case R::kBackupFolderIsALink:
      return messages::kBackupFolderIsALink;
    case R::kBackupAlreadyTaken:
      return messages::kBackupAlreadyTaken;
    case R::kBackupIsAFolder:
      return messages::kBackupIsAFolder;
    case R::kChangedFolderTaken:
      return messages::kChangedFolderTaken;
    case R::kWrittenMeanwhile:
      return messages::kWrittenMeanwhile;
    case R::kPlaceTaken:
      return messages::kPlaceTaken;
    case R::kThroughLink:
      return messages::kThroughLink;
  }
  return messages::kIoErrorFormat;  // not reached: every reason has its case
}

}  // namespace

// The numbering follows the build's path style: Windows style gives Windows numbers, any other
// style POSIX numbers.
TSystemNumbers NativeSystemNumbers() {
  return platform::NativePathStyle() == platform::PathStyle::kWindows ? TSystemNumbers::kWindows
                                                                      : TSystemNumbers::kPosix;
}

std::string SystemReasonText(int code, TSystemNumbers numbers) {
  const std::string table_text = messages::IoErrorMessage(code);
  // A row of the table, not its last one: the table's words.
  if (messages::HasIoMessageRow(code)) return table_text;
  // The shared codes come first, so a code in both the shared table and a system's own table takes
  // the shared words.
  const TCauseWords* cause = Find(kSharedCauses, code);
  if (cause == nullptr)
    cause = numbers == TSystemNumbers::kWindows ? Find(kWindowsCauses, code) : Find(kPosixCauses, code);
  // With no words for the code, the table's text stands, which for a code without a row is its
  // last row, the code alone.
  if (cause == nullptr) return table_text;
  // A POSIX code is shown as platform::LinuxNumberOf gives it; a Windows code is shown unchanged.
  const int shown = numbers == TSystemNumbers::kPosix ? platform::LinuxNumberOf(code) : code;
  return messages::Format(messages::kReasonWithCode, {cause->words, std::to_string(shown)});
}

bool IsNameTooLong(int code, TSystemNumbers numbers) {
  // Only the system's own table is searched, and rows are matched by their words rather than their
  // codes, so on Windows both 206 and 111 are true and on POSIX 36 is.
  const TCauseWords* cause = numbers == TSystemNumbers::kWindows ? Find(kWindowsCauses, code) : Find(kPosixCauses, code);
  return cause != nullptr && std::string(cause->words) == std::string(messages::kReasonNameTooLong);
}

std::string TReason::Text() const {
  std::string text =
      IsSystem() ? SystemReasonText(SystemCode()) : messages::Format(TextOf(StoreReason()), {argument_});
  // Each original left in the backup wraps the text once more: with two left, the reason's text
  // sits inside kOriginalLeftInBackup inside kOriginalLeftInBackup.
  for (int left = 0; left < originals_left_; ++left)
    text = messages::Format(messages::kOriginalLeftInBackup, {text});
  return text;
}
