#include "store/reason.h"

#include "store/messages.h"

namespace {

// The text of each of the store's own reasons; a "%s" in it takes the reason's argument. A switch,
// so that the compiler names a reason left without its text.
messages::TMessageText TextOf(TStoreReason reason) {
  using R = TStoreReason;
  switch (reason) {
    case R::kOutsideFaDirectory:
      return messages::kOutsideFaDirectory;
    case R::kUnrecordableName:
      return messages::kUnrecordableName;
    case R::kBackupFolderNameReserved:
      return messages::kBackupFolderNameReserved;
    case R::kFingerprintFileNameReserved:
      return messages::kFingerprintFileNameReserved;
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
  }
  return messages::kIoErrorFormat;  // not reached: every reason has its case
}

}  // namespace

std::string TReason::Text() const {
  std::string text = IsSystem() ? messages::IoErrorMessage(SystemCode())
                                : messages::Format(TextOf(StoreReason()), {argument_});
  for (int left = 0; left < originals_left_; ++left)
    text = messages::Format(messages::kOriginalLeftInBackup, {text});
  return text;
}
