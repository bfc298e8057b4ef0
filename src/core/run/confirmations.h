// The questions asked before runs that change files.
#pragma once

#include "core/param/sync_param.h"
#include "core/settings/question.h"

namespace kovalt {

inline constexpr std::string_view kListEditedQuestion =
    "比較結果リストが編集されていますが、このコマンドを実行すると無効になります。よろしいですか？";
inline constexpr std::string_view kSyncQuestionWithCopy =
    "比較先フォルダ側ファイルで更新対象は上書きされ、存在しない場合はコピーされます。";
inline constexpr std::string_view kSyncQuestion = "比較先フォルダ側ファイルで更新対象は上書きされます。";
inline constexpr std::string_view kDeleteQuestion =
    "比較先フォルダ側のみ存在し、基準フォルダに存在しないファイルは削除されます。";
inline constexpr std::string_view kListSyncQuestion = "リストコントロールの処理内容が実行されます。";
inline constexpr std::string_view kAreYouSure = "よろしいですか？";

// Asks whether a synchronise may start. Clears the stop flag first. With confirm false the run
// starts at once. An edited result list is asked about first; OK clears list_edited.
// Returns true when the run may start.
bool ConfirmSynchronise(CSyncParam& param, std::int32_t& list_edited, bool confirm,
                        Questioner& questioner);

// The same for an incremental delete.
bool ConfirmIncrementalDelete(CSyncParam& param, std::int32_t& list_edited, bool confirm,
                              Questioner& questioner);

// Asks whether a list synchronise may carry out the listed rows' actions. Clears the stop flag
// first. Returns true when the run may start.
bool ConfirmListSync(CSyncParam& param, Questioner& questioner);

}  // namespace kovalt
