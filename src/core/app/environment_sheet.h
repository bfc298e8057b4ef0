// The model behind the environment settings sheet ("環境設定"): the values its five pages
// show, the size check of the cabinet page, and what its OK stores, in order, including the
// move of the data folder.
#pragma once

#include <string>
#include <string_view>

#include "core/settings/global_settings.h"
#include "core/settings/question.h"
#include "core/settings/settings_stores.h"

namespace kovalt {

struct EnvironmentSheetValues {
  // Page 1 "環境設定"
  bool bNoConfirm = false;
  bool bSubfolderDelchk = false;
  bool bNewIncludeSize = false;
  bool bRecentUse = false;
  bool bParamAutoExit = false;
  bool bChildNoMax = false;
  std::string iWide;
  std::string iHeight;
  bool unipathmode = false;
  std::string pathSub;
  bool check_extsets_at_start = true;  // check 1064: SubFixed shown inverted
  // Page 2 "属性操作の詳細設定"
  int ATTRIBUTE = 2;
  // Page 3 "FTP接続の基本設定"
  std::string ALL_BINARY = "0";
  std::string ASCII_EXT = "-";
  int iFtpMode = 0;
  bool ftp_error_log = false;  // check 1046, bit value 1 of FTPLogFileOutput
  bool curl_log = false;       // check 1048, bit value 2
  bool FTPPassiveMode = false;
  int FTPResumeMode = 0;
  // Page 4 "CABINET設定"
  std::string MEDIA_SIZE = "1423.5";
  int MAX_ESCF = 3;
  // Page 5 "リストビューの設定"
  int FILE_NAME = 0;
  bool RESETPOS = false;
  bool VIEWPOSSAVE = false;
  bool sort_after_run = false;  // check 1074: EXECSORT >= 0
  int sort_key = 0;             // radio 1039 file name (0), 1048 base time stamp (1)
  int SIZE_MODE = 0;
  bool bLeaveDate = false;
};

// Message 206 and caption 207 of the cabinet page's size check.
inline constexpr std::string_view kMediaSizeErrorText =
    "200Kバイト以上を設定してください。正常に処理できない場合があります。";
inline constexpr std::string_view kMediaSizeErrorCaption = "CABサイズエラー";
inline constexpr std::string_view kIniWriteErrorCaption = "下記パスでkovalt.ini記録エラー";
inline constexpr std::string_view kCopySettingsQuestion =
    "元の場所から主要な設定ファイルをコピーしますか？";
inline constexpr std::string_view kOldDataFolderMissing =
    "設定したサブフォルダが存在していないか、形式が違うためフルパスの正しい文字列が生成できません";
inline constexpr std::string_view kCreateFolderFailed =
    "CreateDirectory Failed. Please first CreateDirectory.";

// Returns the values the sheet opens with: the held settings, with MEDIA_SIZE and FILE_NAME
// as stored in kovalt.ini now.
EnvironmentSheetValues FillEnvironmentSheet(const GlobalSettings& settings,
                                            const SettingsStores& stores);

// Returns true when the cabinet size text may be accepted; otherwise shows message 206 and
// returns false, and the sheet stays open on page 4.
bool CheckMediaSize(std::string_view media_size, Questioner& questioner);

// Creates the data folder `to` when it is missing and copies the main settings files
// (extsets_unicd.txt, kovalt.ini, ftpsite.dat, locallan.dat) found in `from` into it,
// replacing files there. Returns false, after telling the user, when `to` cannot be made.
bool CopyDataFiles(const DataPaths& from, const DataPaths& to, Questioner& questioner);

// Carries out the sheet's OK: stores every key of the five pages in the sheet's order into the
// held settings and the stores, moves the data folder when its subfolder changed, and reports
// a failed SIZE_MODE write. Returns false, writing nothing, when the size check refuses.
bool ApplyEnvironmentSheet(const EnvironmentSheetValues& values, GlobalSettings& settings,
                           SettingsStores& stores, Questioner& questioner);

}  // namespace kovalt
