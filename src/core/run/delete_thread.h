// DeleteThread: the worker of the delete check (kind 2) and the incremental delete (kind 3).
#pragma once

#include "core/param/sync_param.h"
#include "core/run/listing_run.h"

namespace kovalt {

inline constexpr std::string_view kCabDeleteWarning =
    "CABファイルの中からファイルを削除することはできません。";
inline constexpr std::string_view kCabDeleteWarningTitle = "WANING";
inline constexpr std::string_view kSubfolderDeleteQuestion = "%s のサブフォルダを削除しますか？";
// Shown and logged when an incremental delete leaves a comparison folder alone because the
// base folder listed nothing; %c is the folder letter.
inline constexpr std::string_view kEmptyBaseRefusal =
    "基準フォルダにファイルが1つもないため、%cの削除を中止しました。"
    "基準フォルダの場所を確認してください。";

// Runs a delete check or an incremental delete on the calling thread: scans every folder
// entry, lists the entries of each checked comparison folder that the base folder lacks and,
// in an executing run, removes them, files first and folders afterwards. An incremental delete
// removes nothing from a comparison folder when the base folder listed no entry at all.
// Returns 1 when the run could not start or a folder could not be connected, else 0. With a
// handed-over listing (a synchronise of the same folders just made it), nothing is listed
// again.
int DeleteThread(CSyncParam& param, FolderListing* handed = nullptr);

}  // namespace kovalt
