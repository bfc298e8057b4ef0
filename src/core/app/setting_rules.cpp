/*
 * Holds the table of settings that can be changed by name, each with a section, key, value kind,
 * range bounds and help text, and checks typed text against a rule. CheckSettingValue first
 * refuses text that spans lines or is not UTF-8. It then picks a check by kind: whole numbers,
 * cabinet size, subfolder, ASCII extension list or separator. Each check returns the message for
 * the user, or nothing when the text is allowed. SettingRules and FindSettingRule give lookups
 * such as FindSettingByName access to the table, and AllowedValues gives the short hint for a
 * rule.
 */
#include "core/app/setting_rules.h"

#include <array>
#include <charconv>
#include <cmath>
#include <vector>

#include "core/app/environment_sheet.h"
#include "core/remote/ascii_extensions.h"
#include "core/rows/hash_limits.h"
#include "core/settings/data_folder.h"
#include "core/settings/settings_stores.h"
#include "platform/text/utf.h"

namespace kovalt {
namespace {

// The highest index of each hash-limit drop-down.
constexpr int kLastLocalHashLimit = static_cast<int>(kLocalHashLimitCount) - 1;
// Count minus one because the drop-down indexes from 0; it is the upper bound of IOVERSIZEFTP, as
// the line above is of IOVERSIZE.
constexpr int kLastFtpHashLimit = static_cast<int>(kFtpHashLimitCount) - 1;

using K = ValueKind;

// The help texts quote the desktop program's own labels, so that a user finds the setting
// behind a control and the control behind a setting.
constexpr std::array kRules{
    SettingRule{"Settings", "PreOpenPages", K::kInteger, 0, 0,
                "kept value: read at start-up and written back at exit"},
    SettingRule{"Settings", "ApplicationLook", K::kRange, 285, 299,
                "window look of the desktop program (commands 285-299; 295 the default look)"},

    SettingRule{"BaseUse", "bNoConfirm", K::kFlag, 0, 1,
                "1: no confirmation before a synchronise or an incremental delete "
                "(同期処理前の確認ダイアログは出さない)"},
    SettingRule{"BaseUse", "bSubfolderDelchk", K::kFlag, 0, 1,
                "1: ask before a subfolder is deleted (サブフォルダ削除前に確認ダイアログを出す)"},
    SettingRule{"BaseUse", "bUseFtpPort", K::kFlag, 0, 1,
                "1: the WinInet FTP client uses the site profile's port number"},
    SettingRule{"BaseUse", "bLeaveDate", K::kFlag, 0, 1,
                "1: keep the files' time stamps when the result list is saved "
                "(リストデータ保存時にファイルのタイムスタンプを残す)"},
    SettingRule{"BaseUse", "bParamAutoExit", K::kFlag, 0, 1,
                "1: the desktop program exits after a batch started from its command line "
                "(パラメータで一括実行後は終了する)"},
    SettingRule{"BaseUse", "bRecentUse", K::kFlag, 0, 1,
                "1: open the last used settings file at start-up "
                "(起動時に前回使用したドキュメントを開く)"},
    SettingRule{"BaseUse", "bChildNoMax", K::kFlag, 0, 1,
                "1: settings windows do not open maximised (MDI子ウインドウを開く時に最大化しない)"},
    SettingRule{"BaseUse", "iWide", K::kSize, 0, 0,
                "width of a new settings window; empty: the default (幅)"},
    SettingRule{"BaseUse", "iHeight", K::kSize, 0, 0,
                "height of a new settings window; empty: the default (高さ)"},
    SettingRule{"BaseUse", "iFtpMode", K::kRange, 0, 1,
                "FTP client where no site profile names one: 0 WinInet(セキュアなし), "
                "1 libcurl(FTPS対応)"},
    SettingRule{"BaseUse", "bNewIncludeSize", K::kFlag, 0, 1,
                "1: the result list of a new window has the size columns "
                "(新規ウインドウのリストビューはサイズ項目を含む)"},

    SettingRule{"synchro", "ICMP", K::kRange, 0, 3,
                "comparison of local folders: 0 time stamp, 1 time stamp and size, 2 also "
                "SHA-256 when both agree, 3 SHA-256 of every file (比較方法の設定)"},
    SettingRule{"synchro", "DIFIDX", K::kInteger, 0, 0,
                "kept with the comparison settings and written back by them"},
    SettingRule{"synchro", "bIsSumCheck", K::kFlag, 0, 1,
                "1: files larger than IOVERSIZE are not hashed (比較方法の設定)"},
    SettingRule{"synchro", "IOVERSIZE", K::kRange, 0, kLastLocalHashLimit,
                "hash size limit of local folders: 0 1K, 1 10K, 2 50K, 3 100K, 4 200K, 5 500K"},
    SettingRule{"synchro", "ICMPFTP", K::kRange, 0, 3,
                "comparison of FTP folders, as ICMP (FTP接続での比較方法の設定)"},
    SettingRule{"synchro", "bIsSumCheckFTP", K::kFlag, 0, 1,
                "1: FTP files larger than IOVERSIZEFTP are not hashed"},
    SettingRule{"synchro", "IOVERSIZEFTP", K::kRange, 0, kLastFtpHashLimit,
                "hash size limit of FTP folders: as IOVERSIZE, and 6 1M"},
    SettingRule{"synchro", "ThinkCharLarge", K::kFlag, 0, 1,
                "1: FTP file names are compared with regard to case"},
    SettingRule{"synchro", "ForceSmallCopy", K::kFlag, 0, 1,
                "1: file names are written in lower case to FTP destinations"},
    SettingRule{"synchro", "FTPLogFileOutput", K::kRange, 0, 3,
                "FTP logs: 1 WinInet error log ftp_err.log (FTPエラー出力), 2 libcurl log "
                "(FTPログ出力), 3 both"},
    SettingRule{"synchro", "FTPPassiveMode", K::kFlag, 0, 1,
                "1: WinInet connects in passive mode (PASSIVEモードで接続(WinInet))"},
    SettingRule{"synchro", "FTPResumeMode", K::kRange, 0, 2,
                "WinInet download resume (DownLoadレジューム): 0 never, 1 ask, 2 automatic"},
    SettingRule{"synchro", "kickAppName", K::kText, 0, 0,
                "program of launch tool 1 (起動ツールの設定)"},
    SettingRule{"synchro", "kickAppName2", K::kText, 0, 0, "program of launch tool 2"},
    SettingRule{"synchro", "kickAppName3", K::kText, 0, 0, "program of launch tool 3"},
    SettingRule{"synchro", "kickOtherFtp", K::kText, 0, 0, "program of the FTP tool"},
    SettingRule{"synchro", "doubleclickevnt", K::kRange, 0, 2,
                "launch tool a double click on a result row starts: 0 tool 1, 1 tool 2, "
                "2 tool 3"},

    SettingRule{"config", "unipathmode", K::kFlag, 0, 1,
                "1: the data folder is below the documents folder "
                "(マイ ドキュメントに設定ファイルを置く)"},
    SettingRule{"config", "pathSub", K::kSubfolder, 0, 0,
                "subfolder of the documents folder for the data folder, not a full path "
                "(サブフォルダ名)"},
    SettingRule{"config", "SubFixed", K::kFlag, 0, 1,
                "0: extsets_unicd.txt is checked at start-up "
                "(起動時にextsets_unicd.txtファイルをチェックする)"},

    SettingRule{"view", "INPUT_FOLDER1", K::kText, 0, 0, "text of the first folder input"},
    SettingRule{"view", "INPUT_FOLDER2", K::kText, 0, 0, "text of the second folder input"},

    SettingRule{"SYNCHRO_OPTION", "ATTRIBUTE", K::kRange, 0, 2,
                "with 属性操作 (--attributes) on, a read-only destination is 0 overwritten, "
                "1 overwritten after asking, 2 left as it is; copies never end read-only "
                "(属性操作の詳細設定)"},
    SettingRule{"SYNCHRO_OPTION", "STRICT", K::kFlag, 0, 1,
                "1: a run checks that a comparison folder's drive is mounted"},
    SettingRule{"SYNCHRO_OPTION", "LOGLEVEL", K::kRange, 0, 3,
                "log level new settings windows start with (ログ設定)"},
    SettingRule{"SYNCHRO_OPTION", "FSYNC", K::kFlag, 0, 1,
                "1: each copy is flushed to disk before it counts as done"},
    SettingRule{"SYNCHRO_OPTION", "SHUTDOWN_COMMAND", K::kText, 0, 0,
                "command a batch's shutdown row runs after its delay: a program and its "
                "arguments, \"a b\" one argument, no shell (システムのシャットダウン)"},
    SettingRule{"CABINET_OPTION", "COMPRESSMODE", K::kRange, 0, 1,
                "archive format of new settings files: 0 ZIP, 1 LZH (圧縮バックアップ)"},
    SettingRule{"CABINET_OPTION", "MEDIA_SIZE", K::kMediaSize, 0, 0,
                "largest cabinet file in kilobytes, at least 200 "
                "(同期処理時、１つのCABファイルの最大サイズ)"},
    SettingRule{"CABINET_OPTION", "MAX_ESCF", K::kRange, 0, 9999,
                "old versions an archive target keeps, named -sav[n] "
                "(CABファイル内の旧ファイルの退避数)"},
    SettingRule{"SORT_OPTION", "VIEWPOSSAVE", K::kFlag, 0, 1,
                "1: the display filter is saved with the settings file "
                "(記録時に表示絞り込み位置を保存する)"},
    SettingRule{"SORT_OPTION", "RESETPOS", K::kFlag, 0, 1,
                "1: the display filter goes back to すべて after a run "
                "(処理の終了後ラジオボタン位置をリセットする)"},
    SettingRule{"SORT_OPTION", "EXECSORT", K::kRange, -1, 1,
                "sort after a run (処理の終了後ソートして表示する): -1 no, 0 by file name, "
                "1 by the base folder's time stamp"},
    SettingRule{"SORT_OPTION", "FILE_NAME", K::kRange, 0, 1,
                "a click on the file name column sorts by 0 the full path, 1 the file name "
                "only (ファイル名のカラム)"},
    SettingRule{"SORT_OPTION", "SIZE_MODE", K::kRange, 0, 2,
                "sizes shown as 0 bytes, 1 9,999.99KB, 2 KB(bytes) (ファイルサイズ表示)"},
    SettingRule{"SECURITY", "ACLCOPY", K::kInteger, 0, 0,
                "above 0: access control lists are copied with the files"},
    SettingRule{"FTPTRANS", "ALL_BINARY", K::kFlag, 0, 1,
                "1: every FTP transfer is binary (バイナリーで転送する)"},
    SettingRule{"FTPTRANS", "ASCII_EXT", K::kAsciiExt, 0, 0,
                "extensions FTP transfers in ASCII mode, separated by commas (at most 30 of 6 "
                "characters); - the built-in html,htm,txt"},
    SettingRule{"CSV", "SEPARATOR", K::kSeparator, 0, 0,
                "CSV field separator: the first character of the value; \\t a tab"},
    SettingRule{"CSV", "MAXWIDE", K::kSize, 0, 0,
                "CSV: 1 or more switches to the fixed-width layout; empty or 0: separated"},
};

// Accepts only text that is a whole decimal number from its first to its last byte: "12" and "-3"
// pass, while "", " 5", "+5", "12a" and values outside long long give nullopt.
std::optional<long long> WholeNumber(std::string_view text) {
  long long value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

bool OnOneLine(std::string_view text) {
  // The explicit length 3 keeps the NUL in the set; a view built from the literal alone would stop
  // at it, and only CR and LF would be searched.
  return text.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos;
}

std::optional<std::string> CheckAsciiExt(std::string_view text) {
  // The default value is accepted as it stands, before any splitting into pieces.
  if (text == kDefaultAsciiExtValue) return std::nullopt;
  std::vector<std::string> list;
  for (;;) {
    const std::size_t comma = text.find(',');
    // substr with npos takes the rest, so the last piece runs to the end of the text.
    const std::string_view piece = text.substr(0, comma);
    // A piece longer than kAsciiExtensionChars UTF-16 units comes back shortened from the cut, and
    // the size comparison catches that.
    if (text::CutToUtf16Units(piece, kAsciiExtensionChars).size() != piece.size()) {
      return "an extension has at most " + std::to_string(kAsciiExtensionChars) +
             " characters: " + std::string(piece);
    }
    // list is local and lets AddAsciiExtension see the pieces added so far; nothing is kept after
    // the check.
    switch (AddAsciiExtension(list, piece)) {
      case AddAsciiResult::kEmpty:
        return std::string("takes extensions separated by commas, none of them empty, or -");
      case AddAsciiResult::kFull:
        return "takes at most " + std::to_string(kMaxAsciiExtensions) + " extensions";
      case AddAsciiResult::kComma:
      case AddAsciiResult::kAdded:
        break;
    }
    // A trailing comma leaves an empty last piece, which still goes through AddAsciiExtension
    // before the text is accepted.
    if (comma == std::string_view::npos) return std::nullopt;
    text.remove_prefix(comma + 1);
  }
}

std::optional<std::string> CheckSubfolder(std::string_view text) {
  // The check runs on the trimmed text, the same form ChangeSetting stores, so the separator that
  // trimming removes is never judged.
  const std::string sub = TrimSubfolderText(text);
  if (!sub.empty() && sub.front() == '/') {
    return std::string("takes a subfolder name, not a full path "
                       "(絶対パス(FULL PATH)を入力しないでください)");
  }
  std::string_view rest = sub;
  while (!rest.empty()) {
    const std::size_t slash = rest.find('/');
    // Components are compared whole: "a/../b" and "../x" are refused, while "a..b" and "..." pass.
    if (rest.substr(0, slash) == "..") return std::string("a subfolder may not name \"..\"");
    if (slash == std::string_view::npos) break;
    rest.remove_prefix(slash + 1);
  }
  return std::nullopt;
}

}  // namespace

std::span<const SettingRule> SettingRules() { return kRules; }

// Section and key must match exactly here, unlike FindSettingByName, which ignores case.
const SettingRule* FindSettingRule(std::string_view section, std::string_view key) {
  for (const SettingRule& rule : kRules) {
    if (rule.section == section && rule.key == key) return &rule;
  }
  return nullptr;
}

bool MediaSizeAccepted(std::string_view media_size) {
  // "inf" reads as a number too, and no cabinet limit follows from it.
  const double kilobytes = LeadingNumber(media_size, /*integer_part_only=*/false);
  return std::isfinite(kilobytes) && kilobytes >= kMinMediaSize;
}

std::string AllowedValues(const SettingRule& rule) {
  switch (rule.kind) {
    case ValueKind::kFlag:
      return "0/1";
    case ValueKind::kRange:
      // A range is shown by its bounds, such as "-1..1" for EXECSORT or "285..299" for
      // ApplicationLook.
      return std::to_string(rule.low) + ".." + std::to_string(rule.high);
    case ValueKind::kInteger:
      return "integer";
    case ValueKind::kSize:
      return "empty or a number";
    case ValueKind::kMediaSize:
      return "number >= 200";
    case ValueKind::kAsciiExt:
      return "list or -";
    case ValueKind::kText:
    case ValueKind::kSubfolder:
    case ValueKind::kSeparator:
      break;
  }
  // Kinds whose check is not numeric get the hint "text".
  return "text";
}

std::optional<std::string> CheckSettingValue(const SettingRule& rule, std::string_view text) {
  // These two checks hold for every kind, so no value, free text included, can break a line of the
  // store or change how it is read.
  if (!OnOneLine(text)) return std::string("a value is one line of text");
  // The stores are UTF-8 files: other bytes would make them read as CP932, every value with them.
  if (!text::IsValidUtf8(text)) return std::string("a value is UTF-8 text");
  switch (rule.kind) {
    case ValueKind::kFlag:
    case ValueKind::kRange: {
      const auto value = WholeNumber(text);
      // Flags are ranges of 0..1, so both kinds share one bound check and differ only in the
      // message: "2" for a flag gives "takes 0 or 1", and "-2" for EXECSORT gives the -1 to 1
      // message.
      if (!value || *value < rule.low || *value > rule.high) {
        return rule.kind == ValueKind::kFlag
                   ? std::string("takes 0 or 1")
                   : "takes a whole number from " + std::to_string(rule.low) + " to " +
                         std::to_string(rule.high);
      }
      return std::nullopt;
    }
    case ValueKind::kInteger: {
      const auto value = WholeNumber(text);
      // The bounds are those of a 32-bit int, so that the value ToInt parses fits the int member
      // it is stored in.
      if (!value || *value < INT32_MIN || *value > INT32_MAX) {
        return std::string("takes a whole number");
      }
      return std::nullopt;
    }
    case ValueKind::kSize: {
      // Empty text stands for the default size and is accepted before the number check.
      if (text.empty()) return std::nullopt;
      const auto value = WholeNumber(text);
      if (!value || *value < 0 || *value > INT32_MAX) {
        return std::string("takes a whole number of at least 0, or nothing");
      }
      return std::nullopt;
    }
    case ValueKind::kMediaSize: {
      double value = 0;
      // chars_format::fixed reads no exponent, so "1e3" stops after "1" and fails the end check
      // while "1423.5" passes. Infinity and nan still parse here and are left to
      // MediaSizeAccepted.
      const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value,
                                             std::chars_format::fixed);
      if (text.empty() || ec != std::errc() || end != text.data() + text.size() ||
          text.size() > kMediaSizeChars) {
        return "takes a number of kilobytes of at most " + std::to_string(kMediaSizeChars) +
               " characters, such as 1423.5";
      }
      if (!MediaSizeAccepted(text)) {
        return std::string(kMediaSizeErrorText);
      }
      return std::nullopt;
    }
    case ValueKind::kSubfolder:
      return CheckSubfolder(text);
    case ValueKind::kAsciiExt:
      return CheckAsciiExt(text);
    case ValueKind::kSeparator:
      // Only a leading double quote is refused, because the separator is the value's first
      // character; empty text is accepted.
      if (!text.empty() && text.front() == '"') {
        return std::string("a double quote cannot separate CSV fields");
      }
      return std::nullopt;
    case ValueKind::kText:
      // Free text needs nothing beyond the one-line and UTF-8 checks above.
      return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace kovalt
