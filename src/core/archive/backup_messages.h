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
// Followed by the archive path and a reason.
inline constexpr std::string_view kBackupNotWrittenLog = "Backup archive could not be written: ";
inline constexpr std::string_view kBackupNoteLog = "Backup archive note: ";
// Followed by the number of old versions and the comparison folder.
inline constexpr std::string_view kKeptVersionsAddedLog =
    "Old versions kept by a run that ended before its backup archive was written, added now: ";
// Followed by the archive a kept version's record names and the run's own archive, which
// takes it instead.
inline constexpr std::string_view kKeptForOtherArchiveLog =
    "Old version kept for another archive, added to this run's archive instead: ";
// Followed by the file and a reason: the backup goes on, but only the archive holds it.
inline constexpr std::string_view kNotKeptLog =
    "Old version not kept until the backup is written: ";

}  // namespace kovalt
