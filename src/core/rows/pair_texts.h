// The result texts of a compared pair: the verdicts, the size and hash verdicts and the
// missing-entry text, as rows show them.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace kovalt {

inline constexpr char kUpdateTarget[] = "更新対象です。";
inline constexpr char kCompIsNewer[] = "先方の方が新しいファイルです。";
inline constexpr char kHashErrorText[] = "SHA256ハッシュ ERROR";
inline constexpr char kFtpErrorText[] = "FTP ERROR";
inline constexpr char kCompareFailed[] = "比較に失敗。";            // message 169
inline constexpr char kSameStamp[] = "同じタイムスタンプでした。";
inline constexpr char kCompNewerDetail[] = "比較先が新しくなっています。";  // message 171
inline constexpr char kCompOlderDetail[] = "比較先が古くなっています。";    // message 170
inline constexpr char kSizeEqual[] = "SIZEが一致しました。";
inline constexpr char kSizeDiffer[] = "SIZEが異なりました。";
inline constexpr char kHashEqual[] = "SHA256CSが一致しました。";
inline constexpr char kHashDiffer[] = "SHA256CSが異なりました。";
inline constexpr char kMsgMissingAt[] = "に存在していません。";            // message 166 after %c

// Appends text to a row text without passing its capacity in UTF-16 units.
void AppendCut(std::string& target, std::string_view text, std::size_t capacity);

// The result text of a pair to update or of a newer comparison file: the verdict, then the
// size verdict and the hash verdict as far as they fit.
std::string VerdictText(std::string_view verdict, std::string_view size_text, bool hash_differs);

// Returns text cut to a result text's capacity.
std::string CutResult(const std::string& text);

// Every result text a compared pair can get, for the rows' shared sentences.
std::vector<std::string> ResultTextsOfPairs();

}  // namespace kovalt
