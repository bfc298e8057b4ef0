// The texts of the batch rows: column texts, and what new event rows are given.
#pragma once

#include <string_view>

namespace kovalt {

inline constexpr std::string_view kBatchDescriptionPrefix = "説明：";  // string 231

// Column 2: the row's kind.
inline constexpr std::string_view kKindTextCompare = "更新確認";         // string 234
inline constexpr std::string_view kKindTextSynchronise = "更新実行";     // string 235
inline constexpr std::string_view kKindTextDeleteCheck = "削除確認";     // string 236
inline constexpr std::string_view kKindTextDelete = "削除実行";          // string 237
inline constexpr std::string_view kKindTextListCompare = "リスト確認";   // string 238
inline constexpr std::string_view kKindTextListSynchronise = "リスト実行";  // string 239
inline constexpr std::string_view kKindTextConnect = "接続";             // string 240
inline constexpr std::string_view kKindTextDisconnect = "切断";          // string 241
inline constexpr std::string_view kKindTextCsvOut = "CSV-OUT";
inline constexpr std::string_view kKindTextShutdown = "SHUTDOWN";
inline constexpr std::string_view kKindTextWait = "WAIT";

// Column 3: the confirm value.
inline constexpr std::string_view kConfirmTextOff = "なし";  // string 242
inline constexpr std::string_view kConfirmTextOn = "あり";   // string 243

// Descriptions of new event rows.
inline constexpr std::string_view kConnectDescription = "モデムまたはVPN接続します。";     // 245
inline constexpr std::string_view kDisconnectDescription = "モデムまたはVPNを切断します。";  // 247
inline constexpr std::string_view kFtpCloseDescription = "ＦＴＰの接続を閉じます";          // 252
inline constexpr std::string_view kCsvOutDescription = "結果をCSVファイルにして出力します。";  // 264
inline constexpr std::string_view kShutdownDescription = "Kovaltからシャットダウン処理を行います";  // 275
inline constexpr std::string_view kWaitDescription = "ウエイト時間（指定秒待ちます）";  // 32874

// Name and path columns of event rows.
inline constexpr std::string_view kDisconnectName = "MDM-OFF:";
inline constexpr std::string_view kFtpCloseName = "FTP-CLOSE:";
inline constexpr std::string_view kShutdownNamePrefix = "終了までの時間:";  // string 276 ...
inline constexpr std::string_view kShutdownNameSuffix = "秒";               // ... around %d
inline constexpr std::string_view kWaitNamePrefix = "WAIT_TIME: ";          // "WAIT_TIME: %d"
inline constexpr std::string_view kDialUpPath = "ダイアルアップとVPNネットワーク";  // string 246
inline constexpr std::string_view kDefinedProcessPath = "定義した処理";              // string 253

inline constexpr std::string_view kCsvExtension = ".csv";

}  // namespace kovalt
