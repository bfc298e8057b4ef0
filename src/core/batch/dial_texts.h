// The texts of dialling, hanging up and the phone-book listing of connect rows.
#pragma once

#include <string_view>

namespace kovalt {

// Asked before a dial with a confirm value: string 245 followed by string 143.
inline constexpr std::string_view kDialQuestion = "モデムまたはVPN接続します。よろしいですか？";

inline constexpr std::string_view kDialingStatus = "ダイヤルしています。";
inline constexpr std::string_view kConnectedStatus = "接続しました。";
inline constexpr std::string_view kDialTimeoutText = "接続確立に時間がかかっているため中止します";
// The caption of a failed dial's box: string 249 followed by string 240 "接続".
inline constexpr std::string_view kDialErrorCaption = "ダイアルアップまたはVPN接続";
// A dial, hang-up or listing when nmcli cannot be started; followed by the program and why.
inline constexpr std::string_view kNmcliNotStartedText = "nmcliを起動できません: ";
// A failing nmcli that said nothing; followed by its exit status.
inline constexpr std::string_view kNmcliFailedText = "nmcliが失敗しました。終了コード ";

// A connect row whose name NetworkManager does not know; followed by the name.
inline constexpr std::string_view kUnknownConnectionText = "接続が見つかりません: ";

inline constexpr std::string_view kHangUpQuestion = "モデムまたはVPNを切断しますか？";  // 250
inline constexpr std::string_view kConfirmCaption = "確認";                             // 227
inline constexpr std::string_view kHungUpStatus = "切断しました";

// The phone-book dialog's failure box: its text when nmcli gave none, and its caption (248).
inline constexpr std::string_view kUndefinedEntriesError = "Undefined RasEnumEntries Error.";
inline constexpr std::string_view kDialEntriesCaption = "ダイアルアップ&VPNエントリー";

}  // namespace kovalt
