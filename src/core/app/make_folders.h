// Making the comparison folders that do not exist yet, before a synchronise into them: every
// missing local folder of a checked entry is made, component by component from the top. The
// base folder must exist, and places that cannot be made from here (LAN profiles, FTP sites)
// end the step with the message that says so.
#pragma once

#include <string>
#include <vector>

#include "core/syncset/chk_string.h"

namespace kovalt {

inline constexpr char kMakeFoldersQuestion[] = "比較先フォルダＡ以降を作成してからコピーされます。";
inline constexpr char kBaseFolderMissing[] = "基準フォルダが存在しません。";
inline constexpr char kCannotMakeFolder[] = "設定先フォルダ生成はできません。";
inline constexpr char kMakeFolderFailedFormat[] = "フォルダ%sの作成に失敗ました。";

struct MakeFoldersResult {
  bool ok = true;
  std::string message;  // when not ok: the message to show
  std::vector<std::string> made;  // the folders made, top first
};

// Makes the missing folders of the checked entries (every entry when the list shows no check
// boxes), in order. Stops at the first entry that cannot be had: a missing base folder, a
// missing LAN or FTP entry, or a folder that cannot be made (a name too long for the file
// system is not cut: a cut name would be another folder). Archive paths are not made: the
// run writes the archive. Folders made before a failure stay.
MakeFoldersResult MakeComparisonFolders(const std::vector<CChkString>& folders,
                                        bool check_boxes_shown);

}  // namespace kovalt
