// Action and result texts that more than one part of the result list writes into rows.
#pragma once

namespace kovalt {

inline constexpr char kActionNothing[] = "何もしません。";
inline constexpr char kActionOverwrite[] = "上書きコピーします。";
inline constexpr char kActionCopy[] = "コピーします。";
inline constexpr char kActionCopyNeedsFolder[] = "コピーします。(要ﾌｫﾙﾀﾞ)";
inline constexpr char kActionCreateFolder[] = "フォルダ作成します。";
inline constexpr char kActionDelete[] = "削除します。";
inline constexpr char kResultNotInBase[] = "基準フォルダには存在していません。";

}  // namespace kovalt
