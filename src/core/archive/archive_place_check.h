// Settings of the backup archive's place that no run may go ahead with: an empty fixed folder
// would put the archive at the root of the file system (or wherever the process happens to be).
#pragma once

#include <string_view>

namespace kovalt {

struct CSyncParam;

inline constexpr std::string_view kFixedArchiveFolderEmptyText =
    "バックアップの保存先フォルダ（固定）が指定されていません。バックアップ設定で保存先フォルダを"
    "指定してください。";

// Returns the message that refuses a run with these settings, or an empty text when the run
// may go ahead. Only runs that change files with compressed backup on write the archive.
std::string_view ArchivePlaceRefusal(const CSyncParam& param);

}  // namespace kovalt
