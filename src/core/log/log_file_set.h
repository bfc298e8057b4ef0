// The model behind the log settings dialog ("ログファイルの設定", CLogFileSet): the values it
// opens with and what its OK changes in the sync set and in kovalt.ini.
#pragma once

#include <string>
#include <string_view>

#include "core/settings/global_settings.h"
#include "core/syncset/sync_set.h"
#include "platform/store/profile_file.h"

namespace kovalt {

inline constexpr std::string_view kLogFileSetNote =
    "このログファイルの設定は個々のkvtに保存されます。"
    "修正してOK押下後必ず保存処理してください";

struct LogFileSetValues {
  int file_name_rule = 0;       // drop-down 1025: 0 to 4, -1 when nothing is selected
  std::string fixed_log_name;   // edit 1019 "固定の場合のファイル名"
  int append_mode = 0;          // radio 1036 (0 append) / 1037 (1 keep only the last run)
  bool create_log = false;      // radio 1039/1040
  int message_scope = 0;        // radio 1041 (0 files acted upon) / 1042 (1 every file)
  std::string level_text;       // edit 1020, at most 2 characters
};

// Returns the values the dialog opens with: the form's log settings and fixed name, and the
// document's create log member.
LogFileSetValues FillLogFileSet(const SyncSet& set);

// Carries out OK in the sync set: rebuilds the five characters, sets the fixed name and the
// document's create log member. Returns the level character, which the caller stores with
// StoreLogLevel. A drop-down without a selection keeps the old rule character.
char ApplyLogFileSet(const LogFileSetValues& values, SyncSet& set);

// Stores the level character as LOGLEVEL (section SYNCHRO_OPTION) in kovalt.ini and in the
// held settings, so that forms shown later start with it. Returns false when kovalt.ini
// cannot be written.
bool StoreLogLevel(char level, GlobalSettings& settings, ProfileFile& ini);

}  // namespace kovalt
