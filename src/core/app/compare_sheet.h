// The model behind the comparison settings sheet ("比較方法の設定", CDiffSheet): the values its
// two pages show and what its OK stores. The local group comes from the sync set while the set
// keeps its own copy, otherwise from the global settings; the FTP group is always global.
#pragma once

#include <array>
#include <string_view>

#include "core/rows/hash_limits.h"
#include "core/settings/global_settings.h"
#include "core/settings/settings_stores.h"
#include "core/syncset/sync_set.h"

namespace kovalt {

// Message 266, the sheet's caption.
inline constexpr std::string_view kCompareSheetTitle = "比較方法の設定";

// Drop-down 1046 of each page; the FTP page adds "1M".
inline constexpr auto kLocalLimitTexts = HashLimitTexts<kLocalHashLimitCount>();
inline constexpr auto kFtpLimitTexts = HashLimitTexts<kFtpHashLimitCount>();

// One comparison group: radio group 1036 to 1039, check 1045 and drop-down 1046.
struct CompareGroupValues {
  int method = 0;          // 0 time stamp, 1 and size, 2 and SHA-256 when equal, 3 SHA-256
  bool exception = true;   // large files are not hashed
  int limit_index = 2;     // index into the drop-down; other values are kept as they are

  bool operator==(const CompareGroupValues&) const = default;
};

struct CompareSheetValues {
  // Page CDifferSet "ローカルまたはネットワークドライブの比較方法の設定"
  CompareGroupValues local;
  int difidx = 2;         // DIFIDX: no control shows it; written back with the local group
  bool embedded = false;  // check 1061: keep the local group in the settings file
  // Page CFtpDifSet "FTP接続での比較方法の設定"
  CompareGroupValues ftp;
  bool ThinkCharLarge = true;   // check 1061 of the FTP page
  bool ForceSmallCopy = false;  // check 1062

  bool operator==(const CompareSheetValues&) const = default;
};

// Returns the values the sheet opens with. set is the active sync set, or none when no
// settings window is open.
CompareSheetValues FillCompareSheet(const GlobalSettings& settings, const SyncSet* set);

// Carries out the sheet's OK. With check 1061 on (and a sync set) the local group goes into
// the set, which keeps it from now on; with it off the local group goes to the global settings
// and a set that kept its own copy stops using it. The FTP group always goes to the global
// settings. Returns true when the sync set changed (the caller marks the document modified).
bool ApplyCompareSheet(const CompareSheetValues& values, GlobalSettings& settings,
                       SettingsStores& stores, SyncSet* set);

}  // namespace kovalt
