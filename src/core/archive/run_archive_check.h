// The check a run makes of the archives it will read or write, once its folder entries are
// connected and before anything is listed or written: a ZIP folder entry that cannot be read
// whole, a comparison archive that is a symbolic link, and a file in the place of the backup
// archive that is not an archive of the backup's format, stop the run. Listed, the first would look empty (and its files deleted or copied over); written
// to, either would be set aside and replaced behind the user's back.
#pragma once

#include <string_view>

namespace kovalt {

struct CSyncParam;

// Filled with the archive's path.
inline constexpr std::string_view kArchiveUnreadableFormat =
    "%sはZIP書庫として読み取れないため、処理を中止しました。ファイルは変更していません。";
inline constexpr std::string_view kBackupArchiveUnreadableFormat =
    "バックアップ先の%sはZIP書庫として読み取れないため、処理を中止しました。"
    "ファイルは変更していません。";
inline constexpr std::string_view kBackupLzhArchiveUnreadableFormat =
    "バックアップ先の%sはLZH書庫として読み取れないため、処理を中止しました。"
    "ファイルは変更していません。";
// Filled with the folder the backup archive is written into.
inline constexpr std::string_view kBackupFolderNotWritableFormat =
    "バックアップ先の%sに書き込めないため、処理を中止しました。ファイルは変更していません。";
inline constexpr std::string_view kBaseArchiveMissingFormat = "%sのパスが見つかりません。";
// A comparison archive that is a symbolic link: the rewritten archive would take the link's
// place and the archive it points to would never get the run's files.
inline constexpr std::string_view kArchiveIsLinkFormat =
    "%sはシンボリックリンクのため、ZIP書庫に書き込めません。処理を中止しました。"
    "ファイルは変更していません。";
inline constexpr std::string_view kCabinetIsLinkFormat =
    "%sはシンボリックリンクのため、キャビネットに書き込めません。処理を中止しました。"
    "ファイルは変更していません。";
inline constexpr std::string_view kLzhArchiveIsLinkFormat =
    "%sはシンボリックリンクのため、LZH書庫に書き込めません。処理を中止しました。"
    "ファイルは変更していません。";

// Checks the archive folder entries of the connected run param (a ZIP base archive must
// exist; a comparison archive may be missing, the run makes it; a run that executes refuses a
// ZIP, cabinet or LZH comparison archive that is a symbolic link) and, for a run that executes
// with compressed backup, the backup archive of every comparison folder and of the log file. Returns false after telling the user and logging the first one in the way.
bool CheckRunArchives(CSyncParam& param);

}  // namespace kovalt
