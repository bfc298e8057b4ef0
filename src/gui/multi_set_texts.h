// Texts of the batch dialog (dialog 163, menu 177) and of the dialogs it opens.
#pragma once

#include <string_view>

namespace kovalt::gui::text {

// Window title of the batch dialog; the numbers in the trailing comments below are the dialog,
// string or command numbers each text goes with, and kBatchRun carries two of them, its button's
// and its menu item's.
inline constexpr std::string_view kMultiSetTitle = "複数同期セットの一括実行";  // dialog 163
inline constexpr std::string_view kBatchFileLabel = "一括ファイル名";

// Columns 0 to 4 (strings 224 to 228).
inline constexpr std::string_view kBatchColDescription = "設定ファイルの説明";
// Heading of the file-name column; kvt is the settings file type that kKvtFilter also names, as
// "*.kvt".
inline constexpr std::string_view kBatchColName = "設定ファイル名(kvt)";
inline constexpr std::string_view kBatchColKind = "実行内容";
inline constexpr std::string_view kBatchColConfirm = "確認";
inline constexpr std::string_view kBatchColPath = "パス";

// Buttons.
inline constexpr std::string_view kBatchOpen = "一括ファイルを開く(&O)";      // 1057
// Button wording of command 6: the menu words the same command as kBatchMenuSave, with &S as its
// access key instead of &W.
inline constexpr std::string_view kBatchSave = "上書き保存(&W)";              // 6
// Button wording of command 5: kBatchMenuSaveAs words the same command a little differently and
// uses &A, so both must change together if the command changes.
inline constexpr std::string_view kBatchSaveAs = "名前をつけて保存(&S)";      // 5
inline constexpr std::string_view kBatchInsert = "挿入(&I)";                  // 1060
inline constexpr std::string_view kBatchImport = "開いている設定の取り込み(&L)";  // 4
inline constexpr std::string_view kBatchOpenSelected = "選択行のkvtファイルを開く(&C)";  // 3
// Shared by run button 1 and menu command 32832; while a batch runs, button 1 shows kBatchStop in
// its place.
inline constexpr std::string_view kBatchRun = "一括実行(&G)";                 // 1, 32832
inline constexpr std::string_view kBatchStatusLog = "状況/ログ";              // 1093
inline constexpr std::string_view kBatchClose = "閉じる";                     // 2
inline constexpr std::string_view kBatchStop = "中止(&P)";  // button 1 while the batch runs

// Tips of the picture buttons.
inline constexpr std::string_view kBatchTipDelete = "行削除";
// Picture buttons show no text, so this and the other tips are the only words a user sees for
// them.
inline constexpr std::string_view kBatchTipUp = "上へ";
inline constexpr std::string_view kBatchTipDown = "下へ";

// Menu 177.
inline constexpr std::string_view kBatchMenuFile = "ファイル(&F)";
inline constexpr std::string_view kBatchMenuEdit = "編集(&E)";
inline constexpr std::string_view kBatchMenuEvents = "イベント(&V)";
inline constexpr std::string_view kBatchMenuRun = "実行(&R)";
inline constexpr std::string_view kBatchMenuSave = "上書き保存(&S)";           // 6
inline constexpr std::string_view kBatchMenuSaveAs = "名前を付けて保存(&A)";   // 5
inline constexpr std::string_view kBatchMenuInsert = "設定(kvt)挿入(&T)";     // 32828
inline constexpr std::string_view kBatchMenuDelete = "行削除(&D)";            // 1059
inline constexpr std::string_view kBatchMenuConnect = "モデム/VPN接続イベント(&M)";     // 32827
inline constexpr std::string_view kBatchMenuDisconnect = "モデム/VPN切断イベント(&C)";  // 32829
inline constexpr std::string_view kBatchMenuFtpClose = "FTPクローズイベント(&J)";       // 32841
inline constexpr std::string_view kBatchMenuCsv = "CSVファイル出力イベント(&V)";        // 32844
inline constexpr std::string_view kBatchMenuShutdown = "システムのシャットダウン(&U)";  // 32853
inline constexpr std::string_view kBatchMenuWait = "ウエイト(&N)";                      // 32861
// Opens pause dialog 338, whose value is in milliseconds (kWaitUnit), the unit of
// PauseMilliseconds().
inline constexpr std::string_view kBatchMenuPause = "処理間ウエイト時間設定(&W)";       // 32860
// Switches the layout that Compact() reports.
inline constexpr std::string_view kBatchMenuCompact = "ダイアログ小(&B)";               // 32831

// The row context menu.
inline constexpr std::string_view kRowMenuNoConfirm = "確認なし";  // 32823
// Command 32822 is the lower number although it is listed after 32823.
inline constexpr std::string_view kRowMenuConfirm = "確認あり";    // 32822

// Questions and failures.
inline constexpr std::string_view kBatchAskSaveEdited =  // 229
    "すでに編集済みデータがありますが、記録しますか？";
// Only the filter's name; the pattern *.kvs goes with it separately, so changing this text leaves
// the pattern alone.
inline constexpr std::string_view kBatchFilter = "kvsファイル";   // 230, with "*.kvs"
inline constexpr std::string_view kKvtFilter = "kvtファイル";     // 244, with "*.kvt"
inline constexpr std::string_view kBatchSaveFailed = "記録に失敗しました。";  // 232
inline constexpr std::string_view kBatchSaveCaption = "上書き保存";           // 233
// Plain ASCII, unlike the Japanese texts around it.
inline constexpr std::string_view kBatchStepInvalid = "MultiSet:n2-value invalid";

// The pause dialog 338.
inline constexpr std::string_view kWaitTitle = "実行イベント間のウエイト時間";
inline constexpr std::string_view kWaitUnit = "ミリ秒";

// The phone-book dialog 169.
inline constexpr std::string_view kPhoneBookTitle = "ダイアル/VPNネットワーク選択";
inline constexpr std::string_view kPhoneBookChoose = "選択";
inline constexpr std::string_view kPhoneBookCaption = "ダイアルアップ&VPNエントリー";  // 248
// English, not Japanese, unlike the other phone-book texts.
inline constexpr std::string_view kPhoneBookUndefinedError = "Undefined RasEnumEntries Error.";

// One Cancel label shared by the dialogs this file words.
inline constexpr std::string_view kCancel = "キャンセル";

}  // namespace kovalt::gui::text
