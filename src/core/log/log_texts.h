// Fixed texts of the run log and of the event files.
#pragma once

#include <string_view>

namespace kovalt {

// Header titles of the workers (messages 194, 199, 200 to 203).
inline constexpr std::string_view kCompareStartTitle = "-------同期処理開始";
inline constexpr std::string_view kDeleteStartTitle = "-------同期削除処理開始";
inline constexpr std::string_view kListCompareTitle = "リスト確認開始";
inline constexpr std::string_view kListDeleteCheckTitle = "リスト削除対象確認処理開始";
inline constexpr std::string_view kListSyncTitle = "同期処理開始（編集モード）";
inline constexpr std::string_view kListSyncDeleteTitle = "同期削除処理開始（編集モード）";

// Logged by the common end when a compare or synchronise run visited no base entry.
inline constexpr std::string_view kNothingProcessedLine = "Even one file was not processed.";

// Event lines of closing the FTP connection from a batch.
inline constexpr std::string_view kFtpCloseWinInetEvent = "winInet: ftp close";
inline constexpr std::string_view kFtpCloseLibcurlEvent = "libcurl: ftp close";
inline constexpr std::string_view kFtpCloseReason = "user operation";

// Event file names in the log folder.
inline constexpr std::string_view kFtpLogName = "ftp.log";
inline constexpr std::string_view kFtpErrLogName = "ftp_err.log";

}  // namespace kovalt
