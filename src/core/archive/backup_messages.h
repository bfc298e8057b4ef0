// Texts of the backup driver: its two messages, exactly as the program shows them, and the
// technical lines it adds to the run log.
#pragma once

#include <string_view>

namespace kovalt {

inline constexpr std::string_view kInvalidBackupMethodMessage =
    "BackupToCompressFile: バックアップの設定値が不正です。設定しなおしてください。";
// Filled with the number of folder kinds and the comparison index.
inline constexpr std::string_view kTooFewKindsFormat =
    "不正パラメータ vecFolderRes.size=%d compindex=%d";

// Followed by the file, the archive and a reason.
inline constexpr std::string_view kBackupNotSavedLog = "BackupToCompressFile: not saved: ";
inline constexpr std::string_view kLzhBackupLog =
    "BackupToCompressFile: LZH backup archives cannot be written; nothing is saved in this run";
// Followed by the archive path and a reason.
inline constexpr std::string_view kBackupNotWrittenLog = "Backup archive could not be written: ";
inline constexpr std::string_view kBackupNoteLog = "Backup archive note: ";

}  // namespace kovalt
