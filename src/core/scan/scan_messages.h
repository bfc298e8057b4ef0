// Texts the folder scan shows and logs.
#pragma once

#include <string_view>

namespace kovalt {

// Status text while a folder is listed, and its form "<text>: <subfolder name>".
inline constexpr std::string_view kCollectingStatus = "データ収集中";
inline constexpr std::string_view kCollectingSeparator = ": ";

// Message 268 (caption) and 269: the path-length guard.
inline constexpr std::string_view kPathTooLongCaption =
    "以下のファイル名の箇所でKovaltで扱えるパスの長さの限界を超えました。"
    "浅い階層のパスへ移動するか、ファイル名を短くしてください。";
inline constexpr std::string_view kPathTooLongText =
    "このサブフォルダ以下は処理しません。処理全体を中止するときはＯＫを押してください。";

// Message 272, filled with the depth: the depth guard.
inline constexpr std::string_view kTooDeepFormat =
    "サブフォルダの深さが%dを越えました。続けますか？\n\n"
    "（ゴミ箱が対象になっていると無限ループになる可能性があります。）";

// Message 283, followed by the folder's relative path: a recycle-bin or trash folder.
inline constexpr std::string_view kRecycleBinSkipped =
    "このフォルダはゴミ箱の可能性があるため処理をスキップします。";

// A '^' file-name entry that is not a valid regular expression: asked once per run, then
// logged with the entry and the reason.
inline constexpr std::string_view kBadRegexText =
    "ファイル名の正規表現が正しくありません。この項目はどのファイルにも一致しないものとして"
    "処理を続けます。";
inline constexpr std::string_view kBadRegexLog = "PoolFname regex error: ";

// Technical log lines of the walk, followed by the relative path (and a reason).
inline constexpr std::string_view kSkippedSpecialLog =
    "PoolFname skipped (not a file, folder or link): ";
inline constexpr std::string_view kCannotReadLog = "PoolFname cannot read: ";
inline constexpr std::string_view kCannotListLog = "PoolFname cannot list folder: ";
// Logged at log level 3 for each of Kovalt's own temporary files or folders a listing leaves
// out, followed by its path.
inline constexpr std::string_view kOwnTempLeftOutLog =
    "PoolFname left out (a temporary file of Kovalt): ";
inline constexpr std::string_view kCaseReplacedLog =
    "PoolFname same name in another letter case, the later one is kept: ";

}  // namespace kovalt
